// The window's import actions: open a file into the full picture, and derive the working picture
// from it (restore, crop, noise removal); hide or show the picture under the contours.
#include "gui/file_dialogs.h"
#include "gui/message_box.h"
#include "common/settings_keys.h"
#include "common/texts.h"
#include "gui/velmora.h"
#include "diagnostics/breadcrumbs.h"
#include "diagnostics/error_report.h"
#include "diagnostics/failure.h"
#include "import/dxf_picture.h"
#include "import/picture_decoder.h"
#include "import/working_picture.h"
#include "gui/preview_widget.h"
#include "gui/processing_cycle.h"
#include "gui/spinner_overlay.h"
#include "gui/top_bar.h"
#include "common/language.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <memory>


#include <cmath>

namespace velmora {

namespace {
// What the open dialog offers by the name's ending; a drop on the window takes the same files.
const char* const IMPORT_EXTENSIONS[] = {"pdf", "dxf", "jpg", "jpeg", "png", "bmp", "tiff", "tif", "webp", "avif"};

// The first dropped local file with one of those endings, or an empty text.
QString importable_drop(const QMimeData* data)
{
    if (!data || !data->hasUrls()) return {};
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) continue;
        const QString path = url.toLocalFile();
        const QString ending = QFileInfo(path).suffix().toLower();
        for (const char* e : IMPORT_EXTENSIONS)
            if (ending == QLatin1String(e)) return path;
    }
    return {};
}
}  // namespace

