#include "gui/processing_cycle.h"

#include "vectorize/vectorizer_worker.h"

#include <QTimer>

#include <utility>

namespace velmora {

ProcessingCycle::ProcessingCycle(QObject* parent, int debounce_ms)
    : QObject(parent), _debounce_timer(new QTimer(this)), _debounce_ms(debounce_ms)
{
    _debounce_timer->setSingleShot(true);
    connect(_debounce_timer, &QTimer::timeout, this, &ProcessingCycle::due);
}

ProcessingCycle::~ProcessingCycle() = default;

void ProcessingCycle::request(bool fit)
{
    if (_shut) return;
    ++_requests;
    _pending_fit = fit;
    _debounce_timer->start(_debounce_ms);
}

bool ProcessingCycle::waiting() const
{
    return _debounce_timer->isActive();
}

void ProcessingCycle::after_next_result(std::function<void()> action)
{
    _after = std::move(action);
}

void ProcessingCycle::start(const cv::Mat& picture, RunParams params)
{
    if (_shut) return;
    const bool fit = _pending_fit;
    if (_worker) {
        VectorizerWorker* old = _worker;
        _worker = nullptr;  // whatever it still delivers is discarded by the handlers below
        if (old->isRunning()) {
            old->abort();
            old->quit();
            old->wait(SUPERSEDE_WAIT_MS);
        }
        // Every worker deletes itself when its thread ends, also one still running after the wait.
    }

    PotraceSettings tracer = _tracer.value_or(default_potrace_settings());
    VectorizerWorker* worker = _make_worker ? _make_worker(picture, std::move(params), std::move(tracer))
                                            : new VectorizerWorker(picture, std::move(params), std::move(tracer));
    QPointer<VectorizerWorker> guard(worker);
    connect(worker->results(), &VectorizerResults::finished, this, [this, guard, fit](const RunResult& result) {
        if (!guard || guard != _worker) return;  // superseded
        _cleanup_worker();
        emit succeeded(result, fit);
        if (auto after = std::exchange(_after, nullptr)) QTimer::singleShot(0, this, after);
    });
    connect(worker->results(), &VectorizerResults::error, this, [this, guard](const QString& msg) {
        if (!guard || guard != _worker) return;
        _cleanup_worker();
        _after = nullptr;  // a deferred action is dropped, not performed
        emit failed(msg);
    });
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    _worker = worker;
    worker->start();
}

void ProcessingCycle::stop(int wait_ms)
{
    _debounce_timer->stop();
    _after = nullptr;
    VectorizerWorker* worker = std::exchange(_worker, nullptr);  // a result still queued is dropped
    if (!worker || !worker->isRunning()) return;
    worker->abort();
    worker->quit();
    worker->wait(wait_ms);
    // Whether or not it stopped, it deletes itself when its thread ends (connected at start).
}

void ProcessingCycle::shut(int wait_ms)
{
    _shut = true;
    stop(wait_ms);
}

void ProcessingCycle::_cleanup_worker()
{
    _worker = nullptr;
}

}  // namespace velmora
