/*
 * Connects the bridge bar, top bar, settings panel and preview to the strokes kept in the working
 * session and to the processing cycle. Signals from the bar and the preview arrive at the
 * _bridge_* methods, which change the strokes or the proposals and then call _bridge_sync to
 * refresh the preview and the bar, and either mark the strokes as pending or request a run. The
 * shared state is _bridge_pending (strokes not yet taken in by a run), the proposals together with
 * the mask, pixel width, material and minimum area they were made with, and the island counts of
 * the last run. run_starting, called as a run begins, clears the pending flag and drops the
 * proposals; a failed run sets the flag again.
 */
#include "gui/corrections_controller.h"

#include "common/texts.h"
#include "corrections/mask_edits.h"
#include "diagnostics/breadcrumbs.h"
#include "gui/bridge_bar.h"
#include "gui/message_box.h"
#include "gui/preview_widget.h"
#include "gui/processing_cycle.h"
#include "gui/settings_panel.h"
#include "gui/top_bar.h"
#include "session/working_session.h"
#include "vectorize/pipeline.h"

#include <QApplication>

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
    connect(bar, &BridgeBar::propose_clicked, this, [this] { _bridge_propose(); });
    connect(bar, &BridgeBar::accept_clicked, this, [this] { _bridge_accept_proposals(); });

    // A finished line or freehand stroke in the preview becomes a session stroke with the bar's
    // current tool and width.
    connect(_parts.preview, &PreviewWidget::stroke_finished, this, [this](const std::vector<QPointF>& pts) { _bridge_add_stroke(pts); });
    // Enter accepts the proposals while there are some, and recalculates otherwise.
    connect(_parts.preview, &PreviewWidget::apply_requested, this, [this] {
        if (_proposals.empty()) _bridge_apply();
        else _bridge_accept_proposals();
    });
    // Clicking one proposal in the preview removes only that one; the others stay.
    connect(_parts.preview, &PreviewWidget::proposal_clicked, this, [this](int index) { _bridge_remove_proposal(index); });

    // After each successful run its island report replaces the outlines and counts; the second
    // argument is not used here.
    connect(_parts.cycle, &ProcessingCycle::succeeded, this,
            [this](const RunResult& result, bool) { _bridge_show_islands(result.islands); });
    connect(_parts.cycle, &ProcessingCycle::failed, this, [this] { _run_failed(); });

    // Both shortcuts belong to the whole window. Undo acts even outside bridge mode, because
    // _bridge_undo does not check the mode; Escape returns at once outside it.
    auto* undo = new QShortcut(QKeySequence::Undo, _parts.window);
    connect(undo, &QShortcut::activated, this, [this] { _bridge_undo(); });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), _parts.window);
    connect(escape, &QShortcut::activated, this, [this] { _bridge_escape(); });
}

// Pixels per millimetre at the current export width. A result of zero or less means there is no
// scale, and px_text then gives an empty read-out.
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
    // For example, 2.5 mm at 3 px/mm gives a 7.5 px brush for the preview and the read-out.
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
    // Bridge mode is refused without a picture or in edge mode: the top bar's switch is set back
    // and the reason is shown for 6 s.
    if (on && (_session.empty() || _parts.settings_panel->params().canny)) {
        _parts.top_bar->set_bridge_mode(false);
        emit message(_session.empty() ? T("Mostki: najpierw wczytaj grafikę (📂 Importuj).")
                                      : T("Mostki: tryb krawędzi (Canny) nie obsługuje mostków — wyłącz go w zakładce Kontur."),
                     6000);
        return;
    }
    // Leaving the mode drops the proposals, and strokes drawn but not yet recalculated are run at
    // once.
    if (!on) _bridge_drop_proposals();
    _parts.bridge_bar->setVisible(on);
    _parts.preview->set_draw_mode(on);
    _bridge_sync();
    if (on) emit message(T("Tryb mostków: narysuj mostki, potem ✔ Przelicz (Enter). Esc wyłącza tryb."), 8000);
    else if (_bridge_pending) emit run_requested();
}

void CorrectionsController::_bridge_escape()
{
    if (!_parts.top_bar->bridge_mode()) return;
    // Escape works in steps: a started line first, then the proposals, and only then the mode
    // itself.
    if (_parts.preview->cancel_drawing()) return;  // the first Escape drops a started line
    if (_bridge_drop_proposals()) {  // then the proposals
        emit message(T("Odrzucono propozycje mostków"), 3000);
        return;
    }
    _parts.top_bar->set_bridge_mode(false);
    _bridge_toggle(false);
}

