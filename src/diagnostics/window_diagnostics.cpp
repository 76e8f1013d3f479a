// The main window's side of the diagnostics: its state snapshot, its recovery after a failure, and
// the button that opens the log folder.
#include "app/texts.h"
#include "app/velmora.h"
#include "diagnostics/error_dialog.h"
#include "preview/spinner_overlay.h"
#include "velmora_build_config.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

namespace velmora {

namespace {
// Formats an image's shape as rows, columns and channels; for example, a 1080-row, 1920-column,
// three-channel image gives "(1080, 1920, 3)". An empty matrix gives a fixed placeholder text
// instead.
QString mat_shape(const cv::Mat& m)
{
    if (m.empty()) return QStringLiteral("(brak obrazu)");
    return QStringLiteral("(%1, %2, %3)").arg(m.rows).arg(m.cols).arg(m.channels());
}
}  // namespace

// Collects lines for a crash report: the shapes of the working and full-resolution images, and the
// primary screen's size and pixel ratio.
QStringList Velmora::_crash_context() const
{
    QStringList lines;
    lines << QStringLiteral("Obraz roboczy: ") + mat_shape(current_view_img) + QStringLiteral("  |  oryginał: ") +
                 mat_shape(full_res_img);
    // Qt can report no primary screen, and then the screen line is left out rather than
    // dereferencing null.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize size = screen->size();
        lines << QStringLiteral("Ekran: %1×%2 @ %3x")
                     .arg(size.width())
                     .arg(size.height())
                     .arg(screen->devicePixelRatio(), 0, 'f', 2);
    }
    return lines;
}

// Makes the window usable again after a failed operation: the spinner, if one exists, stops, and
// the controls are enabled again.
void Velmora::_recover_after_failure()
{
    if (spinner) spinner->stop();
    _set_controls_enabled(true);
}

// Builds the button, keeps it in btn_logs and fills the {email} placeholder in its tooltip from
// the build configuration.
QPushButton* Velmora::_build_log_button()
{
    btn_logs = create_btn(T("📄  FOLDER Z LOGAMI BŁĘDÓW"), QStringLiteral("#FDEAE0"));
    btn_logs->setToolTip(T("Otwiera folder z plikami ZEVO_error.log i ZEVO_crash.log.\nPrzy problemach wyślij je na {email}.",
                           {{"email", QString::fromUtf8(config::SUPPORT_EMAIL)}}));
    connect(btn_logs, &QPushButton::clicked, this, [] { open_log_folder(); });
    return btn_logs;
}

}  // namespace velmora
