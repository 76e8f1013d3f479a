// The main window's side of the diagnostics: its state snapshot and its recovery after a failure.
#include "common/texts.h"
#include "gui/velmora.h"
#include "gui/error_dialog.h"
#include "gui/preview_widget.h"
#include "gui/settings_panel.h"
#include "gui/spinner_overlay.h"
#include "gui/top_bar.h"
#include "velmora_build_config.h"
#include "gui/palette.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

namespace velmora {

namespace {
// Gives the shape as rows, columns and channels; for example, a 480-row, 640-column colour picture
// gives "(480, 640, 3)".
QString mat_shape(const cv::Mat& m)
{
    if (m.empty()) return QStringLiteral("(brak obrazu)");
    return QStringLiteral("(%1, %2, %3)").arg(m.rows).arg(m.cols).arg(m.channels());
}
}  // namespace

// Gathers one line each for the picture sizes, the run parameters, the path mode with the preset,
// and the primary screen.
QStringList Velmora::crash_context() const
{
    QStringList lines;
    lines << QStringLiteral("Obraz roboczy: ") + mat_shape(_session.working()) + QStringLiteral("  |  oryginał: ") +
                 mat_shape(_session.full());
    // The zoom factor is given in percent, so 1.5 becomes 150.
    lines << QStringLiteral("Parametry: ") + run_params_text(_collect_params(), preview->zoom() * 100.0);
    // Any mode other than arcs or lines is labelled as centre line.
    lines << QStringLiteral("Tryb ścieżki: ") +
                 (settings_panel->path_mode() == PathMode::Arcs    ? QStringLiteral("łuki")
                  : settings_panel->path_mode() == PathMode::Lines ? QStringLiteral("odcinki")
                                                                   : QStringLiteral("linia środkowa")) +
                 QStringLiteral("  |  preset: ") + top_bar->preset_combo()->currentText();
    // With no primary screen, the screen line is left out.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize size = screen->size();
        lines << QStringLiteral("Ekran: %1×%2 @ %3x")
                     .arg(size.width())
                     .arg(size.height())
                     .arg(screen->devicePixelRatio(), 0, 'f', 2);
    }
    return lines;
}

// Stops the spinner and unlocks the controls, so that a failure during a run does not leave the
// window locked.
void Velmora::recover_after_failure()
{
    spinner->stop();
    _set_controls_enabled(true);
}

}  // namespace velmora