void CorrectionsController::_bridge_add_stroke(const std::vector<QPointF>& pts)
{
    action_crumb("_bridge_add_stroke", [&] { return QStringLiteral("Mostki: nowe pociągnięcie (%1 pkt)").arg(pts.size()); });
    // When the session does not take the stroke, nothing is marked as changed and no run follows.
    if (!_session.add_stroke(_bridge_tool(), pts, _parts.bridge_bar->width_mm())) return;
    _bridge_changed();
}

// Inside bridge mode a change only marks the strokes as pending. Outside it, for example after the
// Undo shortcut, it runs at once.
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
    // Without pending strokes or without a picture, Recalculate and Enter do nothing.
    if (_bridge_pending && !_session.empty()) emit run_requested();
}

// Fills only the material and islands fields of the run choices; the caller sets the rest.
void CorrectionsController::_bridge_params(RunChoices& choices) const
{
    choices.material_white = _parts.bridge_bar->material_white();
    choices.find_islands = _parts.bridge_bar->show_islands();
}

// Returns true when pending strokes must be recalculated first: action is queued for the next
// result and the caller should not act now. False means nothing is pending and the caller may go
// ahead.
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
    // A run follows every change of the picture, the settings or the strokes: the proposals were
    // made for what was there before.
    _bridge_drop_proposals();
    _session.run_started();
    // _bridge_sync runs only when the flag actually changes, so the read-out loses its pending
    // mark.
    if (_bridge_pending) {
        _bridge_pending = false;
        _bridge_sync();
    }
}

void CorrectionsController::_run_failed()
{
    // Only in bridge mode and only with strokes; outside the mode a failure leaves the flag
    // cleared.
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
    // An empty summary (nothing found) hides the label instead of showing blank text.
    if (text.isEmpty()) {
        label->hide();
        return;
    }
    if (_bridge_pending) text += T("  (przed przeliczeniem)");  // the counts are those of the last run
    // _islands_after is the count from _show_proposals, worked out on the proposal mask.
    if (!_proposals.empty()) text += T("  ·  po przyjęciu mostków: {n}", {{"n", _islands_after}});
    label->setText(text);
    label->show();
}

