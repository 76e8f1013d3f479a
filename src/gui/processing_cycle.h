// The processing cycle: run requests are merged into one run after a quiet moment, a newer run
// supersedes an older one, and one action may wait for the next good result.
#pragma once

#include "vectorize/vectorizer_worker.h"

#include <QObject>
#include <QPointer>

#include <opencv2/core.hpp>

#include <functional>
#include <optional>

class QTimer;

namespace velmora {


class ProcessingCycle : public QObject {
    Q_OBJECT
public:
    static constexpr int DEBOUNCE_MS = 300;
    static constexpr int SUPERSEDE_WAIT_MS = 2000;

    // debounce_ms: the quiet period; tests shorten it, the window keeps DEBOUNCE_MS.
    explicit ProcessingCycle(QObject* parent = nullptr, int debounce_ms = DEBOUNCE_MS);
    ~ProcessingCycle() override;

    // Restarts the quiet period; due() follows when it ends. fit: the result is fitted to the view.
    void request(bool fit);
    // Starts a run on a copy of picture now, superseding the one in progress.
    void start(const cv::Mat& picture, RunParams params);
    // Runs action once after the next successful run; a failed run drops it.
    void after_next_result(std::function<void()> action);

    // The run in progress is told to stop and given wait_ms to do so; a waiting request and a
    // deferred action are dropped, and nothing it still delivers is shown. A worker that does not
    // stop in time deletes itself whenever its thread ends.
    void stop(int wait_ms);
    // Closing: stop, and every later request or start is ignored.
    void shut(int wait_ms);

    bool running() const { return !_worker.isNull(); }
    bool waiting() const;                        // a request waits for its quiet period to end
    bool has_deferred_action() const { return static_cast<bool>(_after); }
    bool fit_pending() const { return _pending_fit; }  // the requested run fits its result
    int requests() const { return _requests; }   // made since the cycle was built
    int debounce_ms() const { return _debounce_ms; }
    VectorizerWorker* worker() const { return _worker; }

    // Tests choose the potrace program and its time-out; by default each run looks it up anew.
    void set_tracer(PotraceSettings tracer) { _tracer = std::move(tracer); }
    // Tests: how the worker of a run is made (for one that does not stop when told).
    using WorkerFactory = std::function<VectorizerWorker*(const cv::Mat& picture, RunParams params, PotraceSettings tracer)>;
    void set_worker_factory(WorkerFactory factory) { _make_worker = std::move(factory); }

signals:
    void due();                                  // the quiet period has ended: collect and start
    void succeeded(const velmora::RunResult& result, bool fit);
    void failed(const QString& message);

private:
    void _cleanup_worker();

    QTimer* _debounce_timer;
    int _debounce_ms;
    QPointer<VectorizerWorker> _worker;          // the run in progress
    bool _pending_fit = false;
    std::function<void()> _after;
    int _requests = 0;
    bool _shut = false;
    std::optional<PotraceSettings> _tracer;
    WorkerFactory _make_worker;
};

}  // namespace velmora
