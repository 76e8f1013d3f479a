// The window's side of the processing cycle: what a run is given, and what its result or its
// error does to the preview, the status bar and the controls.
#include "gui/velmora.h"

#include "common/number_text.h"
#include "common/texts.h"
#include "corrections/narrow_places.h"
#include "diagnostics/breadcrumbs.h"
#include "diagnostics/log.h"
#include "geometry/kerf_offset.h"
#include "gui/bridge_bar.h"
#include "gui/corrections_controller.h"
#include "gui/cut_path_maker.h"
#include "gui/error_dialog.h"
#include "gui/export_controller.h"
#include "gui/picture_controller.h"
#include "gui/preview_widget.h"
#include "gui/processing_cycle.h"
#include "gui/settings_panel.h"
#include "gui/spinner_overlay.h"
#include "gui/status_texts.h"
#include "gui/top_bar.h"

#include <QLabel>
#include <QStatusBar>

namespace velmora {

namespace {
QString shape_of(const cv::Mat& m)
{
    return m.empty() ? QStringLiteral("(brak obrazu)") : QStringLiteral("(%1, %2)").arg(m.rows).arg(m.cols);
}
}  // namespace

void Velmora::process_image(bool /*draw_overlay*/, bool fit)
{
    if (_session.empty()) return;
    _cycle->request(fit);
}

RunParams Velmora::_collect_params() const
{
    RunChoices choices;
    choices.mm_width = top_bar->mm_width();
    choices.hide_bg = _pictures->background_hidden();
    choices.min_feature_mm = settings_panel->min_feature_mm();
    choices.centerline = settings_panel->path_mode() == PathMode::Centerline;
    choices.max_stroke_mm = settings_panel->max_stroke_mm();
    _corrections->_bridge_params(choices);
    return _session.run_params(settings_panel->params(), choices);
}

void Velmora::_do_process()
{
    const RunParams params = _collect_params();
    action_crumb("_do_process", [&] {
        return QStringLiteral("Wektoryzacja: obraz=") + shape_of(_session.working()) + QStringLiteral(" próg=%1").arg(params.thresh) +
               QStringLiteral(" rozmycie=%1").arg(params.blur) + QStringLiteral(" adapt=") + true_false(params.adaptive) +
               QStringLiteral(" canny=") + true_false(params.canny) + QStringLiteral(" gładkość=%1").arg(params.smooth) +
               QStringLiteral(" filtr=%1").arg(params.min_area) + QStringLiteral(" B&W=%1").arg(static_cast<int>(params.bw_method)) +
               QStringLiteral(" poprawki=%1").arg(params.edits.size());
    });
    if (_session.empty()) return;
    if (_exports->exporting()) {  // the overlay and the controls belong to the export until it ends
        _exports->run_after_export();
        return;
    }
    refresh_crash_context();  // what a report from the worker's thread will show
    spinner->start(T("Trwa wektoryzacja..."));
    _set_controls_enabled(false);
    _corrections->run_starting();  // this run takes the strokes in
    _cycle->start(_session.working(), params);
}

void Velmora::_show_cut_path(bool after_run)
{
    // Centre lines are never offset; a new picture's path waits for its own outlines.
    const double kerf = settings_panel->kerf_mm();
    if (kerf <= 0 || _session.empty() || processed_centerline || !_result_current) {
        _cut_paths->clear();
        preview->set_cut_path({});
        return;
    }
    // After a change of the kerf the path shown stays until the new one is made; new outlines
    // have none until theirs is.
    if (after_run) preview->set_cut_path({});
    _cut_paths->request({_session.working().cols, _session.working().rows, top_bar->mm_width(), settings_panel->path_mode(),
                         processed_contours, processed_geom, kerf, bridge_bar->material_white(), after_run});
}

void Velmora::_on_cut_path_made(const CutPath& cut, bool after_run)
{
    preview->set_cut_path(cut.path);
    if (cut.dropped <= 0) return;
    log_line(QStringLiteral("Szerokość cięcia %1 mm zamyka %2 konturów")
                 .arg(QString::number(settings_panel->kerf_mm()), QString::number(cut.dropped)));
    const QString dropped = kerf_dropped_summary(cut.dropped);
    // After a run it joins the result's count while that is still shown; otherwise (after a
    // change of the kerf, or another message meanwhile) it stands alone for a while.
    if (after_run && statusBar()->currentMessage() == _result_status)
        statusBar()->showMessage(_result_status + QStringLiteral("  |  ") + dropped);
    else
        statusBar()->showMessage(dropped, 7000);
}

void Velmora::_on_vectorization_done(const RunResult& result, bool fit)
{
    action_crumb("_on_vectorization_done",
                 [&] { return QStringLiteral("Wektoryzacja OK: %1 konturów").arg(result.contours.size()); });
    processed_contours = result.contours;
    processed_geom = result.geometry;
    _session.result_arrived();
    if (!_session.empty()) preview->set_image_size(_session.working().cols, _session.working().rows);
    preview->set_source_pixmap(result.background.isNull() ? QPixmap() : QPixmap::fromImage(result.background), fit);
    processed_centerline = result.centerline.has_value();
    preview->set_contours(processed_contours, processed_centerline);  // the islands follow (corrections controller)
    preview->set_narrow_places(result.narrow);
    const QString narrow = narrow_places_summary(static_cast<int>(result.narrow.size()));
    lbl_narrow->setText(narrow);
    lbl_narrow->setToolTip(T("Wąskie miejsca: materiał lub szczelina węższe niż {mm} mm (Wyjście → Najwęższy detal).\nNa podglądzie "
                             "zaznaczają je różowe kółka.",
                             {{"mm", fixed_qtext(settings_panel->min_feature_mm(), 2)}}));
    lbl_narrow->setVisible(!narrow.isEmpty());
    lbl_dims->setText(dims_text(result.width, result.height, top_bar->mm_width(), contours_box(processed_contours).size()));
    // The zoom the view has now, after any fitting to the new picture.
    // After a DXF import, what it left out stands beside the first result's count.
    const QString notice = _pictures->take_import_notice();
    statusBar()->showMessage(count_text(static_cast<qsizetype>(processed_contours.size()), preview->zoom() * 100.0) +
                             (notice.isEmpty() ? QString() : QStringLiteral("  |  ") + notice));
    if (result.centerline)
        statusBar()->showMessage(statusBar()->currentMessage() + QStringLiteral("  |  ") +
                                 centerline_text(*result.centerline, top_bar->mm_width() / std::max(1, result.width),
                                                 settings_panel->max_stroke_mm()));
    _result_status = statusBar()->currentMessage();
    _result_current = true;
    _show_cut_path(true);  // after the count: its warning joins it
    spinner->stop();
    _set_controls_enabled(true);
}

void Velmora::_on_vectorization_error(const QString& message)
{
    action_crumb("_on_vectorization_error", [&] { return QStringLiteral("Wektoryzacja BŁĄD: ") + message; });
    spinner->stop();
    _set_controls_enabled(true);
    statusBar()->showMessage(T("Błąd wektoryzacji: {msg}", {{"msg", message}}), 7000);
}

void Velmora::_set_controls_enabled(bool enabled)
{
    top_bar->set_actions_enabled(enabled);
    settings_panel->set_actions_enabled(enabled);
}

}  // namespace velmora
