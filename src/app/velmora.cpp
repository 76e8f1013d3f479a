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

#include <QCloseEvent>
#include <QComboBox>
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
    setStyleSheet(QStringLiteral("QMainWindow { background: #F5F2ED; color: #1A1814; }"
                                 "QWidget { font-family: 'Segoe UI', Arial; }"));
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
    spinner = new SpinnerOverlay(preview);
    _restore_session();

    QTimer::singleShot(UPDATE_DELAY_MS, this, [this] { _check_updates(false); });
}

Velmora::~Velmora() = default;

bool Velmora::_setting_bool(const QString& key, bool fallback) const
{
    return setting_bool(*settings, key, fallback);
}

void Velmora::init_ui()
{
    // Interim layout until the full frame (top bar, settings tabs) is built: the action buttons
    // and the language section on the left, the preview on the right.
    auto* central = new QWidget(this);
    auto* row = new QHBoxLayout(central);
    auto* left = new QWidget(central);
    left->setFixedWidth(292);
    auto* left_layout = new QVBoxLayout(left);

    const auto button = [&](const QString& caption, const QString& tip, void (Velmora::*action)()) {
        auto* b = new QPushButton(caption, left);
        b->setToolTip(tip);
        connect(b, &QPushButton::clicked, this, [this, action] { (this->*action)(); });
        left_layout->addWidget(b);
        return b;
    };
    btn_load = button(T("📂  Importuj"), T("Otwórz plik: PDF, DXF, JPG, PNG, BMP, TIFF, WebP, AVIF"), &Velmora::load_asset);
    btn_clear = button(T("🗑  Ukryj tło"), T("Ukryj/pokaż grafikę pod konturami"), &Velmora::clear_preview);
    btn_denoise = button(txt.value(QStringLiteral("denoise")),
                         T("Jednorazowy filtr medianowy — usuwa plamki i artefakty JPEG.\nMożna klikać wielokrotnie."),
                         &Velmora::apply_denoise);
    btn_full_img = button(txt.value(QStringLiteral("reset")),
                          T("Przywraca cały wczytany obraz — cofa kadrowanie i „Usuń szum”.\nUstawienia suwaków i "
                            "szerokość bez zmian."),
                          &Velmora::_restore_full_image);
    left_layout->addWidget(_build_lang_section());
    left_layout->addWidget(_build_log_button());
    left_layout->addStretch(1);

    preview = new PreviewWidget(central);
    preview->setText(txt.value(QStringLiteral("welcome")));
    preview->set_crop_callback([this](int x1, int y1, int w, int h) { _on_crop(x1, y1, w, h); });
    row->addWidget(left);
    row->addWidget(preview, 1);
    setCentralWidget(central);

    lbl_dims = new QLabel(statusBar());
    statusBar()->addPermanentWidget(lbl_dims);
    // The site link stays at the far right.
    statusBar()->removeWidget(site_link_label);
    statusBar()->addPermanentWidget(site_link_label);
    site_link_label->show();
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
