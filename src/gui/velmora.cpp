#include "gui/velmora.h"

#include "common/product.h"
#include "gui/window_constants.h"
#include "diagnostics/log.h"
#include "common/language.h"
#include "common/settings_store.h"
#include "gui/site_link.h"
#include "common/texts.h"
#include "gui/preview_widget.h"
#include "gui/processing_cycle.h"
#include "gui/spinner_overlay.h"
#include "gui/update_controls.h"
#include "gui/palette.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFont>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace velmora {

QString window_title()
{
    return QStringLiteral("Velmora v%1 | %2").arg(QString::fromUtf8(APP_VERSION), QString::fromUtf8(config::SITE_NAME));
}

Velmora::Velmora(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(window_title());
    setMinimumSize(1250, 850);
    setStyleSheet(QStringLiteral("QMainWindow { background: " PAL_PAPER "; color: " PAL_INK "; }"));
    // Segoe UI where it exists (Windows), Arial or its metric twin elsewhere: the top bar is laid
    // out for their widths.
    // (Font matching substitutes a missing family instead of trying the next, so ask first.)
    // Set for the whole application, because style-sheet fonts start from the application font.
    QFont font = QApplication::font();
    font.setFamily(QFontDatabase::hasFamily(QStringLiteral("Segoe UI")) ? QStringLiteral("Segoe UI")
                                                                        : QStringLiteral("Arial"));
    QApplication::setFont(font);
    setStatusBar(new QStatusBar(this));

    site_link_label = make_site_link_label(this);
    connect(site_link_label, &QLabel::linkActivated, this, [this](const QString&) { _open_site(); });
    statusBar()->addPermanentWidget(site_link_label);

    // Session fields keep their in-class initial values (see velmora.h), in the declared order.

    _cycle = new ProcessingCycle(this);
    settings = open_settings();

    init_ui();
    // Never narrower than the controls need: with wider fonts than the ones the bar was laid out
    // for, the window grows instead of letting controls overlap.
    setMinimumSize(minimumSize().expandedTo(minimumSizeHint()));
    spinner = new SpinnerOverlay(preview);
    _connect_parts();
    _restore_session();

    QTimer::singleShot(UPDATE_DELAY_MS, this, [this] { _check_updates(false); });
}

Velmora::~Velmora() = default;

void Velmora::closeEvent(QCloseEvent* event)
{
    // Saved first, so that a slow worker cannot cost the session.
    _save_session();
    // A worker that does not stop in time does not keep the window open: it belongs to no
    // window and deletes itself whenever its thread ends.
    _cycle->shut(CLOSE_WAIT_MS);
    _closing = true;
    // A file still being decoded is waited for as long as a run; what it brings is not used.
    if (_import_thread && !_import_thread->wait(CLOSE_WAIT_MS)) log_line(QStringLiteral("Import pliku: przerwany przy zamykaniu"));
    QMainWindow::closeEvent(event);
}

void Velmora::_check_updates(bool manual)
{
    _updates->_check_updates(manual);
}

}  // namespace velmora
