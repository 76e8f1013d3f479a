/*
 * Saves and restores jobs and correction strokes in files, driven by the top bar's four job-menu
 * signals. current_job gathers a job from the session, the picture controller and the settings
 * panels. Opening reads a job file, finds its picture and imports it through the picture
 * controller; _apply_job then applies the rest. Strokes alone go to and come from a JSON file.
 * After each successful save or load the session is told the current strokes version, and both
 * loads end by emitting run_requested; status text leaves through the message signal.
 */
#include "gui/job_controller.h"

#include "common/settings_keys.h"
#include "common/settings_store.h"
#include "common/texts.h"
#include "corrections/edit_strokes_file.h"
#include "diagnostics/breadcrumbs.h"
#include "gui/bridge_bar.h"
#include "gui/corrections_controller.h"
#include "gui/file_dialogs.h"
#include "gui/message_box.h"
#include "gui/picture_controller.h"
#include "gui/preset_controls.h"
#include "gui/settings_panel.h"
#include "gui/top_bar.h"
#include "session/working_session.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>

namespace velmora {

namespace {
const char* const STROKES_SUFFIX = "json";

// Appends the suffix only when the part after the last dot differs from it, ignoring case. For
// json, "a/edits" becomes "a/edits.json", "a/edits.JSON" stays as it is, and "a/edits.txt" becomes
// "a/edits.txt.json".
QString with_suffix(const QString& path, const char* suffix)
{
    return QFileInfo(path).suffix().compare(QLatin1String(suffix), Qt::CaseInsensitive) == 0
               ? path
               : path + u'.' + QLatin1String(suffix);
}

QString file_name(const QString& path)
{
    return QFileInfo(path).fileName();
}
}  // namespace

// The label is translated, and the pattern is built from the job suffix, so the dialogs list only
// files with that ending.
QString job_filter()
{
    return T("Zadania Velmora") + QStringLiteral(" (*.") + QLatin1String(JOB_FILE_SUFFIX) + u')';
}

// The four job-menu signals land on this object's methods; with this as the receiver, Qt drops the
// connections when it is destroyed.
JobController::JobController(WorkingSession& session, const Parts& parts, QObject* parent)
    : QObject(parent), _session(session), _parts(parts)
{
    connect(_parts.top_bar, &TopBar::job_open_clicked, this, &JobController::open_job);
    connect(_parts.top_bar, &TopBar::job_save_clicked, this, &JobController::save_job);
    connect(_parts.top_bar, &TopBar::corrections_load_clicked, this, &JobController::load_corrections);
    connect(_parts.top_bar, &TopBar::corrections_save_clicked, this, &JobController::save_corrections);
}

std::optional<Job> JobController::current_job() const
{
    // There is no job without a session, a decoded full picture and the path it was imported from;
    // save_job reports this as a request to import first.
    if (_session.empty() || _session.full().empty() || _parts.pictures->import_path().isEmpty()) return std::nullopt;
    Job job;
    job.picture = _parts.pictures->import_path();
    job.picture_sha256 = _parts.pictures->import_sha256();
    job.picture_size = _session.full().size();
    job.cut = _session.cut();
    job.params = _parts.settings_panel->params();
    job.width_mm = _parts.top_bar->mm_width();
    job.material_white = _parts.bridge_bar->material_white();
    job.profile = _parts.settings_panel->export_profile();
    job.chord_tol_mm = _parts.settings_panel->chord_tolerance_mm();
    job.kerf_mm = _parts.settings_panel->kerf_mm();
    job.min_feature_mm = _parts.settings_panel->chosen_min_feature_mm();
    job.snap_diameter_mm = _parts.settings_panel->snap_diameter_mm();
    job.max_stroke_mm = _parts.settings_panel->max_stroke_mm();
    job.strokes = _session.strokes();
    return job;
}

void JobController::save_job()
{
    crumb(QStringLiteral("Zapisz zadanie"));
    std::optional<Job> job = current_job();
    if (!job) {
        emit message(T("Zapisz zadanie: najpierw wczytaj grafikę z pliku (📂 Importuj)."), 6000);
        return;
    }
    // A picture whose file could not be read again after decoding gets its hash now.
    if (job->picture_sha256.isEmpty()) {
        const Outcome<QByteArray> hash = file_sha256(job->picture);
        if (!hash) {
            emit message(T("Nie udało się zapisać zadania: {err}", {{"err", file_name(job->picture) + QStringLiteral(": ") + hash.error()}}), 7000);
            return;
        }
        job->picture_sha256 = *hash;
    }
    const QFileInfo picture(job->picture);
    // The dialog proposes a path beside the picture, named after it up to the last dot:
    // /p/logo.v2.png proposes /p/logo.v2 with the job suffix.
    const QString proposed = QDir(picture.absolutePath()).filePath(picture.completeBaseName() + u'.' + QLatin1String(JOB_FILE_SUFFIX));
    const QString chosen = ask_save_file_name(_parts.window, T("Zapisz zadanie"), proposed, job_filter());
    if (chosen.isEmpty()) return;
    // The chosen name may lack the ending; with_suffix adds it so that job_filter lists the file
    // when it is opened later.
    const QString path = with_suffix(chosen, JOB_FILE_SUFFIX);
    if (const Outcome<void> saved = save_job_file(path, *job); !saved) {
        emit message(T("Nie udało się zapisać zadania: {err}", {{"err", saved.error()}}), 7000);
        return;
    }
    // The strokes are kept in the job: closing need not ask about them.
    _session.exported(_session.strokes_version());
    emit message(T("✔  Zapisano zadanie: {path}", {{"path", QDir::toNativeSeparators(path)}}), 3000);
}

void JobController::open_job()
{
    crumb(QStringLiteral("Otwórz zadanie"));
    const QString path = ask_open_file_name(_parts.window, T("Otwórz zadanie"),
                                            read_setting(*_parts.settings, SettingKey::LastImportDir).toString(), job_filter());
    if (path.isEmpty()) return;
    open_job_file(path);
}

void JobController::open_job_file(const QString& path)
{
    // While a picture is still being decoded the job is dropped without a message, so the running
    // import is not overlapped.
    if (_parts.pictures->importing()) return;
    Outcome<Job> read = read_job_file(path);
    if (!read) {
        emit message(T("Nie udało się otworzyć zadania {name}: {err}", {{"name", file_name(path)}, {"err", read.error()}}), 7000);
        return;
    }
    Job job = std::move(read).value();
    // When the picture is not found, the user is asked for it, starting in the job file's folder
    // and using the import filter.
    if (const std::optional<QString> found = located_picture(job)) {
        job.picture = *found;
    } else {
        // Moved or renamed: the user shows where it is; nothing changes when the dialog is cancelled.
        const QString chosen = ask_open_file_name(_parts.window, T("Gdzie jest obraz zadania ({name})?", {{"name", file_name(job.picture)}}),
                                                  QFileInfo(path).absolutePath(), import_filter());
        if (chosen.isEmpty()) {
            emit message(T("Nie otwarto zadania: nie wskazano obrazu {name}.", {{"name", file_name(job.picture)}}), 6000);
            return;
        }
        job.picture = chosen;
    }
    // The picture comes in as an import does (asking first when strokes would be lost); the rest
    // of the job once it is in.
    _parts.pictures->import_file(job.picture, [this, job, path] { _apply_job(job, path); });
}

void JobController::_apply_job(const Job& job, const QString& job_path)
{
    QStringList warnings;
    // This is compared after the import, so import_sha256 is the hash of the file just read; a
    // changed picture only adds a warning, and the job is still applied.
    if (_parts.pictures->import_sha256() != job.picture_sha256)
        warnings << T("obraz zmienił się od zapisania zadania");
    // A crop that does not fit leaves the whole picture and adds a warning; the settings and
    // strokes below are applied either way.
    if (!_parts.pictures->apply_cut(job.cut))
        warnings << T("kadr nie mieści się w obrazie {w} × {h} px, wczytano cały obraz",
                      {{"w", _session.full().cols}, {"h", _session.full().rows}});
    // The parameters and width go in first; then a preset whose values match them is selected, so
    // the preset list agrees with what was loaded.
    _parts.presets->_apply_params(job.params, job.width_mm);
    _parts.presets->_select_preset_if_match(_parts.presets->current_key());
    _parts.bridge_bar->set_material_white(job.material_white);
    _parts.settings_panel->set_export_profile(job.profile, job.chord_tol_mm);
    _parts.settings_panel->set_kerf_mm(job.kerf_mm);
    _parts.settings_panel->set_min_feature_mm(job.min_feature_mm);
    _parts.settings_panel->set_snap_diameter_mm(job.snap_diameter_mm);
    _parts.settings_panel->set_max_stroke_mm(job.max_stroke_mm);
    // The strokes are set before strokes_version is read, so the version handed to the session is
    // the one the loaded strokes carry, and closing counts them as saved.
    _parts.corrections->set_strokes(job.strokes);
    _parts.corrections->show_strokes();
    _session.exported(_session.strokes_version());
    // Beside the first result's count, which would cover a message shown now.
    _parts.pictures->add_import_notice(warnings.isEmpty() ? T("✔  Otwarto zadanie: {name}", {{"name", file_name(job_path)}})
                                                          : T("⚠  Zadanie {name}: {what}",
                                                              {{"name", file_name(job_path)}, {"what", warnings.join(QStringLiteral("; "))}}));
    // This is emitted last, once the picture, crop, settings and strokes are all in place.
    emit run_requested();
}

void JobController::save_corrections()
{
    crumb(QStringLiteral("Zapisz poprawki"));
    // With no strokes, a message is shown instead of writing an empty file.
    if (_session.strokes().empty()) {
        emit message(T("Zapisz poprawki: nie ma jeszcze żadnej poprawki."), 4000);
        return;
    }
    // Named after the picture, whose pixels the points are in: velmora-trace PICTURE --edits FILE.
    const QFileInfo picture(_parts.pictures->import_path());
    // Without an import path, the last import folder and the name poprawki are proposed; otherwise
    // the picture's own folder and name, so /p/logo.png proposes /p/logo-edits.json.
    const QString folder = _parts.pictures->import_path().isEmpty() ? read_setting(*_parts.settings, SettingKey::LastImportDir).toString()
                                                                    : picture.absolutePath();
    const QString base = _parts.pictures->import_path().isEmpty() ? QStringLiteral("poprawki") : picture.completeBaseName() + QStringLiteral("-edits");
    const QString chosen = ask_save_file_name(_parts.window, T("Zapisz poprawki"), QDir(folder).filePath(base + QStringLiteral(".json")),
                                              T("Poprawki") + QStringLiteral(" (*.json)"));
    if (chosen.isEmpty()) return;
    const QString path = with_suffix(chosen, STROKES_SUFFIX);
    if (const Outcome<void> saved = save_edit_strokes_file(path, _session.strokes()); !saved) {
        emit message(T("Nie udało się zapisać poprawek: {err}", {{"err", saved.error()}}), 7000);
        return;
    }
    // The session is told only after the write succeeded; a failed write returns above and leaves
    // the version as it was.
    _session.exported(_session.strokes_version());
    emit message(T("✔  Zapisano poprawki ({n}): {path}", {{"n", static_cast<long long>(_session.strokes().size())},
                                                         {"path", QDir::toNativeSeparators(path)}}),
                 3000);
}

void JobController::load_corrections()
{
    crumb(QStringLiteral("Wczytaj poprawki"));
    // Loading needs a session; the dialog opens in the picture's folder, or in the last import
    // folder when there is no import path.
    if (_session.empty()) {
        emit message(T("Wczytaj poprawki: najpierw wczytaj grafikę (📂 Importuj)."), 6000);
        return;
    }
    const QString folder = _parts.pictures->import_path().isEmpty() ? read_setting(*_parts.settings, SettingKey::LastImportDir).toString()
                                                                    : QFileInfo(_parts.pictures->import_path()).absolutePath();
    const QString path = ask_open_file_name(_parts.window, T("Wczytaj poprawki"), folder,
                                            T("Poprawki") + QStringLiteral(" (*.json);;") + T("Wszystkie pliki") + QStringLiteral(" (*.*)"));
    if (path.isEmpty()) return;
    Outcome<std::vector<EditStroke>> read = read_edit_strokes_file(path);
    if (!read) {
        emit message(T("Nie udało się wczytać poprawek {name}: {err}", {{"name", file_name(path)}, {"err", read.error()}}), 7000);
        return;
    }
    // The file's strokes take the place of those drawn: adding them would double a file loaded twice.
    if (const std::size_t n = _session.strokes().size(); n > 0) {
        // The question is asked only when strokes already exist; answering No returns and discards
        // what was read.
        QMessageBox ask(QMessageBox::Question, T("Wczytaj poprawki"),
                        T("Poprawki z pliku ({m}) zastąpią bieżące ({n}).\nKontynuować?",
                          {{"m", static_cast<long long>(read->size())}, {"n", static_cast<long long>(n)}}),
                        QMessageBox::Yes | QMessageBox::No, _parts.window);
        if (exec_message_box(ask) != ask.button(QMessageBox::Yes)) return;
    }
    // The count is taken before read is moved into the corrections controller, after which its
    // size can no longer be read.
    const long long count = static_cast<long long>(read->size());
    _parts.corrections->set_strokes(std::move(read).value());
    _parts.corrections->show_strokes();
    // As in _apply_job, the session gets the version of the strokes just set, before the run is
    // requested.
    _session.exported(_session.strokes_version());
    emit run_requested();
    emit message(T("✔  Wczytano poprawki: {n}", {{"n", count}}), 3000);
}

}  // namespace velmora
