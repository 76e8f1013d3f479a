// The corrections controller: bridge mode, the strokes the user draws on the preview, when they
// are recalculated, how a run receives them, and the island counts in the status bar.
#include "common/texts.h"
#include "corrections/islands.h"
#include "diagnostics/breadcrumbs.h"
#include "gui/bridge_bar.h"
#include "gui/message_box.h"
#include "gui/preview_widget.h"
#include "gui/processing_cycle.h"
#include "gui/settings_panel.h"
#include "gui/top_bar.h"
#include "gui/velmora.h"

#include <QLabel>
#include <QMessageBox>
#include <QStatusBar>

namespace velmora {

namespace {
// Requesting a run means the debounced request of the processing cycle, without fitting.
void request_run(Velmora& w)
{
    w.process_image(false, false);
}
}  // namespace

// Preview pixels per millimetre, from the view image's width and the width entered in the top bar.
// It is 0 without an image, which _bridge_sync reads as having no scale.
double Velmora::_px_per_mm() const
{
    if (current_view_img.empty()) return 0.0;
    return px_per_mm(current_view_img.cols, top_bar->mm_width());
}

std::vector<ViewStroke> Velmora::_bridge_view_strokes() const
{
    // Empty without strokes or without an image. Otherwise view_strokes converts the stored
    // strokes using the view offset and the current scale.
    if (_edits.empty() || current_view_img.empty()) return {};
    return view_strokes(_edits, _view_off, _px_per_mm());
}

QString Velmora::_bridge_tool() const
{
    return bridge_bar->tool();
}

// Pushes the bar's tool, drawing mode and brush to the preview, then refreshes the bar's state and
// the islands label. It is called after any change of strokes, tool, width or scale.
void Velmora::_bridge_sync()
{
    const double scale = _px_per_mm();
    // The brush in view pixels is the width in millimetres times the scale. For example, 1.5 mm at
    // 4 px/mm is a 6 px brush.
    const double brush = bridge_bar->width_mm() * scale;
    preview->set_draw_options(_bridge_tool(), bridge_bar->freehand(), brush);
    // In edge mode the strokes are hidden, not deleted.
    preview->set_strokes(settings_panel->params().canny ? std::vector<ViewStroke>{} : _bridge_view_strokes());
    bridge_bar->show_state(BridgeBar::px_text(brush, scale > 0), static_cast<int>(_edits.size()), _bridge_pending);
    _bridge_islands_label();
}

void Velmora::_bridge_toggle(bool on)
{
    action_crumb("_bridge_toggle", [&] { return QStringLiteral("Tryb mostków: ") + (on ? QStringLiteral("wł.") : QStringLiteral("wył.")); });
    // Bridge mode needs a loaded image and the threshold mode. When either is missing, the top
    // bar's switch is set back off and the reason is shown for 6 seconds.
    if (on && (current_view_img.empty() || settings_panel->params().canny)) {
        top_bar->set_bridge_mode(false);
        statusBar()->showMessage(current_view_img.empty()
                                     ? T("Mostki: najpierw wczytaj grafikę (📂 Importuj).")
                                     : T("Mostki: tryb krawędzi (Canny) nie obsługuje mostków — wyłącz go w zakładce Kontur."),
                                 6000);
        return;
    }
    bridge_bar->setVisible(on);
    preview->set_draw_mode(on);
    _bridge_sync();
    if (on) statusBar()->showMessage(T("Tryb mostków: narysuj mostki, potem ✔ Przelicz (Enter). Esc wyłącza tryb."), 8000);
    else if (_bridge_pending) request_run(*this);
}

void Velmora::_bridge_escape()
{
    if (!top_bar->bridge_mode()) return;
    if (preview->cancel_drawing()) return;  // the first Escape drops a started line
    // Escape with no line in progress switches the top bar off and hides the bar, as turning the
    // switch off does.
    top_bar->set_bridge_mode(false);
    _bridge_toggle(false);
}

void Velmora::_bridge_add_stroke(const std::vector<QPointF>& pts)
{
    action_crumb("_bridge_add_stroke", [&] { return QStringLiteral("Mostki: nowe pociągnięcie (%1 pkt)").arg(pts.size()); });
    // Nothing is stored for an empty stroke or when no image is shown.
    if (current_view_img.empty() || pts.empty()) return;
    // The tool and width are copied now, so later changes on the bar leave this stroke as it was
    // drawn.
    EditStroke stroke{_bridge_tool(), {}, bridge_bar->width_mm()};
    stroke.pts.reserve(pts.size());
    const QPointF off(_view_off);
    for (const QPointF& p : pts) stroke.pts.push_back(p + off);  // kept in full-picture pixels
    _edits.push_back(std::move(stroke));
    _bridge_changed();
}

void Velmora::_bridge_changed()
{
    // The version counts every change of the strokes, undo and clear included.
    ++_edits_version;
    // In bridge mode the user may draw several strokes and recalculate once.
    if (top_bar->bridge_mode()) {
        _bridge_pending = true;
        _bridge_sync();
    } else {
        _bridge_sync();
        request_run(*this);
    }
}

void Velmora::_bridge_apply()
{
    action_crumb("_bridge_apply", [&] { return QStringLiteral("Mostki: przelicz (%1 poprawek)").arg(_edits.size()); });
    // Does nothing when no strokes are waiting or no image is shown.
    if (_bridge_pending && !current_view_img.empty()) request_run(*this);
}

// Returns true when a run with the pending strokes was started and `action` is queued for its
// result. With false, the action was not queued.
bool Velmora::_bridge_flush(const std::function<void()>& action)
{
    if (!_bridge_pending || current_view_img.empty()) return false;
    // The action is queued before the run is requested, so it waits for the result of that run.
    _cycle->after_next_result(action);
    statusBar()->showMessage(T("Przeliczam mostki przed eksportem…"), 5000);
    request_run(*this);
    return true;
}

void Velmora::_bridge_islands_label()
{
    // The label is hidden when neither count is above 0.
    if (_islands_count <= 0 && _parts_count <= 0) {
        lbl_islands->hide();
        return;
    }
    QStringList pieces;
    if (_islands_count > 0) pieces << islands_text(_islands_count);
    if (_parts_count > 0) pieces << parts_text(_parts_count);
    QString text = QStringLiteral("⚠  ") + pieces.join(QStringLiteral("  ·  "));
    if (_bridge_pending) text += T("  (przed przeliczeniem)");  // the counts are those of the last run
    lbl_islands->setText(text);
    lbl_islands->show();
}

void Velmora::_bridge_undo()
{
    crumb(QStringLiteral("Mostki: cofnij"));
    if (_edits.empty()) return;
    _edits.pop_back();
    // Also drops a line that is still being drawn.
    preview->cancel_drawing();
    _bridge_changed();
    statusBar()->showMessage(T("↶  Cofnięto pociągnięcie (zostało: {n})", {{"n", static_cast<long long>(_edits.size())}}), 3000);
}

void Velmora::_bridge_clear()
{
    crumb(QStringLiteral("Mostki: wyczyść poprawki"));
    if (_edits.empty()) return;
    QMessageBox ask(QMessageBox::Question, T("Wyczyść poprawki"),
                    T("Usunąć wszystkie poprawki ({n})?\nTej operacji nie da się cofnąć.", {{"n", static_cast<long long>(_edits.size())}}),
                    QMessageBox::Yes | QMessageBox::No, this);
    // Any answer but Yes, closing the box included, keeps the strokes.
    if (exec_message_box(ask) != ask.button(QMessageBox::Yes)) return;
    _edits.clear();
    preview->cancel_drawing();
    _bridge_changed();
    statusBar()->showMessage(T("✕  Usunięto wszystkie poprawki"), 3000);
}

void Velmora::_bridge_draw_mode_changed(bool /*freehand*/)
{
    _bridge_sync();
}

void Velmora::_bridge_width_changed(double /*mm*/)
{
    // Only new strokes take the new width: nothing to recalculate.
    _bridge_sync();
}

void Velmora::_bridge_material_changed(int /*index*/)
{
    // What bridges and cuts paint, and what counts as an island, follow the material.
    _bridge_sync();
    request_run(*this);
}

void Velmora::_bridge_islands_toggled(bool /*on*/)
{
    request_run(*this);
}

void Velmora::_bridge_scale_changed()
{
    _bridge_sync();
    // The strokes keep their millimetres, so their widths in pixels change.
    if (!_edits.empty() && !current_view_img.empty()) request_run(*this);
}

// Fills the run's material, island search and mask edits from the bar and from the strokes in view
// pixels.
void Velmora::_bridge_params(RunParams& p) const
{
    p.material_white = bridge_bar->material_white();
    p.find_islands = bridge_bar->show_islands();
    // The mask edits take the material colour, so the same strokes give different edits on white
    // and black material.
    p.edits = mask_edits(_bridge_view_strokes(), p.material_white);
}

void Velmora::_bridge_show_islands(const std::optional<IslandReport>& islands)
{
    // With no report, the preview's islands and both counts are cleared, which hides the label.
    const IslandReport report = islands.value_or(IslandReport{});
    preview->set_islands(report.polys, report.part_polys);
    _islands_count = report.count;
    _parts_count = report.n_parts;
    _bridge_islands_label();
    // The tooltip is rebuilt only when something is shown. Otherwise the hidden label keeps its
    // earlier text.
    if (_islands_count <= 0 && _parts_count <= 0) return;
    QStringList tip;
    if (_islands_count > 0)
        tip << T("Wyspa = fragment materiału wewnątrz wycięcia — po wycięciu wypadnie.\nW podglądzie świeci na czerwono. Połącz ją mostkiem (✏ "
                 "Mostki).");
    if (_parts_count > 0)
        tip << T("Osobny element = kawałek materiału niepołączony z główną grafiką —\npo wycięciu będzie luzem. W podglądzie świeci na "
                 "żółto.\nJeśli ma być jedną częścią z grafiką, połącz go mostkiem.");
    tip << (bridge_bar->material_white() ? T("Materiał: biały (zmiana w pasku mostków).") : T("Materiał: czarny (zmiana w pasku mostków)."));
    lbl_islands->setToolTip(tip.join(QStringLiteral("\n\n")));
}

}  // namespace velmora
