#include "gui/picture_controller.h"

#include "common/language.h"
#include "common/number_text.h"
#include "common/settings_keys.h"
#include "common/texts.h"
#include "diagnostics/breadcrumbs.h"
#include "diagnostics/error_report.h"
#include "diagnostics/failure.h"
#include "diagnostics/log.h"
#include "gui/file_dialogs.h"
#include "gui/message_box.h"
#include "gui/preview_widget.h"
#include "gui/processing_cycle.h"
#include "gui/settings_panel.h"
#include "gui/spinner_overlay.h"
#include "gui/top_bar.h"
#include "import/dxf_picture.h"
#include "import/picture_decoder.h"
#include "session/job_file.h"
#include "session/design_crop.h"
#include "session/working_session.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QPixmap>
#include <QSettings>
#include <QSize>
#include <QStringList>
#include <QThread>

#include <cmath>
#include <exception>
#include <memory>

namespace velmora {

namespace {
// The files a user can import, by kind, in the open dialog's order.
struct ImportKind {
    const char* name;        // in the open dialog's filter
    const char* extensions;  // lower case, without the dot, separated by spaces
};
constexpr ImportKind IMPORT_KINDS[] = {
    {"PDF", "pdf"},
    {"DXF", "dxf"},
    {"JPEG", "jpg jpeg"},
    {"PNG", "png"},
    {"BMP", "bmp"},
    {"TIFF", "tiff tif"},
    {"WebP / AVIF", "webp avif"},
};

// "*.jpg *.jpeg" for "jpg jpeg".
QString name_patterns(const char* extensions)
{
    QStringList patterns;
    for (const QString& e : QString::fromLatin1(extensions).split(QLatin1Char(' ')))
        patterns << QStringLiteral("*.") + e;
    return patterns.join(QLatin1Char(' '));
}
}  // namespace

bool importable_file_name(const QString& path)
{
    const QString ending = QFileInfo(path).suffix().toLower();
    for (const ImportKind& kind : IMPORT_KINDS)
        if (QString::fromLatin1(kind.extensions).split(QLatin1Char(' ')).contains(ending)) return true;
    return false;
}

QString import_filter()
{
    QStringList all;
    QString kinds;
    for (const ImportKind& kind : IMPORT_KINDS) {
        all << name_patterns(kind.extensions);
        kinds += QString::fromLatin1(kind.name) + QStringLiteral(" (") + name_patterns(kind.extensions) +
                 QStringLiteral(");;");
    }
    return T("Wszystkie obsługiwane") + QStringLiteral(" (") + all.join(QLatin1Char(' ')) + QStringLiteral(");;") +
           kinds + T("Wszystkie pliki") + QStringLiteral(" (*.*)");
}

PictureController::PictureController(WorkingSession& session, Parts parts, QObject* parent)
    : QObject(parent), _session(session), _parts(std::move(parts))
{
    connect(_parts.settings_panel, &SettingsPanel::denoise_clicked, this, [this] { apply_denoise(); });
    connect(_parts.settings_panel, &SettingsPanel::restore_clicked, this, [this] { _restore_full_image(); });
    connect(_parts.preview, &PreviewWidget::crop_chosen, this, [this](int x1, int y1, int w, int h) { _on_crop(x1, y1, w, h); });
    // Before anyone else hears of a new, cut or restored picture: at 1:1 its width follows, and
    // the strokes are then shown at that width.
    connect(this, &PictureController::picture_changed, this, [this] {
        const std::optional<PictureScale>& scale = _session.picture_scale();
        const std::optional<int> placeholder = scale ? placeholder_dpi(*scale) : std::nullopt;
        _parts.top_bar->set_real_width(_session.real_width_mm(), scale ? size_source_text(scale->source) : QString(),
                                       placeholder ? placeholder_text(*placeholder) : QString());
    });
}

void PictureController::load_asset()
{
    const QString path = ask_open_file_name(_parts.window, T("Otwórz plik"),
                                            read_setting(*_parts.settings, SettingKey::LastImportDir).toString(),
                                            import_filter());
    if (path.isEmpty()) return;
    import_file(path);
}

void PictureController::import_file(const QString& path)
{
    import_file(path, {});
}

void PictureController::import_file(const QString& path, std::function<void()> loaded)
{
    if (_importing || _parts.exporting()) return;
    if (!_session.strokes().empty()) {
        QMessageBox ask(QMessageBox::Question, T("Nowy import"),
                        T("Wczytanie nowego pliku usunie poprawki (mostki / wycięcia / gumka): {n}.\nKontynuować?",
                          {{"n", static_cast<long long>(_session.strokes().size())}}),
                        QMessageBox::Yes | QMessageBox::No, _parts.window);
        if (exec_message_box(ask) != ask.button(QMessageBox::Yes)) return;
    }

    const QFileInfo info(path);
    crumb(info.exists() ? QStringLiteral("Import: ") + info.fileName() + QStringLiteral(" (") +
                              QString::number(std::llround(static_cast<double>(info.size()) / 1024.0)) +
                              QStringLiteral(" KB)")
                        : QStringLiteral("Import pliku"));

    _session.release_working();
    _parts.cycle->stop(0);  // a run of the picture just let go is of no use; its result is dropped
    // Decoding a large picture takes seconds (a 12 000 × 12 000 PNG: 8 s): it runs on a thread of
    // its own while the busy overlay shows and the controls are locked, as during a run.
    _importing = true;
    _parts.spinner->start(T("Wczytywanie pliku..."));
    emit controls_enabled(false);
    // A reader's own exception becomes a failure with its message (running out of memory, with
    // ours); the empty failure it starts as stands only when something else was thrown, which
    // run_guarded reports as the thread's failure.
    auto decoded = std::make_shared<Outcome<Decoded>>(Failure{});
    auto sha256 = std::make_shared<QByteArray>();
    QThread* thread = QThread::create([path, decoded, sha256] {
        run_guarded(QStringLiteral("ZEVO-import"), [&] {
            try {
                *decoded = decode_asset(path);
                // What a job saved from this picture records, to notice a changed file on reopening.
                // SHA-256 reads about 150 MB/s here: 0.7 s for a 100 MB file, whose decoding takes
                // several seconds; nothing measurable for the bench pages (27 KB, 100 KB).
                if (*decoded) {
                    if (const Outcome<QByteArray> hash = file_sha256(path)) *sha256 = *hash;
                }
            } catch (const std::bad_alloc&) {
                *decoded = Failure{T("za mało pamięci na ten obraz")};
            } catch (const std::exception& e) {
                *decoded = Failure{QString::fromUtf8(e.what())};
            }
        });
    });
    thread->setObjectName(QStringLiteral("ZEVO-import"));
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    _import_thread = thread;
    // Queued to the controller, and dropped if the window is gone by then.
    connect(thread, &QThread::finished, this, [this, decoded, sha256, file = info.absoluteFilePath(), loaded = std::move(loaded)] {
        _import_finished(std::move(*decoded), file, *sha256, loaded);
    });
    thread->start();
}

void PictureController::_import_finished(Outcome<Decoded> decoded, const QString& path, const QByteArray& sha256,
                                         const std::function<void()>& loaded)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (_closing) return;
    _importing = false;
    _parts.spinner->stop();
    emit controls_enabled(true);
    // The report and the message name the failure as the decoder gave it.
    const auto failed = [this](std::exception_ptr failure, const QString& why) {
        log_exception(QStringLiteral("Import pliku"), failure);
        emit message(get_strings().value(QStringLiteral("err_load")) + QStringLiteral(": ") + why, 7000);
    };
    if (!decoded) {
        failed(std::make_exception_ptr(Error(decoded.error())), decoded.error());
        return;
    }
    // What nobody expects here (no memory for the working copy) is reported the same way.
    try {
        _import_notice = skipped_notice(decoded->skipped);
        load_picture(std::move(decoded->bgr), decoded->scale);
        write_setting(*_parts.settings, SettingKey::LastImportDir, folder);
        _import_folder = folder;
        _import_path = path;
        _import_sha256 = sha256;
        if (loaded) loaded();
    } catch (const std::exception& e) {
        failed(std::current_exception(), QString::fromUtf8(e.what()));
    }
}