void CorrectionsController::_bridge_undo()
{
    crumb(QStringLiteral("Mostki: cofnij"));
    // With no strokes, Undo does nothing, not even dropping proposals.
    if (_session.strokes().empty()) return;
    // Proposals are dropped before the undo because they were made for the strokes as they were; a
    // half-drawn line is cancelled so it does not outlive the stroke it followed.
    _bridge_drop_proposals();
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
    // Only Yes clears; No or closing the box leaves the strokes untouched.
    if (exec_message_box(ask) != ask.button(QMessageBox::Yes)) return;
    _session.clear();
    _bridge_drop_proposals();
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

// The islands switch changes what a run reports, so it runs at once, even in bridge mode and
// without setting the pending flag.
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

// Strokes are stored in millimetres, so a new export width changes their pixel widths. A run
// follows only when there are strokes and a picture.
void CorrectionsController::_bridge_scale_changed()
{
    _bridge_sync();
    if (!_session.strokes().empty() && !_session.empty()) emit run_requested();
}

void CorrectionsController::_bridge_show_islands(const std::optional<IslandReport>& islands)
{
    // A run without a report yields an empty default, which clears the outlines and both counts.
    const IslandReport report = islands.value_or(IslandReport{});
    _parts.preview->set_islands(report.polys, report.part_polys);
    _islands_count = report.count;
    _parts_count = report.n_parts;
    _bridge_islands_label();
    // The tooltip is rebuilt only when something was found.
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
    // Edge mode turns bridge mode off; the strokes are kept, and _bridge_sync hides them while
    // edge mode is on.
    if (on && _parts.top_bar->bridge_mode()) {  // edge mode has no bridges
        _parts.top_bar->set_bridge_mode(false);
        _bridge_toggle(false);
    }
    _bridge_sync();
    if (on && !_session.strokes().empty())
        emit message(T("Tryb Canny: mostki są wyłączone — wrócą po wyłączeniu trybu krawędzi."), 6000);
}

void CorrectionsController::_bridge_propose()
{
    action_crumb("_bridge_propose", [&] { return QStringLiteral("Mostki: zaproponuj"); });
    // Nothing is proposed without a picture or in edge mode.
    if (_session.empty() || _parts.settings_panel->params().canny) return;
    RunChoices choices;
    choices.mm_width = _parts.top_bar->mm_width();
    _bridge_params(choices);
    const RunParams params = _session.run_params(_parts.settings_panel->params(), choices);
    // The material, minimum area and widths are remembered so that counting the islands after
    // acceptance and turning proposals into strokes use the same values as the proposal itself,
    // even if the bar changes in between.
    _proposal_material_white = params.material_white;
    _proposal_min_area = params.min_area;
    _proposal_mm = _parts.bridge_bar->width_mm();
    // At least 1 px: 0.2 mm at 3 px/mm gives 0.6, which becomes 1 px.
    _proposal_px = std::max(1.0, _proposal_mm * _px_per_mm());
    // On the GUI thread: the mask and the proposals take some 0.2 s for the text page and 0.25 s
    // for the halftone page's largest 400 islands (bench_bridge_proposals).
    struct WaitCursor {
        // The guard object restores the cursor when the block ends, even if the mask or proposal
        // code throws.
        WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
        ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    };
    BridgeProposals proposed;
    {
        const WaitCursor busy;
        _proposal_mask = corrected_mask(_session.working(), params);
        // Only the ISLANDS_MAX_DRAWN largest islands above the minimum area are considered; the
        // counts returned feed the message below.
        proposed = propose_bridges(_proposal_mask, _proposal_material_white, _proposal_px, {ISLANDS_MAX_DRAWN, _proposal_min_area});
    }
    _proposals = proposed.bridges;
    // With no islands the message says so, and the empty proposal list still passes through
    // _show_proposals to clear the old preview.
    if (proposed.islands == 0) {
        emit message(T("Brak wysp — nie ma czego łączyć."), 4000);
    } else {
        QString text = T("Propozycje mostków: {n} — Enter przyjmuje, klik usuwa jedną, Esc odrzuca.",
                         {{"n", static_cast<long long>(_proposals.size())}});
        // Fewer islands considered than found means only the largest received proposals.
        if (proposed.considered < proposed.islands)
            text += QStringLiteral("  ") + T("Mostki zaproponowano dla {n} największych z {m} wysp.",
                                             {{"n", proposed.considered}, {"m", proposed.islands}});
        if (proposed.untied > 0) text += QStringLiteral("  ") + T("Nie znaleziono mostków dla wysp: {n}", {{"n", proposed.untied}});
        emit message(text, 8000);
    }
    _show_proposals();
}

void CorrectionsController::_show_proposals()
{
    // With no proposals the kept mask is released and the after-acceptance count is zero.
    if (_proposals.empty()) {
        _islands_after = 0;
        _proposal_mask.release();
    } else {
        // What would remain: the proposals painted into the mask they were made for.
        std::vector<MaskEdit> edits;
        // Each proposal is painted as a bridge stroke from its island point to the other point at
        // the proposal width, and the islands are then counted again.
        const std::optional<int> value = stroke_value(StrokeTool::Bridge, _proposal_material_white);
        for (const BridgeProposal& b : _proposals) edits.push_back({value, {b.island, b.other}, _proposal_px});
        _islands_after = find_islands(apply_mask_edits(_proposal_mask, edits), _proposal_material_white, _proposal_min_area).count;
    }
    std::vector<ViewStroke> shown;
    for (const BridgeProposal& b : _proposals) shown.push_back({StrokeTool::Bridge, {b.island, b.other}, _proposal_px});
    _parts.preview->set_proposals(std::move(shown));
    _parts.bridge_bar->show_proposals(static_cast<int>(_proposals.size()));
    _bridge_islands_label();
}

void CorrectionsController::_bridge_accept_proposals()
{
    action_crumb("_bridge_accept_proposals", [&] { return QStringLiteral("Mostki: przyjmij propozycje (%1)").arg(_proposals.size()); });
    if (_proposals.empty()) return;
    // std::exchange empties the list before the strokes are added, so the _show_proposals call
    // that follows clears them from the preview. The strokes keep the millimetre width, so they
    // follow the export width like drawn ones.
    const std::vector<BridgeProposal> taken = std::exchange(_proposals, {});
    for (const BridgeProposal& b : taken) _session.add_stroke(StrokeTool::Bridge, {b.island, b.other}, _proposal_mm);
    _show_proposals();
    // In bridge mode _bridge_changed sets the pending flag and _bridge_apply then requests the
    // single run. Outside the mode _bridge_changed runs at once, and _bridge_apply finds nothing
    // pending.
    _bridge_changed();
    _bridge_apply();
    emit message(T("✔  Przyjęto mostki: {n}", {{"n", static_cast<long long>(taken.size())}}), 3000);
}

// Returns whether anything was dropped; Escape uses this to decide whether to leave the mode.
bool CorrectionsController::_bridge_drop_proposals()
{
    if (_proposals.empty()) return false;
    _proposals.clear();
    _show_proposals();
    return true;
}

void CorrectionsController::_bridge_remove_proposal(int index)
{
    // An index outside the list, such as one from a preview not yet refreshed, is ignored.
    if (index < 0 || index >= static_cast<int>(_proposals.size())) return;
    crumb(QStringLiteral("Mostki: usunięto propozycję"));
    _proposals.erase(_proposals.begin() + index);
    _show_proposals();
}

}  // namespace velmora
