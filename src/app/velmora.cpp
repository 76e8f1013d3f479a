#include "app/velmora.h"

#include "app/app_constants.h"
#include "app/language.h"
#include "app/settings_store.h"
#include "app/site_link.h"
#include "app/texts.h"
#include "preview/preview_widget.h"
#include "preview/spinner_overlay.h"
#include "update/update_bridge.h"
#include "vectorize/vectorizer_worker.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFont>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace velmora {

QString window_title()
{
    return QStringLiteral("Velmora v%1 | %2").arg(QString::fromUtf8(APP_VERSION), QString::fromUtf8(config::SITE_NAME));
}

Velmora::Velmora(QWidget* parent) : QMainWindow(parent)
{
    txt = get_strings();
    setWindowTitle(window_title());
    setMinimumSize(1250, 850);
    setStyleSheet(QStringLiteral("QMainWindow { background: #F5F2ED; color: #1A1814; }"));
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

    _update_bridge = new UpdateBridge(this);
    connect(_update_bridge, &UpdateBridge::result, this, &Velmora::_on_update_result);

    _debounce_timer = new QTimer(this);
    _debounce_timer->setSingleShot(true);
    connect(_debounce_timer, &QTimer::timeout, this, &Velmora::_do_process);

    settings = open_settings();

    init_ui();
    // Never narrower than the controls need: with wider fonts than the ones the bar was laid out
    // for, the window grows instead of letting controls overlap.
    setMinimumSize(minimumSize().expandedTo(minimumSizeHint()));
    spinner = new SpinnerOverlay(preview);
    _restore_session();

    QTimer::singleShot(UPDATE_DELAY_MS, this, [this] { _check_updates(false); });
}

Velmora::~Velmora() = default;

bool Velmora::_setting_bool(const QString& key, bool fallback) const
{
    return setting_bool(*settings, key, fallback);
}

void Velmora::closeEvent(QCloseEvent* event)
{
    // Saved first, so that a slow worker cannot cost the session.
    _save_session();
    if (_worker && _worker->isRunning()) {
        _worker->abort();
        _worker->quit();
        if (!_worker->wait(CLOSE_WAIT_MS)) {
            // It does not keep the window open: detach it so that the window's destruction
            // cannot destroy a running thread, and let it delete itself if it ever ends.
            _worker->setParent(nullptr);
            connect(_worker, &QThread::finished, _worker, &QObject::deleteLater);
        }
    }
    QMainWindow::closeEvent(event);
}

// Seams filled by the processing cycle, session and update-check subsystems.
void Velmora::_restore_session() {}
void Velmora::_save_session() {}
void Velmora::_check_updates(bool /*manual*/) {}
void Velmora::_on_update_result(const QVariant& /*info*/, const QString& /*err*/) {}

}  // namespace velmora
