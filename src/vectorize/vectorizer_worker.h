// One vectorization run on its own thread. It owns deep copies of the working picture and of the
// run's settings; the GUI thread may only abort it and receive its queued signals.
#pragma once

#include "vectorize/vector_params.h"

#include <QThread>

#include <opencv2/core.hpp>

#include <atomic>

namespace velmora {

class VectorizerWorker : public QThread {
    Q_OBJECT
public:
    VectorizerWorker(const cv::Mat& img, RunParams params, QObject* parent = nullptr);

    // The run has been superseded: it stops at its next checkpoint and delivers nothing.
    void abort() { _abort.store(true); }
    bool is_aborted() const { return _abort.load(); }

protected:
    // The preprocessing and tracing stages arrive with the engine; until then a run delivers nothing.
    void run() override {}

    cv::Mat _img;
    RunParams _params;

private:
    std::atomic<bool> _abort{false};
};

}  // namespace velmora
