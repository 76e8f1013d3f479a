#include "gui/corrections_controller.h"

#include "common/texts.h"
#include "diagnostics/breadcrumbs.h"
#include "gui/bridge_bar.h"
#include "gui/message_box.h"
#include "gui/preview_widget.h"
#include "gui/processing_cycle.h"
#include "gui/settings_panel.h"
#include "gui/top_bar.h"
#include "session/working_session.h"

#include <QKeySequence>
#include <QLabel>
#include <QMessageBox>
#include <QShortcut>
#include <QStringList>

namespace velmora {

CorrectionsController::CorrectionsController(WorkingSession& session, const Parts& parts, QObject* parent)
    : QObject(parent), _session(session), _parts(parts)
{
    connect(_parts.top_bar, &TopBar::bridge_toggled, this, [this](bool on) { _bridge_toggle(on); });
    // The strokes keep their millimetres, so their widths in pixels follow the export width.
    connect(_parts.top_bar, &TopBar::width_changed, this, [this] { _bridge_scale_changed(); });
    connect(_parts.settings_panel, &SettingsPanel::canny_toggled, this, [this](bool on) { _canny_toggled(on); });

    BridgeBar* bar = _parts.bridge_bar;
    connect(bar, &BridgeBar::tool_changed, this, [this] { _bridge_sync(); });
    connect(bar, &BridgeBar::input_changed, this, [this](bool freehand) { _bridge_draw_mode_changed(freehand); });
    connect(bar, &BridgeBar::width_changed, this, [this](double mm) { _bridge_width_changed(mm); });
    connect(bar, &BridgeBar::material_changed, this, [this](int index) { _bridge_material_changed(index); });
    connect(bar, &BridgeBar::islands_toggled, this, [this](bool on) { _bridge_islands_toggled(on); });
    connect(bar, &BridgeBar::apply_clicked, this, [this] { _bridge_apply(); });
    connect(bar, &BridgeBar::undo_clicked, this, [this] { _bridge_undo(); });
    connect(bar, &BridgeBar::clear_clicked, this, [this] { _bridge_clear(); });

    connect(_parts.preview, &PreviewWidget::stroke_finished, this, [this](const std::vector<QPointF>& pts) { _bridge_add_stroke(pts); });
    connect(_parts.preview, &PreviewWidget::apply_requested, this, [this] { _bridge_apply(); });

    connect(_parts.cycle, &ProcessingCycle::succeeded, this,
            [this](const RunResult& result, bool) { _bridge_show_islands(result.islands); });
    connect(_parts.cycle, &ProcessingCycle::failed, this, [this] { _run_failed(); });

    auto* undo = new QShortcut(QKeySequence::Undo, _parts.window);
    connect(undo, &QShortcut::activated, this, [this] { _bridge_undo(); });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), _parts.window);
    connect(escape, &QShortcut::activated, this, [this] { _bridge_escape(); });
}

double CorrectionsController::_px_per_mm() const
{
    return _session.scale(_parts.top_bar->mm_width());
}

std::vector<ViewStroke> CorrectionsController::_bridge_view_strokes() const
{
    return _session.view_strokes(_parts.top_bar->mm_width());
}

StrokeTool CorrectionsController::_bridge_tool() const
{
    return _parts.bridge_bar->tool();
}

void CorrectionsController::_bridge_sync()
{
    const double scale = _px_per_mm();
    const double brush = _parts.bridge_bar->width_mm() * scale;
    _parts.preview->set_draw_options(_bridge_tool(), _parts.bridge_bar->freehand(), brush);
    // In edge mode the strokes are hidden, not deleted.
    _parts.preview->set_strokes(_parts.settings_panel->params().canny ? std::vector<ViewStroke>{} : _bridge_view_strokes());
    _parts.bridge_bar->show_state(BridgeBar::px_text(brush, scale > 0), static_cast<int>(_session.strokes().size()), _bridge_pending);
    _bridge_islands_label();
}

void CorrectionsController::_bridge_toggle(bool on)
{
    action_crumb("_bridge_toggle", [&] { return QStringLiteral("Tryb mostków: ") + (on ? QStringLiteral("wł.") : QStringLiteral("wył.")); });
    if (on && (_session.empty() || _parts.settings_panel->params().canny)) {
        _parts.top_bar->set_bridge_mode(false);
        emit message(_session.empty() ? T("Mostki: najpierw wczytaj grafikę (📂 Importuj).")
                                      : T("Mostki: tryb krawędzi (Canny) nie obsługuje mostków — wyłącz go w zakładce Kontur."),
                     6000);
        return;
    }
    _parts.bridge_bar->setVisible(on);
    _parts.preview->set_draw_mode(on);
    _bridge_sync();
    if (on) emit message(T("Tryb mostków: narysuj mostki, potem ✔ Przelicz (Enter). Esc wyłącza tryb."), 8000);
    else if (_bridge_pending) emit run_requested();
}

void CorrectionsController::_bridge_escape()
{
    if (!_parts.top_bar->bridge_mode()) return;
    if (_parts.preview->cancel_drawing()) return;  // the first Escape drops a started line
    _parts.top_bar->set_bridge_mode(false);
    _bridge_toggle(false);
}

void CorrectionsController::_bridge_add_stroke(const std::vector<QPointF>& pts)
{
    action_crumb("_bridge_add_stroke", [&] { return QStringLiteral("Mostki: nowe pociągnięcie (%1 pkt)").arg(pts.size()); });
    if (!_session.add_stroke(_bridge_tool(), pts, _parts.bridge_bar->width_mm())) return;
    _bridge_changed();
}

