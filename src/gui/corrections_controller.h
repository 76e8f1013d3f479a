// The corrections controller: bridge mode, the strokes the user draws on the preview (kept in the
// working session), when they are recalculated, proposed bridges until they are accepted or
// dropped, and the island read-out of the status bar. It
// listens to the top bar's bridge switch, the bridge bar, the preview and the processing cycle's
// results, and asks for runs; its messages go to the window's status bar.
// The names beginning with `_bridge_` follow the product's documented names.
#pragma once

#include "corrections/bridge_proposals.h"
#include "corrections/islands.h"
#include "corrections/mask_edit.h"
#include "session/working_session.h"

#include <QObject>
#include <QPointF>
#include <QString>

#include <opencv2/core.hpp>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QWidget;

namespace velmora {

class BridgeBar;
class PreviewWidget;
class ProcessingCycle;
class SettingsPanel;
class TopBar;

class CorrectionsController : public QObject {
    Q_OBJECT
public:
    // The parts it listens to and shows in; all outlive it (children of the window).
    struct Parts {
        TopBar* top_bar;
        SettingsPanel* settings_panel;
        BridgeBar* bridge_bar;
        PreviewWidget* preview;
        ProcessingCycle* cycle;
        QLabel* islands_label;  // the status bar's island read-out
        QWidget* window;        // parent of its question
    };
    CorrectionsController(WorkingSession& session, const Parts& parts, QObject* parent = nullptr);

    // Strokes drawn since the last run, waiting for a recalculation (bridge mode).
    bool pending() const { return _bridge_pending; }
    // Islands and separate parts found by the last run.
    int islands_count() const { return _islands_count; }
    int parts_count() const { return _parts_count; }
    // Proposed bridges waiting for an answer (working-picture pixels), and the islands that would
    // remain after accepting them.
    const std::vector<BridgeProposal>& proposals() const { return _proposals; }
    int islands_after_proposals() const { return _islands_after; }

    // Shows the strokes where they are now, after the working picture changed (new, cropped,
    // restored), with the bridge bar's state and the island read-out.
    void show_strokes() { _bridge_sync(); }
    // Replaces the strokes whole (tests, benchmarks); they are shown and run at the next change.
    void set_strokes(std::vector<EditStroke> strokes);
    // A run is starting: it takes the strokes in.
    void run_starting();
    // The corrections' part of a run's choices: the material and whether islands are looked for.
    void _bridge_params(RunChoices& choices) const;
    // Calls action after the next result when corrections are pending (and asks for that run);
    // true then, false when the action may go ahead now.
    bool _bridge_flush(const std::function<void()>& action);

signals:
    void run_requested();                     // the debounced request, without fitting
    void message(const QString& text, int ms);  // for the status bar

private:
    double _px_per_mm() const;
    std::vector<ViewStroke> _bridge_view_strokes() const;
    StrokeTool _bridge_tool() const;
    void _bridge_sync();
    void _bridge_toggle(bool on);
    void _bridge_escape();
    void _bridge_add_stroke(const std::vector<QPointF>& pts);
    void _bridge_changed();
    void _bridge_apply();
    void _bridge_islands_label();
    void _bridge_undo();
    void _bridge_clear();
    void _bridge_draw_mode_changed(bool freehand);
    void _bridge_width_changed(double mm);
    void _bridge_material_changed(int index);
    void _bridge_islands_toggled(bool on);
    void _bridge_scale_changed();
    void _bridge_show_islands(const std::optional<IslandReport>& islands);
    void _canny_toggled(bool on);
    void _run_failed();
    void _bridge_propose();
    void _bridge_accept_proposals();
    bool _bridge_drop_proposals();
    void _bridge_remove_proposal(int index);
    void _show_proposals();

    WorkingSession& _session;
    Parts _parts;
    bool _bridge_pending = false;
    int _islands_count = 0;
    int _parts_count = 0;

    // The proposals and what they were made from: the corrected mask (to count what a removal
    // leaves), the material, the size threshold and the width.
    std::vector<BridgeProposal> _proposals;
    cv::Mat _proposal_mask;
    bool _proposal_material_white = false;
    int _proposal_min_area = 0;
    double _proposal_px = 1.0;
    double _proposal_mm = BRIDGE_DEFAULT_MM;
    int _islands_after = 0;
};

}  // namespace velmora
