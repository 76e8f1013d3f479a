#include "vectorize/vectorizer_worker.h"

#include "common/texts.h"
#include "diagnostics/error_report.h"

#include <exception>
#include <utility>

namespace velmora {

VectorizerWorker::VectorizerWorker(const cv::Mat& img, RunParams params, PotraceSettings tracer, QObject* parent)
    : QThread(parent), _img(img.clone()), _params(std::move(params)), _tracer(std::move(tracer)), _results(this)
{
    // The results object belongs to the creating thread, like the worker itself: emitting from
    // the run thread queues the signals to their receivers there.
}

void VectorizerWorker::run()
{
    try {
        std::optional<RunResult> result = vectorize_picture(std::move(_img), _params, _tracer, &_abort);
        if (result && !is_aborted()) emit _results.finished(*result);
    } catch (...) {
        log_exception(QStringLiteral("Wektoryzacja (wątek roboczy)"));
        if (!is_aborted()) {
            QString msg;
            try {
                throw;
            } catch (const std::exception& e) {
                msg = QString::fromUtf8(e.what());
            } catch (...) {
                msg = T("nieznany błąd");
            }
            emit _results.error(msg);
        }
    }
}

}  // namespace velmora
