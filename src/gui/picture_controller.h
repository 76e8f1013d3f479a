// The picture side of the window: a file imported into the working session on a thread of its
// own, and the working picture derived from it (restore, crop, noise removal), and the picture
// under the contours hidden or shown. It asks for runs and shows messages through the window.
// `_restore_full_image` and `_on_crop` follow the product's documented names.
#pragma once

#include "common/outcome.h"
#include "import/picture_size.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <opencv2/core.hpp>

#include <functional>
#include <optional>
#include <utility>

class QSettings;
class QThread;
class QWidget;

namespace velmora {

struct Decoded;
struct RasterParams;
struct PictureCut;
class PreviewWidget;
class ProcessingCycle;
class SettingsPanel;
class SpinnerOverlay;
class TopBar;
class WorkingSession;

// The files a user can import, by the name's ending (any case): what the open dialog offers and
// what a drop on the window takes.
bool importable_file_name(const QString& path);
// The open dialog's filter: every importable file, then each kind, then all files.
QString import_filter();
// Where a picture's real size comes from, for the 1:1 tooltip.
QString size_source_text(SizeSource source);
// The 1:1 tooltip's note on a resolution that is often a placeholder (72 or 96 dpi).
QString placeholder_text(int dpi);

class PictureController : public QObject {
    Q_OBJECT
public:
    // The parts it listens to and shows in; all outlive it (children of the window).
    struct Parts {
        QSettings* settings;
        TopBar* top_bar;
        SettingsPanel* settings_panel;
        PreviewWidget* preview;
        SpinnerOverlay* spinner;
        ProcessingCycle* cycle;
        QWidget* window;                 // parent of its dialogs
        std::function<bool()> exporting;  // a file is being written
    };
    PictureController(WorkingSession& session, Parts parts, QObject* parent = nullptr);

    void load_asset();                      // asks for a file and imports it
    void import_file(const QString& path);  // imports a chosen or dropped file
    // The same, then `loaded` once the picture is in (not after a failure or a declined question).
    void import_file(const QString& path, std::function<void()> loaded);
    // The working picture cut from the full one as cut says (a reopened job); false, and nothing
    // changes, when it does not fit the picture.
    bool apply_cut(const PictureCut& cut);
    // A decoded picture becomes the full picture, with the real size its file states.
    void load_picture(cv::Mat picture, std::optional<PictureScale> scale = std::nullopt);
    // Cuts the working picture to its design: the material's box under `settings`, with margin_mm
    // around it. At 1:1 the margin is measured at the file's scale, else so that the width in the
    // box holds the design and both margins. Says why not in a message.
    void crop_to_design(const RasterParams& settings, bool material_white, double margin_mm);
    void apply_denoise();
    void clear_preview();                   // hides or shows the picture under the contours

    bool importing() const { return _importing; }  // a file is being decoded
    bool background_hidden() const { return _hide_bg; }
    QString import_folder() const { return _import_folder; }  // of the file the picture came from
    // The file the picture came from, and the SHA-256 of its bytes when it was read (a job
    // records both); empty for a picture that came from no file.
    QString import_path() const { return _import_path; }
    QByteArray import_sha256() const { return _import_sha256; }
    // What a DXF import left out, once: shown beside the first result.
    QString take_import_notice() { return std::exchange(_import_notice, QString()); }
    // Something more to show there (what a reopened job brought).
    void add_import_notice(const QString& text);

    // Closing: what a file still being decoded brings is not used; it is given wait_ms to end.
    void shut(int wait_ms);

signals:
    void run_requested(bool fit);
    void picture_changed();              // new, cropped or restored: the strokes move with it
    void controls_enabled(bool enabled);  // locked while a file is decoded
    void message(const QString& text, int ms);

private:
    void reset_to_full();
    void _restore_full_image();
    void _on_crop(int x1, int y1, int w, int h);  // a band in the preview's picture pixels
    void _import_finished(Outcome<Decoded> decoded, const QString& path, const QByteArray& sha256,
                          const std::function<void()>& loaded);

    WorkingSession& _session;
    Parts _parts;
    bool _importing = false;
    bool _closing = false;
    bool _hide_bg = false;
    QPointer<QThread> _import_thread;
    QString _import_folder;
    QString _import_path;
    QByteArray _import_sha256;
    QString _import_notice;
};

}  // namespace velmora
