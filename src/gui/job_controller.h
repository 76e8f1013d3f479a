// Jobs and corrections kept in files: "Zapisz zadanie…" saves the picture's place and hash, the
// crop, the strokes, the settings, the width, the material and the profile as a .velmora job;
// "Otwórz zadanie…" brings all of them back (asking where the picture is when it has moved);
// "Zapisz poprawki…" and "Wczytaj poprawki…" save and load the strokes alone in velmora-trace's
// --edits format. It listens to the top bar's job menu; its messages go to the status bar.
#pragma once

#include "session/job_file.h"

#include <QObject>
#include <QString>

class QSettings;
class QWidget;

namespace velmora {

class BridgeBar;
class CorrectionsController;
class PictureController;
class PresetControls;
class SettingsPanel;
class TopBar;
class WorkingSession;

class JobController : public QObject {
    Q_OBJECT
public:
    // The parts it reads and shows in; all outlive it (children of the window).
    struct Parts {
        QSettings* settings;
        TopBar* top_bar;
        SettingsPanel* settings_panel;
        BridgeBar* bridge_bar;
        PresetControls* presets;
        PictureController* pictures;
        CorrectionsController* corrections;
        QWidget* window;  // parent of its dialogs
    };
    JobController(WorkingSession& session, const Parts& parts, QObject* parent = nullptr);

    void save_job();                         // asks where
    void open_job();                         // asks which
    void open_job_file(const QString& path);  // a job chosen or given
    void save_corrections();
    void load_corrections();

    // The job the window holds now, its picture being the imported file; nothing without one.
    std::optional<Job> current_job() const;

signals:
    void run_requested();
    void message(const QString& text, int ms);

private:
    void _apply_job(const Job& job, const QString& job_path);

    WorkingSession& _session;
    Parts _parts;
};

// The dialogs' filter for job files.
QString job_filter();

}  // namespace velmora
