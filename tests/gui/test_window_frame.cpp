// The window frame and settings tabs: layout, slider run requests, the exclusive threshold modes,
// the path mode, wheel handling, the dimension read-out and the combo arrow image.
#include "gui/message_box.h"
#include "build_identity.h"
#include "common/product.h"
#include "common/settings_store.h"
#include "gui/styles.h"
#include "gui/update_controls.h"
#include "https_test_server.h"
#include "gui/bridge_bar.h"
#include "gui/velmora.h"
#include "diagnostics/breadcrumbs.h"
#include "gui/preview_widget.h"
#include "test_main.h"
#include "window_parts.h"
#include "common/language.h"
#include "gui/settings_panel.h"
#include "vectorize/vectorizer_worker.h"
#include "gui/status_message.h"
#include "pdf_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStatusBar>
#include <QTabWidget>
#include <QScopeGuard>
#include <QtTest>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <unistd.h>

using namespace velmora;

namespace {
// Reads the panel through test::part by its object name; the tests use it to compare the run
// parameters the panel hands out with what the controls show.
SettingsPanel* panel(const Velmora& w)
{
    return test::part<SettingsPanel>(w, "leftpanel");
}

// The picture is the working picture and its first run is over.
void loaded(Velmora& w, const cv::Mat& picture)
{
    // The 15 s wait lets the run that the load requests finish, so a test that counts requests or
    // breadcrumbs afterwards counts only what it does itself.
    w.pictures().load_picture(picture);
    QTRY_VERIFY_WITH_TIMEOUT(test::idle(w), 15000);
}
}  // namespace

namespace {
// One vertical notch is 120 (eighths of a degree) pointed at the widget's centre with no buttons
// or modifiers; sendEvent delivers it at once, so the widget's reaction can be checked right after
// the call returns.
void wheel_on(QWidget* w, int delta = 120)
{
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                  false);
    QApplication::sendEvent(w, &e);
}

// Counts breadcrumbs whose text, after its first ten characters, begins with the run prefix; each
// match adds the bool as 1.
int runs_started()
{
    int n = 0;
    for (const QString& c : breadcrumbs()) n += c.mid(10).startsWith(QStringLiteral("Wektoryzacja:"));
    return n;
}
}  // namespace

