#include "vectorize/pipeline.h"

#include "corrections/mask_edits.h"
#include "common/texts.h"
#include "diagnostics/failure.h"
#include "vectorize/banded_trace.h"
#include "vectorize/centerline.h"
#include "vectorize/contour_sampling.h"
#include "vectorize/fallback_tracer.h"
#include "vectorize/mask_outlines.h"
#include "vectorize/preprocess.h"

#include <QElapsedTimer>

#ifdef __linux__
#include <sys/mman.h>
#endif

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <future>
#include <utility>

namespace velmora {

namespace {
// Masks up to this size have their islands searched while potrace traces (some 21 bytes a pixel
// at once, 840 MB here); larger ones one after the other.
constexpr long long ISLANDS_ALONGSIDE_MAX_PIXELS = 40'000'000;

double ms_since(const QElapsedTimer& t)
{
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}
}  // namespace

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

cv::Mat corrected_mask(const cv::Mat& picture, const RunParams& p)
{
    cv::Mat mask = mask_from_grey(equalized_grey(picture.clone(), p), p);
    if (!p.edits.empty() && !p.canny) apply_mask_edits_in_place(mask, p.edits);
    return mask;
}

std::optional<RunResult> vectorize_picture(cv::Mat picture, const RunParams& p, const PotraceSettings& tracer,
                                           const std::atomic<bool>* abort)
{
    const auto aborted = [abort] { return abort && abort->load(); };
    QElapsedTimer total;
    total.start();
    QElapsedTimer stage;
    stage.start();
    RunResult out;
    RunTimings& timings = out.timings;

    out.width = picture.cols;
    out.height = picture.rows;
    bool grey_levels = false;
    cv::Mat grey = equalized_grey(std::move(picture), p, &grey_levels);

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

    cv::Mat edge_grey;
    double edge_level = -1;
    cv::Mat mask = mask_from_grey(grey, p, &edge_grey, &edge_level);
    grey.release();
    // Kept for the refined export only where it places the edge between pixels.
    if (edge_level < 0 || !grey_levels) edge_grey.release();
    timings.preprocess_ms = ms_since(stage);

    stage.restart();
    if (!p.edits.empty() && !p.canny) apply_mask_edits_in_place(mask, p.edits);
    timings.corrections_ms = ms_since(stage);
    if (aborted()) return std::nullopt;
    // Every later stage costs memory by the outline: the island search lists and labels them,
    // potrace writes them and we read them back, the fallback holds them twice. An 8000² one-pixel
    // checkerboard (an 18 KB PNG, 32 million outlines) grew this process past 7 GB while potrace's
    // output was read. A mask of more outlines than any of them can hold is refused here.
    // (A mask of fewer pixels cannot hold more regions; counting an A4 page at 300 dpi takes 5 ms.)
    if (const long long outlines = static_cast<long long>(mask.total()) <= MAX_RUN_OUTLINES
                                       ? 0
                                       : count_mask_outlines(mask, MAX_RUN_OUTLINES, LLONG_MAX).outlines();
        outlines > MAX_RUN_OUTLINES)
        throw Error(T("Maska ma {n} konturów, a najwyżej {max} mieści się w pamięci; zwiększ wygładzanie lub próg.",
                      {{"n", outlines}, {"max", MAX_RUN_OUTLINES}}));
    // The islands are searched while potrace traces: both only read the mask. On a large mask they
    // are searched afterwards: the search's two label images and the band search's two (each 4
    // bytes a pixel) took 3.9 GB side by side on a 13 000² picture of 422 500 squares.
    std::future<std::pair<IslandReport, double>> islands;
    if (p.find_islands && !p.canny) {
        const bool alongside = static_cast<long long>(mask.total()) <= ISLANDS_ALONGSIDE_MAX_PIXELS;
        islands = std::async(alongside ? std::launch::async : std::launch::deferred, [&mask, &p] {
            QElapsedTimer t;
            t.start();
            IslandReport report = find_islands(mask, p.material_white, p.min_area);
            return std::make_pair(std::move(report), ms_since(t));
        });
    }
    // Narrow places likewise (2 bytes a pixel and the chords found; at a minimum of 0.2 mm on an A4
    // page at 300 dpi 85 ms of processor time for the text page, 310 ms for the halftone one,
    // bench_narrow_places).
    std::future<std::pair<std::vector<NarrowPlace>, double>> narrow;
    if (p.min_feature_mm > 0 && !p.canny) {
        const bool alongside = static_cast<long long>(mask.total()) <= ISLANDS_ALONGSIDE_MAX_PIXELS;
        const double min_px = min_feature_width_px(p.min_feature_mm, mask.cols, p.mm_width);
        narrow = std::async(alongside ? std::launch::async : std::launch::deferred, [&mask, &p, min_px] {
            QElapsedTimer t;
            t.start();
            std::vector<NarrowPlace> places = find_narrow_places(mask, p.material_white, min_px);
            return std::make_pair(std::move(places), ms_since(t));
        });
    }

    // Once the trace (of either kind) is done: both searches' results, the mask let go, the
    // background taken in.
    const auto finish = [&]() -> std::optional<RunResult> {
        if (islands.valid()) {
            auto [report, ms] = islands.get();
            out.islands = std::move(report);
            timings.corrections_ms += ms;
        }
        if (narrow.valid()) {
            auto [places, ms] = narrow.get();
            out.narrow = std::move(places);
            timings.corrections_ms += ms;
        }
        mask.release();
        auto [bg, bg_ms] = background.get();
        if (aborted()) return std::nullopt;
        out.background = std::move(bg);
        timings.outputs_ms = bg_ms;
        timings.total_ms = ms_since(total);
        return std::move(out);
    };

    // Centre lines instead of outlines: no potrace; the paths are the preview's and the export's.
    if (p.centerline) {
        stage.restart();
        const double mm_per_px = p.mm_width / std::max(1, mask.cols);
        CenterLines lines = trace_centerlines(mask, p.max_stroke_mm > 0 ? p.max_stroke_mm / mm_per_px : 0.0, abort);
        out.contours = std::move(lines.paths);
        out.centerline = CenterlineReport{lines.widths, lines.wide_areas};
        timings.sampling_ms = ms_since(stage);
        return finish();
    }

    // Potrace, or the fallback tracer when potrace cannot serve.
    const int turdsize = std::max(0, p.min_area / 10);
    auto paths = trace_with_potrace(mask, POTRACE_ALPHAMAX, POTRACE_OPTTOL, turdsize, tracer, &timings.potrace, abort);
    if (aborted()) return std::nullopt;  // its children are gone already
    stage.restart();
    ContourList traced;
    if (!paths) {
        timings.used_fallback = true;
        traced = findcontours_fallback(mask, p.epsilon, p.min_area);
    } else {
        const int min_area = std::max(4, p.min_area);
        out.geometry = TraceGeometry{std::move(*paths), mask.rows, min_area, mask, std::move(edge_grey), edge_level};
        if (p.preview_contours)
            traced = sample_potrace_paths(out.geometry->paths, mask.rows, min_area, rdp_tolerance(p.epsilon));
    }
    timings.sampling_ms = ms_since(stage);

    // Sampled potrace curves have at least MIN_CONTOUR_POINTS points unless they are specks; the
    // fallback tracer has dropped its specks by their boundary, so its rectangles stay.
    out.contours.reserve(traced.size());
    for (Contour& c : traced) {
        if (timings.used_fallback || c.size() >= MIN_CONTOUR_POINTS) out.contours.push_back(std::move(c));
    }
    return finish();
}

}  // namespace velmora
