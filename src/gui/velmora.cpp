#include "gui/velmora.h"

#include "common/product.h"
#include "diagnostics/breadcrumbs.h"
#include "gui/window_constants.h"
#include "diagnostics/log.h"
#include "common/language.h"
#include "common/settings_store.h"
#include "gui/corrections_controller.h"
#include "gui/export_controller.h"
#include "gui/job_controller.h"
#include "gui/message_box.h"
#include "gui/picture_controller.h"
#include "gui/site_link.h"
#include "common/texts.h"
#include "gui/preview_widget.h"
#include "gui/cut_path_maker.h"
#include "gui/processing_cycle.h"
#include "gui/spinner_overlay.h"
#include "gui/update_controls.h"
#include "gui/styles.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFont>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace velmora {

namespace {
// The first dropped local file the open dialog would offer, or a job file; an empty text when none.
QString importable_drop(const QMimeData* data)
{
    if (!data || !data->hasUrls()) return {};
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) continue;
        const QString path = url.toLocalFile();
        if (importable_file_name(path) || is_job_file_name(path)) return path;
    }
    return {};
}
}  // namespace

QString window_title()
{
    return QStringLiteral("Velmora v%1 | %2").arg(QString::fromUtf8(APP_VERSION), QString::fromUtf8(config::SITE_NAME));
}

Velmora::Velmora(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(window_title());
    setStyleSheet(style::main_window());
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
    connect(site_link_label, &QLabel::linkActivated, this, [](const QString&) { open_site_url(); });
    statusBar()->addPermanentWidget(site_link_label);

    _cycle = new ProcessingCycle(this);
    _cut_paths = new CutPathMaker(this);
    settings = open_settings();

    init_ui();
    // No fixed minimum: the layout keeps the window as large as the controls need (never letting
    // them overlap, whatever the fonts), which is within 1280 × 720 because the tab pages scroll
    // and the preset and material lists give up width. A minimum of 1250 × 850 (1368 × 850 with
    // the controls) put the status bar below a 1366 × 768 screen. The window opens at 1250 × 850,
    // or as wide as the controls want to be (the preset list at full width), where the screen has
    // room for it.
    QSize start = QSize(1250, 850).expandedTo(QSize(sizeHint().width(), 0));
    if (const QScreen* s = screen()) start = start.boundedTo(s->availableGeometry().size());
    resize(start.expandedTo(minimumSizeHint()));
    spinner = new SpinnerOverlay(preview);
    setAcceptDrops(true);  // a picture, PDF or DXF dropped anywhere on the window is imported
    _connect_parts();
    _restore_session();

    QTimer::singleShot(UPDATE_DELAY_MS, this, [this] { _updates->_check_updates(false); });
}

Velmora::~Velmora() = default;

bool Velmora::_confirm_close()
{
    // The session keeps the settings, not the picture and its strokes: they would be lost.
    const int n = _session.unexported_strokes();
    if (n == 0) return true;
    QMessageBox ask(QMessageBox::Question, T("Niewyeksportowane poprawki"),
                    T("Zamknąć? Poprawki ({n}) nie zostały wyeksportowane.", {{"n", n}}),
                    QMessageBox::Yes | QMessageBox::Cancel, this);
    ask.setDefaultButton(QMessageBox::Cancel);
    return exec_message_box(ask) == ask.button(QMessageBox::Yes);
}

void Velmora::closeEvent(QCloseEvent* event)
{
    if (!_closing && !_confirm_close()) {
        event->ignore();
        return;
    }
    // Saved first, so that a slow worker cannot cost the session.
    _save_session();
    // A worker that does not stop in time does not keep the window open: it belongs to no
    // window and deletes itself whenever its thread ends.
    _cycle->shut(CLOSE_WAIT_MS);
    _closing = true;
    // A file still being decoded is waited for as long as a run; what it brings is not used.
    _pictures->shut(CLOSE_WAIT_MS);
    // A file being written is given the same time to be finished whole.
    _exports->shut(CLOSE_WAIT_MS);
    QMainWindow::closeEvent(event);
}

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
    if (_pictures->importing() || _exports->exporting() || _cycle->running()) {
        statusBar()->showMessage(T("Import: poczekaj, aż skończy się bieżąca praca, i upuść plik jeszcze raz."), 6000);
        return;
    }
    // After the drop has returned: the program the file came from is not kept waiting by the
    // question about corrections. A job opens as from the job menu.
    if (is_job_file_name(path)) {
        crumb(QStringLiteral("Otwórz zadanie: upuszczony plik"));
        QTimer::singleShot(0, _jobs, [jobs = _jobs, path] { jobs->open_job_file(path); });
        return;
    }
    crumb(QStringLiteral("Import: upuszczony plik"));
    QTimer::singleShot(0, _pictures, [pictures = _pictures, path] { pictures->import_file(path); });
}

}  // namespace velmora