class TestWindowFrame : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs init before every test function, so each test starts from cleared settings,
    // which a first start would see (the Contour tab, arcs mode, update/auto on), with a hook that
    // returns no button for any message box the window raises.
    void init()
    {
        open_settings()->clear();
        set_message_box_hook([](QMessageBox&) { return static_cast<QAbstractButton*>(nullptr); });
    }

    // The window's check button asks its update controls for a check, and they announce a newer
    // version in its status bar. The controls alone: test_update_controls.
    void the_update_controls_use_the_window()
    {
        // The local HTTPS server answers every request with a JSON version newer than the build's,
        // and its own certificate is passed as extra_ca so the fetch accepts it.
        test::HttpsTestServer server;
        server.answer("{\"version\": \"" + test::newer_version().toUtf8() + "\"}");
        Velmora w;
        w.show();
        UpdateFetchSettings fetch;
        fetch.source.url = server.url(QStringLiteral("/api/version.json"));
        fetch.extra_ca = {server.certificate()};
        w.updates().set_fetch_settings(fetch);
        // The click starts the check at once: busy() is already true and the button is disabled
        // before any event is processed.
        auto* check_button = test::part<QPushButton>(w, "btn_check_update");
        check_button->click();
        QVERIFY(w.updates().busy());
        QVERIFY(!check_button->isEnabled());
        // Once the answer is in, the button is enabled again, the server counts exactly one
        // connection, and the update button appears with the new version in its text.
        QTRY_VERIFY_WITH_TIMEOUT(!w.updates().busy(), 15000);
        QVERIFY(check_button->isEnabled());
        QCOMPARE(server.connections(), 1);
        QVERIFY(test::part<QPushButton>(w, "btn_update")->isVisible());
        QCOMPARE(test::part<QPushButton>(w, "btn_update")->text(), QStringLiteral("⬆  Nowa wersja ") + test::newer_version());
    }

    void frame_layout()
    {
        Velmora w;
        // A fixed 1250 × 850 window, exposed before measuring, so the bar height and panel width
        // are read after layout.
        w.resize(1250, 850);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* bar = w.findChild<QWidget*>(QStringLiteral("topbar"));
        QVERIFY(bar);
        QCOMPARE(bar->height(), 60);
        auto* left = w.findChild<QWidget*>(QStringLiteral("leftpanel"));
        QVERIFY(left);
        QCOMPARE(left->width(), 292);
        // Three tabs in this order; an index restored from ui/tab is limited to 0–2.
        QCOMPARE(test::part<QTabWidget>(w, "tabs")->count(), 3);
        QCOMPARE(test::part<QTabWidget>(w, "tabs")->tabText(0), QStringLiteral("Obraz"));
        QCOMPARE(test::part<QTabWidget>(w, "tabs")->tabText(1), QStringLiteral("Kontur"));
        QCOMPARE(test::part<QTabWidget>(w, "tabs")->tabText(2), QStringLiteral("Wyjście"));
        QCOMPARE(test::part<QTabWidget>(w, "tabs")->currentIndex(), 1);  // Contour on a first start
        QVERIFY(test::part<QWidget>(w, "bridgebar")->isHidden());
        QVERIFY(test::part<QLabel>(w, "lbl_islands")->isHidden());
        QVERIFY(test::part<QPushButton>(w, "btn_update")->isHidden());
        QCOMPARE(test::part<QLabel>(w, "lbl_mode")->text(), QStringLiteral("Tryb: Łuki"));
        // Status-bar labels left to right, the site link last.
        QVERIFY(test::part<QLabel>(w, "lbl_dims")->x() < test::part<QLabel>(w, "lbl_mode")->x());
        QVERIFY(test::part<QLabel>(w, "lbl_mode")->x() < test::part<QLabel>(w, "site_link_label")->x());
        // The version label is the letter V followed by APP_VERSION, and the check button's
        // tooltip names the same version.
        QCOMPARE(test::part<QLabel>(w, "lbl_version")->text(), u'V' + QString::fromUtf8(APP_VERSION));
        // The width box takes 0.1 to 99999 mm and starts at 500 mm.
        QCOMPARE(test::part<QDoubleSpinBox>(w, "spin_val")->minimum(), 0.1);
        QCOMPARE(test::part<QDoubleSpinBox>(w, "spin_val")->maximum(), 99999.0);
        QCOMPARE(test::part<QDoubleSpinBox>(w, "spin_val")->value(), 500.0);
        QVERIFY(test::part<QPushButton>(w, "btn_check_update")->toolTip().contains(QString::fromUtf8(APP_VERSION)));
        // Controls never overlap, whatever the fonts: the bar's controls sit side by side.
        QVERIFY(test::part<QPushButton>(w, "btn_preset_save")->x() >= test::part<QComboBox>(w, "combo_preset")->x() + test::part<QComboBox>(w, "combo_preset")->width());
    }

    // Four rows: each language alone, and each with the bridge bar shown, which adds its controls
    // to the top of the window.
    void fits_a_small_screen_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<bool>("bridge_mode");
        QTest::newRow("pl") << QStringLiteral("pl") << false;
        QTest::newRow("en") << QStringLiteral("en") << false;
        QTest::newRow("pl, bridge bar") << QStringLiteral("pl") << true;
        QTest::newRow("en, bridge bar") << QStringLiteral("en") << true;
    }
    void fits_a_small_screen()
    {
        // 1366 × 768 (or 1920 × 1080 at 150 %) less the taskbar and the title: the window must be
        // usable at 1280 × 720, every control of the bars on screen and the status bar with it.
        QFETCH(QString, lang);
        QFETCH(bool, bridge_mode);
        // The guard sets Polish back when the function returns, also when a QVERIFY returns early,
        // so later tests see the default language.
        set_ui_lang(lang);
        const auto polish_again = qScopeGuard([] { set_ui_lang(QStringLiteral("pl")); });
        Velmora w;
        w.show();
        if (bridge_mode) {
            // Bridge mode is switched on over a loaded blank picture; the test then checks that
            // the bar is visible.
            loaded(w, cv::Mat(300, 400, CV_8UC3, cv::Scalar(255, 255, 255)));
            test::part<QPushButton>(w, "btn_bridge")->setChecked(true);
            QVERIFY(test::part<QWidget>(w, "bridgebar")->isVisible());
        }
        // On failure the message prints the minimum size it found, as in "1300 × 720".
        QVERIFY2(w.minimumSize().width() <= 1280 && w.minimumSize().height() <= 720,
                 qPrintable(QStringLiteral("%1 × %2").arg(w.minimumSize().width()).arg(w.minimumSize().height())));
        w.resize(1280, 720);
        // QTRY_COMPARE waits because the window system may apply the resize only after some
        // events.
        QTRY_COMPARE(w.size(), QSize(1280, 720));
        QApplication::processEvents();
        const QRect window = w.rect();
        QVERIFY(w.statusBar()->isVisible());
        QVERIFY(window.contains(w.statusBar()->geometry()));
        // Every visible control of the top bar, the bridge bar and the status bar lies inside the
        // window, none under another.
        QList<QWidget*> controls;
        // Only visible buttons, combos and spin boxes are kept, so in the rows without bridge mode
        // the hidden bridge bar adds nothing; the three status-bar labels are added by name.
        for (const char* bar : {"topbar", "bridgebar"})
            for (QWidget* c : test::part<QWidget>(w, bar)->findChildren<QWidget*>())
                if (c->isVisible() && (qobject_cast<QAbstractButton*>(c) || qobject_cast<QComboBox*>(c) ||
                                       qobject_cast<QAbstractSpinBox*>(c)))
                    controls << c;
        for (const char* name : {"lbl_dims", "lbl_mode", "site_link_label"}) controls << test::part<QWidget>(w, name);
        // Each control's rectangle in window coordinates must lie inside the window and be at
        // least as wide as its minimum size hint. It must also not cross any other control with
        // the same parent; controls in different parents are not compared with each other.
        for (QWidget* c : controls) {
            const QRect r(c->mapTo(&w, QPoint(0, 0)), c->size());
            QVERIFY2(window.contains(r), qPrintable(c->objectName()));
            QVERIFY2(c->width() >= c->minimumSizeHint().width(), qPrintable(c->objectName()));
            for (QWidget* d : controls)
                if (d != c && d->parentWidget() == c->parentWidget())
                    QVERIFY2(!r.intersects(QRect(d->mapTo(&w, QPoint(0, 0)), d->size())),
                             qPrintable(c->objectName() + QStringLiteral(" / ") + d->objectName()));
        }
        // Only the bridge rows reach this: at 1280 px the proposal box wraps onto a second row
        // below the tool buttons, and at 1900 px it shares their row to the right of chk_islands.
        if (bridge_mode) {
            // The proposal buttons sit in a box of their own: nothing else of the bar lies under
            // them, on one row when the window is wide and on a second one when it is not.
            auto* propose = test::part<QPushButton>(w, "btn_bridge_propose");
            auto* tool = test::part<QPushButton>(w, "btn_tool_bridge");
            const auto rect_of = [&w](QWidget* c) { return QRect(c->mapTo(&w, QPoint(0, 0)), c->size()); };
            // The proposal box must not cross any collected control outside its own parent,
            // whichever row it is on.
            for (QWidget* c : controls)
                if (c->parentWidget() != propose->parentWidget())
                    QVERIFY2(!rect_of(propose).intersects(rect_of(c)), qPrintable(c->objectName()));
            QVERIFY(rect_of(propose).top() > rect_of(tool).bottom());
            w.resize(1900, 720);
            QTRY_COMPARE(w.width(), 1900);
            QApplication::processEvents();
            QCOMPARE(rect_of(propose).center().y(), rect_of(tool).center().y());
            QVERIFY(rect_of(propose).left() > rect_of(test::part<QWidget>(w, "chk_islands")).right());
            // With Accept shown as well, at widths around where one row stops being enough: no
            // button of the bar is ever narrower than its text.
            auto* bar = test::part<BridgeBar>(w, "bridgebar");
            // Both with and without three proposals shown, widths from 1280 to 1900 px are swept
            // past the point where one row stops being enough. At each width no visible bar button
            // may be narrower than its size hint.
            for (const bool proposals : {false, true}) {
                bar->show_proposals(proposals ? 3 : 0);
                for (const int width : {1280, 1340, 1380, 1420, 1460, 1500, 1900}) {
                    w.resize(width, 720);
                    QTRY_COMPARE(w.width(), width);
                    QApplication::processEvents();
                    for (QPushButton* b : bar->findChildren<QPushButton*>())
                        if (b->isVisible())
                            QVERIFY2(b->width() >= b->sizeHint().width(),
                                     qPrintable(QStringLiteral("%1 at %2 px").arg(b->objectName()).arg(width)));
                }
            }
            // The proposals are hidden and the size set back to 1280 × 720 before the tab checks
            // below.
            bar->show_proposals(0);
            w.resize(1280, 720);
        }
        // The settings pages scroll where they are taller than the room left for them.
        auto* tabs = test::part<QTabWidget>(w, "tabs");
        // Every tab page is a QScrollArea; a page taller than the viewport must show its vertical
        // scroll bar, and the reset button must still lie inside the window.
        for (int tab = 0; tab < tabs->count(); ++tab) {
            tabs->setCurrentIndex(tab);
            QApplication::processEvents();
            auto* area = qobject_cast<QScrollArea*>(tabs->currentWidget());
            QVERIFY(area);
            const QWidget* page = area->widget();
            if (page->minimumSizeHint().height() > area->viewport()->height())
                QVERIFY2(area->verticalScrollBar()->isVisible(), qPrintable(tabs->tabText(tab)));
        }
        QVERIFY(window.contains(QRect(test::part<QWidget>(w, "btn_reset_defaults")->mapTo(&w, QPoint(0, 0)),
                                      test::part<QWidget>(w, "btn_reset_defaults")->size())));
    }

    // Rows for buttons pressed with no picture loaded; the log-folder rows differ only in what the
    // search path offers to open the folder.
    void buttons_without_a_picture_say_why_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("opener");  // the exit code of an xdg-open on the search path; -1: none there
        QTest::newRow("remove noise") << "btn_denoise" << "Usuń szum: najpierw wczytaj grafikę (📂 Importuj)." << -1;
        QTest::newRow("restore") << "btn_full_img" << "Przywróć cały obraz: najpierw wczytaj grafikę (📂 Importuj)." << -1;
        const char* log_message = "Nie udało się otworzyć folderu z logami — otwórz go ręcznie: ";
        QTest::newRow("log folder, no opener") << "btn_logs" << log_message << -1;
        // Codes 3 and 4 are returned by a stub script, so the window sees a failing opener instead
        // of a missing one.
        QTest::newRow("log folder, no file manager") << "btn_logs" << log_message << 3;  // xdg-open: no tool found
        QTest::newRow("log folder, the action failed") << "btn_logs" << log_message << 4;
    }
    void buttons_without_a_picture_say_why()
    {
        QFETCH(QString, button);
        QFETCH(QString, message);
        QFETCH(int, opener);
        // Nothing on the search path but, in some rows, an opener that finds no file manager.
        QTemporaryDir empty;
        if (opener >= 0) {
            QFile script(empty.filePath(QStringLiteral("xdg-open")));
            QVERIFY(script.open(QIODevice::WriteOnly));
            // A two-line shell script that exits with the row's code, made executable for its
            // owner only.
            script.write("#!/bin/sh\nexit " + QByteArray::number(opener) + "\n");
            script.close();
            QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        // PATH points at the temporary folder while the window runs, and the guard puts the old
        // value back when the function returns.
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", empty.path().toLocal8Bit());
        const auto restore_path = qScopeGuard([&] { qputenv("PATH", path); });
        Velmora w;
        w.show();
        test::part<QPushButton>(w, button.toLatin1().constData())->click();
        // The message is awaited, since a failed opener may be reported only after it has run. It
        // is matched by its start because the log message ends with the folder path.
        QTRY_VERIFY2(w.statusBar()->currentMessage().startsWith(message), qPrintable(w.statusBar()->currentMessage()));
        // None of these buttons requests a run when there is no picture.
        QCOMPARE(w.cycle().requests(), 0);
    }

    void dropping_a_file_imports_it_data()
    {
        QTest::addColumn<QString>("name");
        // An invalid size skips the size comparison; only the text file's drag is refused, while
        // the DXF drop is accepted and only its size is not checked.
        QTest::addColumn<QSize>("picture");  // empty: the drop is refused
        QTest::newRow("PNG") << "drawing.png" << QSize(160, 120);
        // 200 pt / 72 × 300 dpi = 833.3 px, given as 834; 100 pt gives 416.7, given as 417. The
        // upper-case extension checks that the match ignores case.
        QTest::newRow("PDF") << "page.PDF" << QSize(834, 417);  // 200 × 100 pt at 300 dpi
        QTest::newRow("DXF") << "plan.dxf" << QSize();
        QTest::newRow("text") << "notes.txt" << QSize();
    }
    void dropping_a_file_imports_it()
    {
        QFETCH(QString, name);
        QFETCH(QSize, picture);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A 160 × 120 white PNG with a filled black 80 × 60 rectangle, so the run finds at least
        // one contour.
        if (name.endsWith(QLatin1String(".png"))) {
            cv::Mat img(120, 160, CV_8UC3, cv::Scalar(255, 255, 255));
            cv::rectangle(img, cv::Rect(40, 30, 80, 60), cv::Scalar(0, 0, 0), cv::FILLED);
            std::vector<uchar> png;
            QVERIFY(cv::imencode(".png", img, png));
            f.write(reinterpret_cast<const char*>(png.data()), static_cast<qint64>(png.size()));
        } else if (name.endsWith(QLatin1String(".PDF"))) {
            f.write(test::make_pdf({"0 0 0 rg 50 25 100 50 re f"}));
        } else if (name.endsWith(QLatin1String(".dxf"))) {
            // A minimal DXF entities section holding one circle centred at (50, 50) with radius
            // 25.
            f.write("0\nSECTION\n2\nENTITIES\n0\nCIRCLE\n8\n0\n10\n50\n20\n50\n30\n0\n40\n25\n0\nENDSEC\n0\nEOF\n");
        } else {
            f.write("not a picture");
        }
        f.close();
        Velmora w;
        w.show();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        // Dropped on the preview, as a user would drop it.
        PreviewWidget* target = test::preview_of(w);
        const QPoint at(target->width() / 2, target->height() / 2);
        // The drag enter is sent first, as a real drag would be; its acceptance decides whether
        // the drop is sent at all.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        const bool importable = !name.endsWith(QLatin1String(".txt"));
        QCOMPARE(enter.isAccepted(), importable);
        if (!importable) return;
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        QVERIFY(drop.isAccepted());
        // The import is done once the working picture is filled, the import has ended and the
        // window is idle. All three importable rows must then yield contours.
        QTRY_VERIFY_WITH_TIMEOUT(!w.session().full().empty() && !w.pictures().importing() && test::idle(w), 15000);
        if (picture.isValid()) QCOMPARE(QSize(w.session().full().cols, w.session().full().rows), picture);
        QVERIFY(!w.contours().empty());
        // The folder of the dropped file is stored as last_import_dir in absolute form.
        QCOMPARE(open_settings()->value(QStringLiteral("last_import_dir")).toString(), QDir(dir.path()).absolutePath());
    }

    void status_texts_are_readable_in_full_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::newRow("pl") << QStringLiteral("pl");
        QTest::newRow("en") << QStringLiteral("en");
    }
    void status_texts_are_readable_in_full()
    {
        QFETCH(QString, lang);
        set_ui_lang(lang);
        const auto polish_again = qScopeGuard([] { set_ui_lang(QStringLiteral("pl")); });
        Velmora w;
        w.show();
        w.resize(1280, 720);
        // The window is resized to 1280 × 720 and a blank picture is loaded so the island badge
        // can be shown beside the message.
        loaded(w, cv::Mat(300, 400, CV_8UC3, cv::Scalar(255, 255, 255)));
        // A long confirmation beside the island badge: it stays left of the badge, its verdict at
        // the end is shown, and the tooltip holds it whole.
        auto* badge = test::part<QLabel>(w, "lbl_islands");
        badge->setText(QStringLiteral("⚠  3 wyspy  ·  2 osobne elementy  (przed przeliczeniem)"));
        badge->show();
        // With 160 filler characters in the path, the text cannot fit at 1280 px, so the label
        // must shorten it.
        const QString long_text = QStringLiteral("✔  DXF zapisano: /home/") + QString(160, u'x') +
                                  QStringLiteral("/laser_export.dxf   (12 konturów, łuki: 340, największe odchylenie 0.072 mm — ponad 0.051 mm)");
        w.statusBar()->showMessage(long_text);
        QApplication::processEvents();
        auto* message = test::part<StatusMessage>(w, "lbl_message");
        // The tooltip holds the whole text; the text shown keeps its end (the deviation verdict),
        // fits the label's contents width and stays clear of the badge.
        QCOMPARE(message->toolTip(), long_text);
        QVERIFY(message->isVisible());
        const QRect shown(message->mapTo(&w, QPoint(0, 0)), message->size());
        QVERIFY(!shown.intersects(QRect(badge->mapTo(&w, QPoint(0, 0)), badge->size())));
        QVERIFY(w.rect().contains(shown));
        QVERIFY2(message->shown_text().endsWith(QStringLiteral("ponad 0.051 mm)")), qPrintable(message->shown_text()));
        QVERIFY(message->fontMetrics().horizontalAdvance(message->shown_text()) <= message->contentsRect().width());
        // A short message is shown unchanged, and clearing the status bar empties the label.
        w.statusBar()->showMessage(QStringLiteral("krótko"));
        QCOMPARE(message->shown_text(), QStringLiteral("krótko"));
        w.statusBar()->clearMessage();
        QCOMPARE(message->shown_text(), QString());

        // The help line of draw mode, in every tool and input, is whole and inside the preview.
        test::part<QPushButton>(w, "btn_bridge")->setChecked(true);
        PreviewWidget* preview = test::preview_of(w);
        for (const char* tool : {"btn_tool_bridge", "btn_tool_cut", "btn_tool_erase"}) {
            test::part<QPushButton>(w, tool)->click();
            for (const char* input : {"btn_draw_line", "btn_draw_free"}) {
                test::part<QPushButton>(w, input)->click();
                const QString help = preview->help_line();
                // A help line must contain no ellipsis character (U+2026) and must contain the Esc
                // hint in the current language.
                QVERIFY2(!help.contains(QChar(0x2026)) && help.contains(lang == QLatin1String("pl") ? QStringLiteral("Esc — wyjście")
                                                                                                   : QStringLiteral("Esc — exit")),
                         qPrintable(help));
                // help_lines() holds the same parts as help_line(), with line breaks where the
                // single line uses the dot separator.
                QCOMPARE(QString(preview->help_lines()).replace(u'\n', QStringLiteral("   ·   ")), help);
                QVERIFY(preview->rect().contains(preview->help_box()));
            }
        }
        // At 300 px the help text breaks into at least four lines and its box is no wider than the
        // preview.
        preview->resize(300, preview->height());  // narrow: the line breaks between its parts
        QVERIFY(preview->help_lines().count(u'\n') >= 3);
        QVERIFY(preview->help_box().width() <= 300);
    }

    // A stored index is limited to 0–2, and a value that is no number falls back to the Contour
    // tab.
    void stored_tab_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("index");
        QTest::newRow("7 is limited to Output") << QVariant(7) << 2;
        QTest::newRow("-3 is limited to Image") << QVariant(-3) << 0;
        QTest::newRow("text that is no number") << QVariant(QStringLiteral("abc")) << 1;
        QTest::newRow("0") << QVariant(0) << 0;
    }
    void stored_tab()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, index);
        open_settings()->setValue(QStringLiteral("ui/tab"), stored);
        Velmora w;
        // The tab is read before show(), so the stored index is applied while the window is built.
        QCOMPARE(test::part<QTabWidget>(w, "tabs")->currentIndex(), index);
    }

    void slider_drag_requests_one_run_on_release()
    {
        Velmora w;
        loaded(w, cv::Mat(50, 80, CV_8UC3, cv::Scalar(255, 255, 255)));
        const int before = w.cycle().requests();
        // With the slider held down, 100 value changes request no run; the release requests
        // exactly one.
        test::part<QSlider>(w, "sld_smooth")->setSliderDown(true);
        for (int v = 1; v <= 100; ++v) test::part<QSlider>(w, "sld_smooth")->setValue(v);
        QCOMPARE(w.cycle().requests(), before);
        test::part<QSlider>(w, "sld_smooth")->setSliderDown(false);  // the release
        QCOMPARE(w.cycle().requests(), before + 1);
        // A click in the groove (a page step) requests one at once.
        test::part<QSlider>(w, "sld_thresh")->triggerAction(QAbstractSlider::SliderPageStepAdd);
        QCOMPARE(w.cycle().requests(), before + 2);
        QCOMPARE(panel(w)->params().smooth, 100);
        QCOMPARE(panel(w)->params().thresh, 138);
    }

    void canny_and_adaptive_exclude_each_other()
    {
        Velmora w;
        w.show();
        w.pictures().load_picture(cv::Mat(60, 80, CV_8UC3, cv::Scalar(255, 255, 255)));
        // The wait also covers the preview's background, so the first run has been drawn before
        // the modes are switched.
        QTRY_VERIFY_WITH_TIMEOUT(!w.cycle().running() && !w.cycle().waiting() && test::preview_of(w)->has_background(), 15000);
        test::part<QCheckBox>(w, "chk_adaptive")->setChecked(true);
        QVERIFY(test::part<QSlider>(w, "sld_block")->isVisible());
        const int runs = runs_started();
        // Checking Canny clears Adaptive and swaps the block slider for both Canny sliders and
        // their labels.
        test::part<QCheckBox>(w, "chk_canny")->setChecked(true);
        QVERIFY(!test::part<QCheckBox>(w, "chk_adaptive")->isChecked());
        QVERIFY(!test::part<QSlider>(w, "sld_block")->isVisible());
        QVERIFY(test::part<QSlider>(w, "sld_canny_lo")->isVisible() && test::part<QSlider>(w, "sld_canny_hi")->isVisible());
        QVERIFY(test::part<QLabel>(w, "_canny_lo_label")->isVisible() && test::part<QLabel>(w, "_canny_hi_label")->isVisible());
        // Nothing waits for its quiet period any more: no further run can follow.
        QTRY_VERIFY_WITH_TIMEOUT(!w.cycle().running() && !w.cycle().waiting(), 15000);
        // The two checkbox changes start exactly one run between them, and the parameters carry
        // Canny without Adaptive.
        QCOMPARE(runs_started(), runs + 1);
        const VectorParams p = panel(w)->params();
        QVERIFY(p.canny && !p.adaptive);
    }

    void path_mode_switch()
    {
        Velmora w;
        loaded(w, cv::Mat(50, 80, CV_8UC3, cv::Scalar(255, 255, 255)));
        QVERIFY(test::part<QRadioButton>(w, "rb_arcs")->isChecked());
        // The window itself writes the default path mode, as the settings were cleared in init.
        QCOMPARE(open_settings()->value(QStringLiteral("path_mode")).toString(), QStringLiteral("arcs"));
        QVERIFY(!test::part<QSlider>(w, "sld_epsilon")->isEnabled());
        // In arcs mode the epsilon slider is disabled and its label carries a suffix and the grey
        // text colour; switching to lines enables it and turns the label dark.
        QVERIFY(test::part<QLabel>(w, "_epsilon_label")->text().endsWith(QStringLiteral(" — tylko tryb Odcinki")));
        QVERIFY(test::part<QLabel>(w, "_epsilon_label")->styleSheet().contains(QStringLiteral("#A09B94")));
        const int requests = w.cycle().requests();
        test::part<QRadioButton>(w, "rb_lines")->setChecked(true);
        QVERIFY(test::part<QSlider>(w, "sld_epsilon")->isEnabled());
        QCOMPARE(test::part<QLabel>(w, "_epsilon_label")->text(), QStringLiteral("Uproszczenie odcinków (Epsilon): 0"));
        QVERIFY(test::part<QLabel>(w, "_epsilon_label")->styleSheet().contains(QStringLiteral("#5A5650")));
        QCOMPARE(test::part<QLabel>(w, "lbl_mode")->text(), QStringLiteral("Tryb: Odcinki"));
        QCOMPARE(open_settings()->value(QStringLiteral("path_mode")).toString(), QStringLiteral("lines"));
        QCOMPARE(w.cycle().requests(), requests);  // the path mode only affects export
        // The switch is also recorded as the last breadcrumb.
        QVERIFY(breadcrumbs().last().endsWith(QStringLiteral("Tryb ścieżki: odcinki")));
        // The value change keeps the suffix rule: in arcs mode a new value still ends in the suffix.
        test::part<QRadioButton>(w, "rb_arcs")->setChecked(true);
        // A value set while in arcs mode keeps the suffix, so the label is rebuilt with the mode's
        // suffix on every value change.
        test::part<QSlider>(w, "sld_epsilon")->setValue(40);
        QCOMPARE(test::part<QLabel>(w, "_epsilon_label")->text(), QStringLiteral("Uproszczenie odcinków (Epsilon): 40 — tylko tryb Odcinki"));
        // The stored choice is shown at the next start (after this window has closed, as it would).
        test::part<QRadioButton>(w, "rb_lines")->setChecked(true);
        // The first window is closed before the second is built, so the second reads what the
        // first stored.
        w.close();
        Velmora again;
        QVERIFY(test::part<QRadioButton>(again, "rb_lines")->isChecked());
    }

    void millimetre_fields_take_either_decimal_separator_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("mm");
        // Each field is tried with both separators in both locales, plus a whole number, so the
        // separator is accepted whatever the box's locale.
        QTest::newRow("width, English, comma") << "spin_val" << "en_US" << "250,5" << 250.5;
        QTest::newRow("width, English, point") << "spin_val" << "en_US" << "250.5" << 250.5;
        QTest::newRow("width, Polish, point") << "spin_val" << "pl_PL" << "250.5" << 250.5;
        QTest::newRow("width, Polish, comma") << "spin_val" << "pl_PL" << "250,5" << 250.5;
        QTest::newRow("width, whole number") << "spin_val" << "pl_PL" << "1200" << 1200.0;
        QTest::newRow("bridge, Polish, point") << "spin_bridge_w" << "pl_PL" << "2.5" << 2.5;
        QTest::newRow("bridge, Polish, comma") << "spin_bridge_w" << "pl_PL" << "1,5" << 1.5;
        QTest::newRow("bridge, English, comma") << "spin_bridge_w" << "en_US" << "2,5" << 2.5;
        QTest::newRow("bridge, English, point") << "spin_bridge_w" << "en_US" << "1.5" << 1.5;
        QTest::newRow("chord, Polish, point") << "spin_chord" << "pl_PL" << "0.02" << 0.02;
        QTest::newRow("chord, English, comma") << "spin_chord" << "en_US" << "0,02" << 0.02;
    }
    void millimetre_fields_take_either_decimal_separator()
    {
        QFETCH(QString, field);
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(double, mm);
        Velmora w;
        w.show();
        auto* box = test::part<QDoubleSpinBox>(w, field.toLatin1().constData());
        box->parentWidget()->show();  // the bridge bar and the chord box show only in their modes
        box->show();
        // The locale is set on the box only; the window's own language is not changed.
        box->setLocale(QLocale(locale));
        box->setFocus();
        // Selecting all first makes the typed text replace the current value instead of being
        // added to it.
        box->selectAll();
        QTest::keyClicks(box, typed);
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(box->value(), mm);
        // The box shows the number it holds, in its own language.
        QCOMPARE(box->text(), QLocale(locale).toString(mm, 'f', box->decimals()) + box->suffix());
    }

    void the_panel_border_and_the_width_arrows_are_drawn()
    {
        Velmora w;
        w.resize(1400, 900);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // One grab of the whole window serves the border check; the border is sampled every 10 px
        // down the panel's last column, 5 px in from each end.
        const QImage shot = w.grab().toImage();
        // The left panel's right edge is its border from the tabs down to the reset button.
        auto* left = test::part<QWidget>(w, "leftpanel");
        const QColor border(QStringLiteral("#D4CFC8"));
        int off_border = 0;
        for (int y = 5; y < left->height() - 5; y += 10) {
            const QPoint p = left->mapTo(&w, QPoint(left->width() - 1, y));
            off_border += QColor(shot.pixel(p)) != border;
        }
        // Every sample must match the border colour exactly.
        QCOMPARE(off_border, 0);
        // The width box's step buttons show arrows: dark ink in its right-hand strip.
        auto* box = test::part<QDoubleSpinBox>(w, "spin_val");
        // The right-hand 18 px of the width box holds its step buttons; at least 6 pixels darker
        // than grey 150 count as drawn arrows.
        const QImage buttons = box->grab(QRect(box->width() - 18, 0, 18, box->height())).toImage();
        int ink = 0;
        for (int y = 0; y < buttons.height(); ++y)
            for (int x = 0; x < buttons.width(); ++x) ink += qGray(buttons.pixel(x, y)) < 150;
        QVERIFY2(ink >= 6, qPrintable(QString::number(ink)));
    }

    void every_caption_has_room_for_its_accents_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::newRow("pl") << QStringLiteral("pl");
        QTest::newRow("en") << QStringLiteral("en");
    }
    void every_caption_has_room_for_its_accents()
    {
        // A one-line label draws its line centred in its height; the accents above capitals (Ś, Ż)
        // stand higher than the font's ascent and must still fall inside the label.
        QFETCH(QString, lang);
        set_ui_lang(lang);
        const auto polish_again = qScopeGuard([] { set_ui_lang(QStringLiteral("pl")); });
        Velmora w;
        w.show();
        QStringList clipped;
        int checked = 0;
        for (int tab = 0; tab < 3; ++tab) {
            test::part<QTabWidget>(w, "tabs")->setCurrentIndex(tab);
            QApplication::processEvents();
            for (QLabel* label : w.findChildren<QLabel*>()) {
                const QString text = label->text();
                // Only plain one-line, vertically centred labels are measured: rich text, several
                // lines and word wrap are laid out differently.
                if (!label->isVisible() || text.isEmpty() || text.contains(u'\n') || text.contains(u'<') ||
                    label->wordWrap() || !(label->alignment() & Qt::AlignVCenter))
                    continue;
                const QFontMetrics fm = label->fontMetrics();
                const QRect box = label->contentsRect();
                // The baseline of a centred line: with a 20 px contents box at top 0, a 16 px font
                // height and an ascent of 13, it sits at 0 + 2 + 13 = 15. An ink top of −14 then
                // starts at row 1, inside the box.
                const int baseline = box.top() + (box.height() - fm.height()) / 2 + fm.ascent();
                const QRect ink = fm.boundingRect(text);
                ++checked;
                if (baseline + ink.top() < box.top() || baseline + ink.bottom() > box.bottom())
                    clipped << text + QStringLiteral(" (%1 px high)").arg(label->height());
            }
        }
        // More than 10 measured labels shows that the filter left real captions to check.
        QVERIFY(checked > 10);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral(", "))));
    }

    // The slider and the combo ignore the wheel, so a scroll over the panel does not change them;
    // the width box takes it and goes up by a step.
    void wheel_goes_where_it_should()
    {
        Velmora w;
        w.show();
        test::part<QTabWidget>(w, "tabs")->setCurrentIndex(1);
        const int thresh = test::part<QSlider>(w, "sld_thresh")->value();
        wheel_on(test::part<QSlider>(w, "sld_thresh"));
        QCOMPARE(test::part<QSlider>(w, "sld_thresh")->value(), thresh);
        const int method = test::part<QComboBox>(w, "combo_bw_method")->currentIndex();
        // The combo is tried with a downward notch, as a scroll down would move it to the next
        // entry.
        wheel_on(test::part<QComboBox>(w, "combo_bw_method"), -120);
        QCOMPARE(test::part<QComboBox>(w, "combo_bw_method")->currentIndex(), method);
        const double width = test::part<QDoubleSpinBox>(w, "spin_val")->value();
        wheel_on(test::part<QDoubleSpinBox>(w, "spin_val"));
        QVERIFY(test::part<QDoubleSpinBox>(w, "spin_val")->value() > width);
    }

    void bw_threshold_slider_follows_the_method()
    {
        Velmora w;
        w.show();
        test::part<QTabWidget>(w, "tabs")->setCurrentIndex(0);
        const int requests = w.cycle().requests();
        test::part<QSlider>(w, "sld_bw_thresh")->setValue(77);
        // Method index 1 shows the threshold slider with its value in the label; index 3 hides it
        // and keeps the value 77.
        test::part<QComboBox>(w, "combo_bw_method")->setCurrentIndex(1);
        QVERIFY(test::part<QSlider>(w, "sld_bw_thresh")->isVisible());
        QCOMPARE(test::part<QLabel>(w, "_bw_thresh_label")->text(), QStringLiteral("Próg B&W: 77"));
        test::part<QComboBox>(w, "combo_bw_method")->setCurrentIndex(3);
        QVERIFY(!test::part<QSlider>(w, "sld_bw_thresh")->isVisible());
        QCOMPARE(test::part<QSlider>(w, "sld_bw_thresh")->value(), 77);
        // With no picture, neither the slider nor the method change requests a run.
        QCOMPARE(w.cycle().requests(), requests);  // no picture: no run
    }

    void dimension_read_out()
    {
        Velmora w;
        const int requests = w.cycle().requests();
        test::part<QDoubleSpinBox>(w, "spin_val")->setValue(300);
        // With no picture, the read-out stays empty even after the width changes.
        QCOMPARE(test::part<QLabel>(w, "lbl_dims")->text(), QString());  // no picture: stays empty
        loaded(w, cv::Mat(500, 1000, CV_8UC3, cv::Scalar(255, 255, 255)));
        const int after_load = w.cycle().requests();
        test::part<QDoubleSpinBox>(w, "spin_val")->setValue(500);
        // 1000 × 500 px at 500 mm wide: the height is 500 × 500 / 1000 = 250.0 mm.
        QCOMPARE(test::part<QLabel>(w, "lbl_dims")->text(), QStringLiteral("📐  1000 × 500 px  →  500.0 × 250.0 mm"));
        test::part<QDoubleSpinBox>(w, "spin_val")->setValue(123.45);
        // 123.45 mm is shown with one decimal as 123.5, and the height 123.45 × 0.5 = 61.725 as
        // 61.7.
        QVERIFY(test::part<QLabel>(w, "lbl_dims")->text().endsWith(QStringLiteral("123.5 × 61.7 mm")));
        // Width changes request no run; loading the picture requested exactly one.
        QCOMPARE(w.cycle().requests(), after_load);  // the width changes no run
        QVERIFY(after_load == requests + 1);
        // A run keeps showing the width in the box.
        w.process_image(false, false);
        QTRY_VERIFY_WITH_TIMEOUT(test::idle(w), 15000);
        QVERIFY(test::part<QLabel>(w, "lbl_dims")->text().endsWith(QStringLiteral("123.5 × 61.7 mm")));
    }

    void update_auto_is_stored_at_once()
    {
        Velmora w;
        QVERIFY(test::part<QCheckBox>(w, "chk_update_auto")->isChecked());
        test::part<QCheckBox>(w, "chk_update_auto")->setChecked(false);
        // A separate QSettings object reads the stored value while the window is still open, so
        // the change has been written at once. The default true means a missing key would fail the
        // check.
        QSettings fresh(QSettings::NativeFormat, QSettings::UserScope, SETTINGS_ORG, SETTINGS_APP);
        QVERIFY(!setting_bool(fresh, QStringLiteral("update/auto"), true));
    }

    void arrow_image_is_made_once_and_never_through_a_link()
    {
        QTemporaryDir dir;
        // The image is made in the given folder: 20 × 12 px with a transparent top-left corner.
        const QString path = ensure_arrow_image(dir.path());
        QVERIFY(QFileInfo(path).isFile());
        QImage arrow(path);
        QCOMPARE(arrow.size(), QSize(20, 12));
        QCOMPARE(qAlpha(arrow.pixel(0, 0)), 0);
        // Reused unchanged.
        QFile f(path);
        // One byte is appended, so a rewrite would be noticed; the second call returns the same
        // path and the size is unchanged, so the file is reused as it is.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Append));
        f.write("x");
        f.close();
        const qint64 size = QFileInfo(path).size();
        QCOMPARE(ensure_arrow_image(dir.path()), path);
        QCOMPARE(QFileInfo(path).size(), size);

        // A link planted under the name is neither followed nor trusted.
        QTemporaryDir other;
        const QString victim = other.filePath(QStringLiteral("victim.txt"));
        QFile v(victim);
        QVERIFY(v.open(QIODevice::WriteOnly));
        v.write("keep me");
        v.close();
        // A symbolic link under the arrow file's name, pointing at another file, makes the call
        // return no path and leaves the linked file's text as it was.
        QVERIFY(QFile::link(victim, other.filePath(arrow_file_name())));
        QCOMPARE(ensure_arrow_image(other.path()), QString());
        QFile check(victim);
        QVERIFY(check.open(QIODevice::ReadOnly));
        QCOMPARE(check.readAll(), QByteArray("keep me"));

        // combo_qss uses the temporary folder's image, or drops the arrow rule.
        QVERIFY(combo_qss().contains((QString::fromUtf8(config::VENDOR_KEY) + u'_' + QString::fromUtf8(config::PRODUCT_TAG)).toLower() +
                                     QStringLiteral("_arrow.png")));
    }
};

// The moc include after the class supplies the meta-object code that Q_OBJECT needs for a class
// defined in a .cpp file.
VELMORA_TEST_MAIN(TestWindowFrame)
#include "test_window_frame.moc"