void CorrectionsController::_bridge_changed()
{
    // In bridge mode the user may draw several strokes and recalculate once.
    if (_parts.top_bar->bridge_mode()) {
        _bridge_pending = true;
        _bridge_sync();
    } else {
        _bridge_sync();
        emit run_requested();
    }
}

void CorrectionsController::_bridge_apply()
{
    action_crumb("_bridge_apply", [&] { return QStringLiteral("Mostki: przelicz (%1 poprawek)").arg(_session.strokes().size()); });
    if (_bridge_pending && !_session.empty()) emit run_requested();
}

void CorrectionsController::_bridge_params(RunChoices& choices) const
{
    choices.material_white = _parts.bridge_bar->material_white();
    choices.find_islands = _parts.bridge_bar->show_islands();
}

bool CorrectionsController::_bridge_flush(const std::function<void()>& action)
{
    if (!_bridge_pending || _session.empty()) return false;
    _parts.cycle->after_next_result(action);
    emit message(T("Przeliczam mostki przed eksportem…"), 5000);
    emit run_requested();
    return true;
}

void CorrectionsController::set_strokes(std::vector<EditStroke> strokes)
{
    _session.set_strokes(std::move(strokes));
}

void CorrectionsController::run_starting()
{
    _session.run_started();
    if (_bridge_pending) {
        _bridge_pending = false;
        _bridge_sync();
    }
}

void CorrectionsController::_run_failed()
{
    if (!_session.strokes().empty() && _parts.top_bar->bridge_mode()) {
        // The strokes show again as not recalculated.
        _bridge_pending = true;
        _bridge_sync();
    }
}

void CorrectionsController::_bridge_islands_label()
{
    QLabel* label = _parts.islands_label;
    QString text = islands_summary(_islands_count, _parts_count);
    if (text.isEmpty()) {
        label->hide();
        return;
    }
    if (_bridge_pending) text += T("  (przed przeliczeniem)");  // the counts are those of the last run
    label->setText(text);
    label->show();
}

void CorrectionsController::_bridge_undo()
{
    crumb(QStringLiteral("Mostki: cofnij"));
    if (_session.strokes().empty()) return;
    _session.undo();
    _parts.preview->cancel_drawing();
    _bridge_changed();
    emit message(T("↶  Cofnięto pociągnięcie (zostało: {n})", {{"n", static_cast<long long>(_session.strokes().size())}}), 3000);
}

void CorrectionsController::_bridge_clear()
{
    crumb(QStringLiteral("Mostki: wyczyść poprawki"));
    if (_session.strokes().empty()) return;
    QMessageBox ask(QMessageBox::Question, T("Wyczyść poprawki"),
                    T("Usunąć wszystkie poprawki ({n})?\nTej operacji nie da się cofnąć.",
                      {{"n", static_cast<long long>(_session.strokes().size())}}),
                    QMessageBox::Yes | QMessageBox::No, _parts.window);
    if (exec_message_box(ask) != ask.button(QMessageBox::Yes)) return;
    _session.clear();
    _parts.preview->cancel_drawing();
    _bridge_changed();
    emit message(T("✕  Usunięto wszystkie poprawki"), 3000);
}

void CorrectionsController::_bridge_draw_mode_changed(bool /*freehand*/)
{
    _bridge_sync();
}

void CorrectionsController::_bridge_width_changed(double /*mm*/)
{
    // Only new strokes take the new width: nothing to recalculate.
    _bridge_sync();
}

void CorrectionsController::_bridge_islands_toggled(bool /*on*/)
{
    emit run_requested();
}

void CorrectionsController::_bridge_material_changed(int /*index*/)
{
    // What bridges and cuts paint, and what counts as an island, follow the material.
    _bridge_sync();
    emit run_requested();
}

void CorrectionsController::_bridge_scale_changed()
{
    _bridge_sync();
    if (!_session.strokes().empty() && !_session.empty()) emit run_requested();
}

void CorrectionsController::_bridge_show_islands(const std::optional<IslandReport>& islands)
{
    const IslandReport report = islands.value_or(IslandReport{});
    _parts.preview->set_islands(report.polys, report.part_polys);
    _islands_count = report.count;
    _parts_count = report.n_parts;
    _bridge_islands_label();
    if (_islands_count <= 0 && _parts_count <= 0) return;
    QStringList tip;
    if (_islands_count > 0)
        tip << T("Wyspa = fragment materiału wewnątrz wycięcia — po wycięciu wypadnie.\nW podglądzie świeci na czerwono. Połącz ją mostkiem (✏ "
                 "Mostki).");
    if (_parts_count > 0)
        tip << T("Osobny element = kawałek materiału niepołączony z główną grafiką —\npo wycięciu będzie luzem. W podglądzie świeci na "
                 "żółto.\nJeśli ma być jedną częścią z grafiką, połącz go mostkiem.");
    tip << (_parts.bridge_bar->material_white() ? T("Materiał: biały (zmiana w pasku mostków).")
                                                : T("Materiał: czarny (zmiana w pasku mostków)."));
    _parts.islands_label->setToolTip(tip.join(QStringLiteral("\n\n")));
}

void CorrectionsController::_canny_toggled(bool on)
{
    if (on && _parts.top_bar->bridge_mode()) {  // edge mode has no bridges
        _parts.top_bar->set_bridge_mode(false);
        _bridge_toggle(false);
    }
    _bridge_sync();
    if (on && !_session.strokes().empty())
        emit message(T("Tryb Canny: mostki są wyłączone — wrócą po wyłączeniu trybu krawędzi."), 6000);
}

}  // namespace velmora