void Velmora::dragEnterEvent(QDragEnterEvent* event)
{
    if (!importable_drop(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void Velmora::dropEvent(QDropEvent* event)
{
    const QString path = importable_drop(event->mimeData());
    if (path.isEmpty()) return;
    event->acceptProposedAction();
    // The import button is locked while a run, an import or an export is in progress; so is a drop.
    if (_importing || exporting() || _cycle->running()) {
        statusBar()->showMessage(T("Import: poczekaj, aż skończy się bieżąca praca, i upuść plik jeszcze raz."), 6000);
        return;
    }
    crumb(QStringLiteral("Import: upuszczony plik"));
    // After the drop has returned: the program the file came from is not kept waiting by the
    // question about corrections.
    QTimer::singleShot(0, this, [this, path] { import_file(path); });
}

void Velmora::load_asset()
{
    const QString filter = T("Wszystkie obsługiwane") +
                           QStringLiteral(" (*.pdf *.dxf *.jpg *.jpeg *.png *.bmp *.tiff *.tif *.webp *.avif);;PDF (*.pdf);;"
                                          "DXF (*.dxf);;JPEG (*.jpg *.jpeg);;PNG (*.png);;BMP (*.bmp);;TIFF (*.tiff *.tif);;"
                                          "WebP / AVIF (*.webp *.avif);;") +
                           T("Wszystkie pliki") + QStringLiteral(" (*.*)");
    const QString path =
        ask_open_file_name(this, T("Otwórz plik"), read_setting(*settings, SettingKey::LastImportDir).toString(), filter);
    if (path.isEmpty()) return;
    import_file(path);
}

void Velmora::import_file(const QString& path)
{
    if (_importing || exporting()) return;
    if (!_edits.empty()) {
        QMessageBox ask(QMessageBox::Question, T("Nowy import"),
                        T("Wczytanie nowego pliku usunie poprawki (mostki / wycięcia / gumka): {n}.\nKontynuować?",
                          {{"n", static_cast<long long>(_edits.size())}}),
                        QMessageBox::Yes | QMessageBox::No, this);
        if (exec_message_box(ask) != ask.button(QMessageBox::Yes)) return;
    }

    const QFileInfo info(path);
    crumb(info.exists() ? QStringLiteral("Import: ") + info.fileName() + QStringLiteral(" (") +
                              QString::number(std::llround(static_cast<double>(info.size()) / 1024.0)) +
                              QStringLiteral(" KB)")
                        : QStringLiteral("Import pliku"));

    current_view_img.release();
    _cycle->stop(0);  // a run of the picture just let go is of no use; its result is dropped
    // Decoding a large picture takes seconds (a 12 000 × 12 000 PNG: 8 s): it runs on a thread of
    // its own while the busy overlay shows and the controls are locked, as during a run.
    _importing = true;
    spinner->start(T("Wczytywanie pliku..."));
    _set_controls_enabled(false);
    auto decoded = std::make_shared<Decoded>();
    QThread* thread = QThread::create([path, decoded] {
        run_guarded(QStringLiteral("ZEVO-import"), [&] {
            try {
                *decoded = decode_asset(path);
            } catch (const std::bad_alloc&) {
                decoded->error = T("za mało pamięci na ten obraz");
            } catch (const std::exception& e) {
                decoded->error = QString::fromUtf8(e.what());
            }
        });
    });
    thread->setObjectName(QStringLiteral("ZEVO-import"));
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    _import_thread = thread;
    // Queued to the window, and dropped if the window is gone by then.
    connect(thread, &QThread::finished, this,
            [this, decoded, folder = info.absolutePath()] { _import_finished(std::move(*decoded), folder); });
    thread->start();
}

void Velmora::_import_finished(Decoded decoded, const QString& folder)
{
    if (_closing) return;
    _importing = false;
    spinner->stop();
    _set_controls_enabled(true);
    try {
        if (!decoded.ok()) throw Error(decoded.error);
        _import_notice = skipped_notice(decoded.skipped);
        load_picture(std::move(decoded.bgr));
        write_setting(*settings, SettingKey::LastImportDir, folder);
        _import_folder = folder;
    } catch (const std::exception& e) {
        log_exception(QStringLiteral("Import pliku"));
        statusBar()->showMessage(get_strings().value(QStringLiteral("err_load")) + QStringLiteral(": ") +
                                     QString::fromUtf8(e.what()),
                                 7000);
    }
}

void Velmora::load_picture(cv::Mat picture)
{
    full_res_img = std::move(picture);
    _edits.clear();
    ++_edits_version;
    reset_to_full();
}

void Velmora::reset_to_full()
{
    if (full_res_img.empty()) return;
    current_view_img = full_res_img.clone();
    _view_off = QPoint(0, 0);
    preview->cancel_drawing();
    preview->forget_fit();
    _bridge_sync();  // the strokes, kept in full-picture pixels, are shown where they are now
    process_image(false, true);
}

void Velmora::_restore_full_image()
{
    crumb(QStringLiteral("Przywróć cały obraz"));
    if (full_res_img.empty()) {
        statusBar()->showMessage(T("Przywróć cały obraz: najpierw wczytaj grafikę (📂 Importuj)."), 6000);
        return;
    }
    reset_to_full();
    statusBar()->showMessage(T("↩  Przywrócono cały obraz"), 3000);
}

void Velmora::_on_crop(int x1, int y1, int w, int h)
{
    crumb(QStringLiteral("Crop %1×%2").arg(w).arg(h));
    if (current_view_img.empty() || !preview->source_pixmap()) return;
    const QPixmap& bg = *preview->source_pixmap();
    const std::optional<cv::Rect> cut =
        crop_rect(current_view_img.size(), cv::Size(bg.width(), bg.height()), cv::Rect(x1, y1, w, h));
    if (!cut) return;
    current_view_img = current_view_img(*cut).clone();
    _view_off += QPoint(cut->x, cut->y);
    preview->cancel_drawing();
    preview->forget_fit();
    _bridge_sync();
    process_image(false, true);
}

void Velmora::apply_denoise()
{
    crumb(QStringLiteral("Usuń szum"));
    if (current_view_img.empty()) {
        statusBar()->showMessage(T("Usuń szum: najpierw wczytaj grafikę (📂 Importuj)."), 6000);
        return;
    }
    current_view_img = denoised(current_view_img);
    process_image(false, false);
    statusBar()->showMessage(T("✔  Szum usunięty"), 3000);
}

void Velmora::clear_preview()
{
    crumb(QStringLiteral("Ukryj/pokaż tło"));
    _hide_bg = !_hide_bg;
    top_bar->show_background_hidden(_hide_bg);
    if (_hide_bg) {
        // Without a result there is nothing to hide: the welcome text stays.
        if (preview->has_background()) preview->set_source_pixmap(QPixmap());
        statusBar()->showMessage(T("Tło grafiki ukryte — widoczne tylko kontury"), 3000);
    } else {
        process_image(false, false);
    }
}

}  // namespace velmora
