// The processing cycle: requests are merged into one run, an outdated run is superseded, and the
// result or the error of the current run reaches the preview and the status bar.
#include "app/texts.h"
#include "app/velmora.h"
#include "diagnostics/breadcrumbs.h"
#include "preview/preview_widget.h"
#include "preview/spinner_overlay.h"
#include "vectorize/vectorizer_worker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>

#include <utility>

namespace velmora {

namespace {
// Spells a flag as True or False for the breadcrumb text built in _do_process.
QString py_bool(bool b)
{
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

// Gives rows first, then columns: a 480-row, 640-column image yields "(480, 640)". An empty matrix
// yields the no-image text instead.
QString shape_of(const cv::Mat& m)
{
    return m.empty() ? QStringLiteral("(brak obrazu)") : QStringLiteral("(%1, %2)").arg(m.rows).arg(m.cols);
}
}  // namespace

// draw_overlay is ignored. Every caller goes through the same debounced request, with fit deciding
// whether the preview refits.
void Velmora::process_image(bool /*draw_overlay*/, bool fit)
{
    _process_with_cursor(fit);
}

// With no image, a request is not counted. Calling start on a running timer restarts it, so the
// delay counts from the latest request, and the last fit value overwrites earlier ones.
void Velmora::_process_with_cursor(bool fit)
{
    if (current_view_img.empty()) return;
    ++_run_requests;
    _pending_fit = fit;
    _debounce_timer->start(DEBOUNCE_MS);
}

// Snapshots the current widget state into one RunParams. zoom_pct turns the preview's zoom factor
// into a percentage, so a factor of 1.5 becomes 150.
RunParams Velmora::_collect_params() const
{
    RunParams p;
    p.invert = chk_invert->isChecked();
    p.brightness = sld_brightness->value();
    p.contrast = sld_contrast->value();
    p.blur = sld_blur->value();
    p.canny_lo = sld_canny_lo->value();
    p.canny_hi = sld_canny_hi->value();
    p.block = sld_block->value();
    p.thresh = sld_thresh->value();
    p.smooth = sld_smooth->value();
    p.epsilon = sld_epsilon->value();
    p.min_area = sld_min_area->value();
    p.bw_thresh = sld_bw_thresh->value();
    p.canny = chk_canny->isChecked();
    p.adaptive = chk_adaptive->isChecked();
    p.bw_method = combo_bw_method->currentIndex();
    p.hide_bg = _hide_bg;
    p.mm_width = spin_val->value();
    p.zoom_pct = preview->zoom() * 100.0;
    // The bridge bar adds the material, the islands switch and the strokes once it exists.
    return p;
}

// Replaces any running worker with a new one built from the current image and parameters. The UI
// stays disabled until the new worker's finished or error handler runs.
void Velmora::_do_process()
{
    const RunParams params = _collect_params();
    action_crumb("_do_process", [&] {
        return QStringLiteral("Wektoryzacja: obraz=") + shape_of(current_view_img) + QStringLiteral(" próg=%1").arg(params.thresh) +
               QStringLiteral(" rozmycie=%1").arg(params.blur) + QStringLiteral(" adapt=") + py_bool(params.adaptive) +
               QStringLiteral(" canny=") + py_bool(params.canny) + QStringLiteral(" gładkość=%1").arg(params.smooth) +
               QStringLiteral(" filtr=%1").arg(params.min_area) + QStringLiteral(" B&W=%1").arg(params.bw_method) +
               QStringLiteral(" poprawki=%1").arg(params.edits.size());
    });
    // Parameters are still collected and the breadcrumb is still logged when there is no image;
    // only the run itself is skipped.
    if (current_view_img.empty()) return;
    const bool fit = _pending_fit;

    // The old worker is only asked to stop, with a bounded wait. It is not deleted here, because
    // deleteLater on its thread's finish handles that.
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

    if (spinner) spinner->start(T("Trwa wektoryzacja..."));
    // The done and error handlers are the only places here that enable these buttons again.
    _set_controls_enabled(false);
    // The flag is cleared before _bridge_sync, so the sync sees the strokes as taken into this
    // run.
    if (_bridge_pending) {  // this run takes the strokes in
        _bridge_pending = false;
        _bridge_sync();
    }

    auto* worker = new VectorizerWorker(current_view_img, params);
    // The QPointer becomes null once the worker is deleted, so a queued result that arrives
    // afterwards is ignored instead of touching a dead object.
    QPointer<VectorizerWorker> guard(worker);
    connect(worker->results(), &VectorizerResults::finished, this,
            [this, guard, fit](const ContourList& contours, const QImage& bg, const QString& dims, const QString& count,
                               const std::optional<TraceGeometry>& geom) {
                // A result from any worker other than the one in _worker at delivery time is
                // dropped. This covers a superseded worker that still finishes after the wait.
                if (!guard || guard != _worker) return;  // superseded
                _on_vectorization_done(contours, bg, dims, count, fit, geom, guard->islands);
                _cleanup_worker();
            });
    connect(worker->results(), &VectorizerResults::error, this, [this, guard](const QString& msg) {
        if (!guard || guard != _worker) return;
        _on_vectorization_error(msg);
        _cleanup_worker();
    });
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    // _worker is assigned before start(), so the worker's first signal already finds itself
    // current in the handlers above.
    _worker = worker;
    worker->start();
}

// Stores the result, updates the preview, status bar and dimensions label, and re-enables the
// controls. The island report is received but not used here.
void Velmora::_on_vectorization_done(const ContourList& contours, const QImage& background, const QString& dims_text,
                                     const QString& count_text, bool fit, const std::optional<TraceGeometry>& geometry,
                                     const std::optional<IslandReport>& /*islands*/)
{
    action_crumb("_on_vectorization_done",
                 [&] { return QStringLiteral("Wektoryzacja OK: %1 konturów").arg(contours.size()); });
    processed_contours = contours;
    processed_geom = geometry;
    if (preview) {
        // The image size is set before the pixmap, so set_source_pixmap and the fit see the size
        // of the image that was processed. A null background gives an empty pixmap.
        if (!current_view_img.empty()) preview->set_image_size(current_view_img.cols, current_view_img.rows);
        preview->set_source_pixmap(background.isNull() ? QPixmap() : QPixmap::fromImage(background), fit);
        preview->set_contours(contours);
    }
    // The island counts go to the bridge bar once it exists.
    if (lbl_dims) lbl_dims->setText(dims_text);
    statusBar()->showMessage(count_text);
    if (spinner) spinner->stop();
    _set_controls_enabled(true);
    // std::exchange clears _bridge_after before scheduling, so the deferred action runs only once.
    // The zero-delay timer runs it from the event loop after this handler returns.
    if (auto after = std::exchange(_bridge_after, nullptr)) QTimer::singleShot(0, this, after);
}

// Leaves the previous contours and preview in place and shows the message in the status bar for
// 7000 ms.
void Velmora::_on_vectorization_error(const QString& message)
{
    action_crumb("_on_vectorization_error", [&] { return QStringLiteral("Wektoryzacja BŁĄD: ") + message; });
    _bridge_after = nullptr;  // a deferred export is dropped, not performed
    // Strokes are marked pending again only when there are edits and the bridge button is checked,
    // so the next run takes them in.
    if (!_edits.empty() && btn_bridge && btn_bridge->isChecked()) {
        // The strokes show again as not recalculated.
        _bridge_pending = true;
        _bridge_sync();
    }
    if (spinner) spinner->stop();
    _set_controls_enabled(true);
    statusBar()->showMessage(T("Błąd wektoryzacji: {msg}", {{"msg", message}}), 7000);
}

// Only clears the pointer. The worker object itself is freed by deleteLater when its thread ends.
void Velmora::_cleanup_worker()
{
    _worker = nullptr;
}

// Enables or disables the eight action buttons together; any that has not been built yet (null) is
// skipped.
void Velmora::_set_controls_enabled(bool enabled)
{
    for (QPushButton* b : {btn_load, btn_export, btn_export_svg, btn_export_plt, btn_denoise, btn_full_img,
                           btn_convert_dxf, btn_clear}) {
        if (b) b->setEnabled(enabled);
    }
}

}  // namespace velmora