void PictureController::add_import_notice(const QString& text)
{
    _import_notice = _import_notice.isEmpty() ? text : _import_notice + QStringLiteral("  |  ") + text;
}

bool PictureController::apply_cut(const PictureCut& cut)
{
    if (!_session.apply_cut(cut)) return false;
    _parts.preview->cancel_drawing();
    _parts.preview->forget_fit();
    emit picture_changed();
    emit run_requested(true);
    return true;
}

void PictureController::load_picture(cv::Mat picture, std::optional<PictureScale> scale)
{
    _import_path.clear();  // until an import says which file it came from
    _import_sha256.clear();
    _session.load(std::move(picture), scale);
    reset_to_full();
}

void PictureController::reset_to_full()
{
    if (!_session.restore()) return;
    _parts.preview->cancel_drawing();
    _parts.preview->forget_fit();
    emit picture_changed();  // the strokes, kept in full-picture pixels, are shown where they are now
    emit run_requested(true);
}

void PictureController::_restore_full_image()
{
    crumb(QStringLiteral("Przywróć cały obraz"));
    if (_session.full().empty()) {
        emit message(T("Przywróć cały obraz: najpierw wczytaj grafikę (📂 Importuj)."), 6000);
        return;
    }
    reset_to_full();
    emit message(T("↩  Przywrócono cały obraz"), 3000);
}

