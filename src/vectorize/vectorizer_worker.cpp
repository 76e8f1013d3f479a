#include "vectorize/vectorizer_worker.h"

#include "app/texts.h"
#include "common/number_text.h"
#include "corrections/mask_edits.h"
#include "diagnostics/error_report.h"
#include "vectorize/contour_sampling.h"
#include "vectorize/fallback_tracer.h"
#include "vectorize/preprocess.h"

#include <QElapsedTimer>

#ifdef __linux__
#include <sys/mman.h>
#endif

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <future>
#include <utility>

namespace velmora {

namespace {
double ms_since(const QElapsedTimer& t)
{
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}
}  // namespace

VectorizerWorker::VectorizerWorker(const cv::Mat& img, RunParams params, QObject* parent)
    : QThread(parent), _img(img.clone()), _params(std::move(params)), _potrace(default_potrace_settings()),
      _results(this)
{
    // The results object belongs to the creating thread, like the worker itself: emitting from
    // the run thread queues the signals to their receivers there.
}

QString dims_text(int w, int h, double mm_width)
{
    const double mm_h = w == 0 ? 0.0 : static_cast<double>(h) / w * mm_width;
    return QStringLiteral("📐  %1 × %2 px  →  %3 × %4 mm")
        .arg(w)
        .arg(h)
        .arg(fixed_qtext(mm_width, 1), fixed_qtext(mm_h, 1));
}

QString count_text(qsizetype n, double zoom_pct)
{
    return T("Kontury: {n}", {{"n", static_cast<long long>(n)}}) + QStringLiteral("  |  Zoom: ") +
           QString::number(round_half_even(zoom_pct)) + QStringLiteral("%");
}

namespace {

#ifdef __linux__
// A fresh 26 MB picture costs some 6 500 page faults, which on a virtual machine took 55 ms of
// the 57 ms this picture needs (measured on an A4 page); in 2 MB pages it is a dozen.
constexpr std::size_t HUGE_PAGE = 2u << 20;

void free_pixels(void* p)
{
    std::free(p);
}

QImage new_rgb888(int w, int h)
{
    const qsizetype bpl = (static_cast<qsizetype>(w) * 3 + 3) & ~qsizetype(3);
    const std::size_t bytes = static_cast<std::size_t>(bpl) * static_cast<std::size_t>(h);
    if (bytes < 4 * HUGE_PAGE) return QImage(w, h, QImage::Format_RGB888);
    void* p = nullptr;
    if (posix_memalign(&p, HUGE_PAGE, bytes) != 0) return QImage(w, h, QImage::Format_RGB888);
    madvise(p, bytes, MADV_HUGEPAGE);  // a hint; without it the pages are ordinary
    return QImage(static_cast<uchar*>(p), w, h, bpl, QImage::Format_RGB888, free_pixels, p);
}
#else
QImage new_rgb888(int w, int h)
{
    return QImage(w, h, QImage::Format_RGB888);
}
#endif

}  // namespace

QImage background_image(const cv::Mat& grey)
{
    QImage img = new_rgb888(grey.cols, grey.rows);
    if (img.isNull() && !grey.empty()) throw std::bad_alloc();
    // Expanded straight into the image's own (padded) rows, then v → ⌊v/4⌋ in place by table
    // (OpenCV's scaling would round): no intermediate picture to fault in.
    cv::Mat target(grey.rows, grey.cols, CV_8UC3, img.bits(), static_cast<size_t>(img.bytesPerLine()));
    cv::cvtColor(grey, target, cv::COLOR_GRAY2RGB);
    cv::Mat lut(1, 256, CV_8U);
    for (int v = 0; v < 256; ++v) lut.at<uchar>(v) = static_cast<uchar>(v / 4);
    cv::LUT(target, lut, target);
    return img;
}

ProcessOutput VectorizerWorker::_process()
{
    QElapsedTimer total;
    total.start();
    QElapsedTimer stage;
    stage.start();
    const RunParams& p = _params;

    // The colour copy is needed only for its grey form: let it go now (25 MB on an A4 scan) and
    // keep its size for the dimension text.
    const int img_w = _img.cols, img_h = _img.rows;
    cv::Mat grey = to_grey(_img, p.bw_method, p.bw_thresh);
    _img.release();
    if (p.invert) grey = invert_grey(grey);
    grey = brightness_contrast(grey, p.brightness, p.contrast);
    grey = autocontrast(grey);
    grey = equalize(grey);

    // The background picture needs only this grey image: it is made on the other core while this
    // thread binarises and waits for the potrace child (text page: 82 ms that no longer add up).
    // The task keeps its own reference to the grey image and drops it when done; leaving this
    // function early (abort, failure) waits for it in the future's destructor.
    auto background = std::async(std::launch::async, [grey, hide = p.hide_bg]() mutable {
        QElapsedTimer t;
        t.start();
        QImage img = hide ? QImage() : background_image(grey);
        grey.release();
        return std::make_pair(std::move(img), ms_since(t));
    });

    cv::Mat blurred = blur_grey(grey, p.blur);
    grey.release();
    if (is_aborted()) return {};
    cv::Mat mask = smooth_mask(binarize(blurred, p), p.smooth);
    blurred.release();
    timings.preprocess_ms = ms_since(stage);

    stage.restart();
    if (!p.edits.empty() && !p.canny) mask = apply_mask_edits(mask, p.edits);
    if (p.find_islands && !p.canny) islands = find_islands(mask, p.material_white, p.min_area);
    timings.corrections_ms = ms_since(stage);
    if (is_aborted()) return {};

    const int turdsize = std::max(0, p.min_area / 10);
    ContourList traced = _run_potrace(mask, POTRACE_ALPHAMAX, POTRACE_OPTTOL, turdsize);
    mask.release();
    ProcessOutput out;
    out.contours.reserve(traced.size());
    for (Contour& c : traced) {
        if (c.size() >= MIN_CONTOUR_POINTS) out.contours.push_back(std::move(c));
    }
    auto [bg, bg_ms] = background.get();
    if (is_aborted()) return {};

    stage.restart();
    out.bg_qimage = std::move(bg);
    out.dims_text = dims_text(img_w, img_h, p.mm_width);
    out.count_text = count_text(static_cast<qsizetype>(out.contours.size()), p.zoom_pct);
    timings.outputs_ms = bg_ms + ms_since(stage);
    timings.total_ms = ms_since(total);
    return out;
}

ContourList VectorizerWorker::_run_potrace(const cv::Mat& mask, double alphamax, double opttol, int turdsize)
{
    auto paths = run_potrace_child(mask, alphamax, opttol, turdsize, _potrace, &timings.potrace);
    QElapsedTimer stage;
    stage.start();
    ContourList contours;
    if (!paths) {
        timings.used_fallback = true;
        contours = _findcontours_fallback(mask);
    } else {
        const int min_area = std::max(4, _params.min_area);
        _potrace_geom = TraceGeometry{std::move(*paths), mask.rows, min_area};
        contours = sample_potrace_paths(_potrace_geom->paths, mask.rows, min_area, rdp_tolerance(_params.epsilon));
    }
    timings.sampling_ms = ms_since(stage);
    return contours;
}

ContourList VectorizerWorker::_findcontours_fallback(const cv::Mat& mask) const
{
    return findcontours_fallback(mask, _params.epsilon, _params.min_area);
}

void VectorizerWorker::run()
{
    try {
        ProcessOutput out = _process();
        if (!is_aborted()) {
            emit _results.finished(out.contours, out.bg_qimage, out.dims_text, out.count_text, _potrace_geom);
        }
    } catch (...) {
        log_exception(QStringLiteral("Wektoryzacja (wątek roboczy)"));
        if (!is_aborted()) {
            QString msg;
            try {
                throw;
            } catch (const std::exception& e) {
                msg = QString::fromUtf8(e.what());
            } catch (...) {
                msg = QStringLiteral("nieznany błąd");
            }
            emit _results.error(msg);
        }
    }
}

}  // namespace velmora
