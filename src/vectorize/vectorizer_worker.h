// One vectorization run on its own thread: vectorize_picture on a deep copy of the working
// picture. The GUI thread may only abort it and receive the queued signals of results().
#pragma once

#include "vectorize/pipeline.h"

#include <QObject>
#include <QString>
#include <QThread>

#include <opencv2/core.hpp>

#include <atomic>

namespace velmora {

// The two results of a run. QThread already has a finished() of its own, so the result signals
// live on this object, which the worker owns and which belongs to the thread that made the worker.
class VectorizerResults : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void finished(const velmora::RunResult& result);
    void error(const QString& msg);
};

class VectorizerWorker : public QThread {
    Q_OBJECT
public:
    VectorizerWorker(const cv::Mat& img, RunParams params, PotraceSettings tracer = default_potrace_settings(),
                     QObject* parent = nullptr);

    VectorizerResults* results() { return &_results; }

    // The run has been superseded: it stops at its next checkpoint and delivers nothing.
    void abort() { _abort.store(true); }
    bool is_aborted() const { return _abort.load(); }

protected:
    void run() override;

private:
    cv::Mat _img;
    RunParams _params;
    PotraceSettings _tracer;
    std::atomic<bool> _abort{false};
    VectorizerResults _results;
};

}  // namespace velmora

Q_DECLARE_METATYPE(velmora::RunResult)