void PictureController::_on_crop(int x1, int y1, int w, int h)
{
    crumb(QStringLiteral("Crop %1×%2").arg(w).arg(h));
    if (_session.empty() || !_parts.preview->source_pixmap()) return;
    const QPixmap& bg = *_parts.preview->source_pixmap();
    if (!_session.crop(cv::Size(bg.width(), bg.height()), cv::Rect(x1, y1, w, h))) return;
    _parts.preview->cancel_drawing();
    _parts.preview->forget_fit();
    emit picture_changed();
    emit run_requested(true);
}

void PictureController::crop_to_design(const RasterParams& settings, bool material_white, double margin_mm)
{
    crumb(QStringLiteral("Przytnij do motywu"));
    if (_session.empty()) {
        emit message(T("Przytnij do motywu: najpierw wczytaj grafikę (📂 Importuj)."), 6000);
        return;
    }
    // At 1:1 the margin is measured at the file's scale; else the width in the box is to hold the
    // design and both margins.
    const std::optional<PictureScale>& scale = _session.picture_scale();
    const double px_per_mm = _parts.top_bar->real_size() && scale ? scale->px_per_mm : 0.0;
    // What the strokes erased is not cut, so it does not hold the box open.
    const Outcome<DesignCrop> crop = design_crop(_session.working(), settings, material_white, margin_mm, px_per_mm,
                                                 _parts.top_bar->mm_width(), {_session.strokes(), _session.offset()});
    if (!crop) {
        emit message(T("Przytnij do motywu: {why}", {{"why", crop.error()}}), 6000);
        return;
    }
    if (!_session.crop_to(crop->part)) return;
    // An edge of the picture cut a margin short: the width follows the part so that the design
    // keeps the width asked.
    const bool narrowed = crop->mm_width > 0 && std::abs(crop->mm_width - _parts.top_bar->mm_width()) > 1e-9;
    if (narrowed) _parts.top_bar->set_mm_width(crop->mm_width);
    _parts.preview->cancel_drawing();
    _parts.preview->forget_fit();
    emit picture_changed();
    emit run_requested(true);
    if (narrowed)
        emit message(T("✂  Przycięto do motywu: {w} × {h} px; brzeg obrazu skrócił margines, szerokość to teraz {mm} mm",
                       {{"w", crop->part.width}, {"h", crop->part.height}, {"mm", fixed_qtext(crop->mm_width, 2)}}),
                     6000);
    else
        emit message(T("✂  Przycięto do motywu: {w} × {h} px", {{"w", crop->part.width}, {"h", crop->part.height}}), 3000);
}

QString placeholder_text(int dpi)
{
    return T("Uwaga: {dpi} dpi to często wartość domyślna aparatu, telefonu lub programu, a nie prawdziwa "
             "rozdzielczość — sprawdź wymiar.",
             {{"dpi", dpi}});
}

QString size_source_text(SizeSource source)
{
    switch (source) {
    case SizeSource::Pdf: return T("rozmiar strony PDF");
    case SizeSource::Dxf: return T("jednostki rysunku DXF");
    default: return T("rozdzielczość obrazu");
    }
}

void PictureController::apply_denoise()
{
    crumb(QStringLiteral("Usuń szum"));
    if (!_session.denoise()) {
        emit message(T("Usuń szum: najpierw wczytaj grafikę (📂 Importuj)."), 6000);
        return;
    }
    emit run_requested(false);
    emit message(T("✔  Szum usunięty"), 3000);
}

void PictureController::clear_preview()
{
    crumb(QStringLiteral("Ukryj/pokaż tło"));
    _hide_bg = !_hide_bg;
    _parts.top_bar->show_background_hidden(_hide_bg);
    if (_hide_bg) {
        // Without a result there is nothing to hide: the welcome text stays.
        if (_parts.preview->has_background()) _parts.preview->set_source_pixmap(QPixmap());
        emit message(T("Tło grafiki ukryte — widoczne tylko kontury"), 3000);
    } else {
        emit run_requested(false);
    }
}

void PictureController::shut(int wait_ms)
{
    _closing = true;
    if (_import_thread && !_import_thread->wait(wait_ms)) log_line(QStringLiteral("Import pliku: przerwany przy zamykaniu"));
}

}  // namespace velmora
