/*
 * Makes the preview's cut path with kerf_cut_path on a new QThread per request, so at most one
 * thread runs per maker and at most one request waits. Every request and clear raises _newest, and
 * each thread remembers the number it started under. When a thread finishes, its handler emits
 * made only if that number still equals _newest, and then starts the waiting request. A counter
 * shared by all makers counts the threads whose path is still being made.
 */
#include "gui/cut_path_maker.h"

#include "diagnostics/error_report.h"
#include "diagnostics/log.h"
#include "vectorize/potrace_runner.h"

#include <QScopeGuard>
#include <QThread>

#include <atomic>
#include <memory>
#include <new>

namespace velmora {

namespace {
// Shared by every CutPathMaker in the process: raised in _start and lowered inside the worker
// thread.
std::atomic<int> g_in_making{0};
}  // namespace

int CutPathMaker::paths_in_making()
{
    return g_in_making.load();
}

CutPathMaker::CutPathMaker(QObject* parent) : QObject(parent) {}

CutPathMaker::~CutPathMaker()
{
    if (_thread) _thread->wait();
}

void CutPathMaker::request(Request r)
{
    // Raised before anything else, so a path already being made is stale. For example, request 1
    // starts as number 1; request 2 raises _newest to 2 and waits; when 1 finishes, 1 ≠ 2 and
    // nothing is emitted; then 2 starts as number 2 and is delivered.
    ++_newest;
    if (_thread)
        _waiting = std::move(r);
    else
        _start(std::move(r));
}

void CutPathMaker::clear()
{
    ++_newest;
    _waiting.reset();
}

void CutPathMaker::_start(Request r)
{
    const quint64 number = _newest;
    const bool after_run = r.after_run;
    auto cut = std::make_shared<CutPath>();
    auto request = std::make_shared<Request>(std::move(r));
    ++g_in_making;
    QThread* thread = QThread::create([cut, request]() mutable {
        // The scope guard lowers the counter on every exit from the thread's body, including a
        // throw.
        const auto done = qScopeGuard([] { --g_in_making; });
        run_guarded(QStringLiteral("ZEVO-cut-path"), [&] {
            try {
                const Request& q = *request;
                *cut = kerf_cut_path(q.img_w, q.img_h, q.mm_width, q.path_mode, q.contours, q.geom, q.kerf_mm, q.material_white,
                                     default_jobs());
            } catch (const std::bad_alloc&) {
                // The preview goes without it; the export makes its own and says what fails there.
                *cut = CutPath{};
                log_line(QStringLiteral("Ścieżka cięcia: za mało pamięci"));
            }
            request.reset();  // the outlines' copy goes with the thread
        });
    });
    thread->setObjectName(QStringLiteral("ZEVO-cut-path"));
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    _thread = thread;
    // With this as the context, the handler runs on the maker's thread and is dropped if the maker
    // is already destroyed.
    connect(thread, &QThread::finished, this, [this, cut, number, after_run] {
        _thread = nullptr;
        if (number == _newest) emit made(*cut, after_run);
        if (_waiting) {
            Request next = std::move(*_waiting);
            _waiting.reset();
            _start(std::move(next));
        }
    });
    thread->start();
}

}  // namespace velmora
