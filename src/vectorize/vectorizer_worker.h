// One vectorization run on its own thread. It owns deep copies of the working picture and of the
// run's settings; the GUI thread may only abort it and receive the queued signals of results().
#pragma once

#include "corrections/islands.h"
#include "vectorize/contour.h"
#include "vectorize/potrace_runner.h"
#include "vectorize/trace_geometry.h"
#include "vectorize/vector_params.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QThread>

#include <opencv2/core.hpp>

#include <atomic>
#include <optional>

namespace velmora {

inline constexpr double POTRACE_ALPHAMAX = 1.0;
inline constexpr double POTRACE_OPTTOL = 0.2;
inline constexpr int MIN_CONTOUR_POINTS = 6;

// The two results of a run. QThread already has a finished() of its own, so the result signals
// live on this object, which the worker owns and which belongs to the thread that made the worker.
class VectorizerResults : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void finished(const velmora::ContourList& contours, const QImage& bg_qimage, const QString& dims_text,
                  const QString& count_text, const std::optional<velmora::TraceGeometry>& geom);
    void error(const QString& msg);
};

// Where one run spent its time, in milliseconds.
struct RunTimings {
    double preprocess_ms = 0;   // steps 1–9
    double corrections_ms = 0;  // steps 10–11
    PotraceTiming potrace;      // bitmap, child process, SVG
    double sampling_ms = 0;     // sampling and simplification, or the fallback tracer
    double outputs_ms = 0;      // background picture and texts
    double total_ms = 0;
    bool used_fallback = false;
};

struct ProcessOutput {
    ContourList contours;
    QImage bg_qimage;
    QString dims_text;
    QString count_text;
};

class VectorizerWorker : public QThread {
    Q_OBJECT
public:
    VectorizerWorker(const cv::Mat& img, RunParams params, QObject* parent = nullptr);

    VectorizerResults* results() { return &_results; }

    // The run has been superseded: it stops at its next checkpoint and delivers nothing.
    void abort() { _abort.store(true); }
    bool is_aborted() const { return _abort.load(); }

    // The pipeline; an empty output when it meets the abort flag at a checkpoint.
    ProcessOutput _process();
    // Traces the mask with potrace (setting _potrace_geom), or with the fallback when potrace
    // cannot serve.
    ContourList _run_potrace(const cv::Mat& mask, double alphamax, double opttol, int turdsize);
    ContourList _findcontours_fallback(const cv::Mat& mask) const;

    // Tests choose the potrace program and its time-out.
    void set_potrace_settings(PotraceSettings s) { _potrace = std::move(s); }

    std::optional<TraceGeometry> _potrace_geom;
    std::optional<IslandReport> islands;
    RunTimings timings;

protected:
    void run() override;

    cv::Mat _img;
    RunParams _params;

private:
    std::atomic<bool> _abort{false};
    PotraceSettings _potrace;
    VectorizerResults _results;
};

// "📐  {w} × {h} px  →  {mm_w} × {mm_h} mm", millimetres with one decimal.
QString dims_text(int w, int h, double mm_width);
// "Kontury: {n}" in the interface language, then "  |  Zoom: " and the rounded zoom with "%".
QString count_text(qsizetype n, double zoom_pct);
// The equalised grey picture at a quarter of its brightness, as an RGB888 image owning its pixels.
QImage background_image(const cv::Mat& grey);

}  // namespace velmora

Q_DECLARE_METATYPE(velmora::ContourList)
Q_DECLARE_METATYPE(std::optional<velmora::TraceGeometry>)
