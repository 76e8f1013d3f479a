// The main window: construction, status bar, closing with and without a run, the language
// selector and the icon search.
#include "gui/app_icon.h"
#include "common/language.h"
#include "gui/message_box.h"
#include "gui/qt_translations.h"
#include "common/settings_store.h"
#include "gui/export_controller.h"
#include "gui/velmora.h"
#include "diagnostics/log.h"
#include "update/update_bridge.h"
#include "velmora_build_config.h"
#include "log_reader.h"
#include "test_main.h"
#include "window_parts.h"
#include "vectorize/vectorizer_worker.h"
#include "fake_potrace.h"
#include "stubborn_worker.h"

#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

using namespace velmora;

namespace {

// From now on runs find a potrace that waits `seconds` before doing nothing useful.
void use_slow_potrace(Velmora& w, const char* seconds)
{
    const QString bin = test::sandbox_root() + QStringLiteral("/bin");
    QDir().mkpath(bin);
    w.cycle().set_tracer({test::fake_potrace(bin, QStringLiteral("slow-potrace"), QByteArray("exec sleep ") + seconds), 60000});
}

cv::Mat white_picture()
{
    return cv::Mat(60, 80, CV_8UC3, cv::Scalar(255, 255, 255));
}

struct ShownBox {
    QString title;
    QString text;
};


}  // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
    QList<ShownBox> boxes;

private slots:
    void init()
    {
        boxes.clear();
        set_message_box_hook([this](QMessageBox& box) {
            boxes.append({box.windowTitle(), box.text()});
            return static_cast<QAbstractButton*>(nullptr);
        });
        open_settings()->clear();
        set_ui_lang(QStringLiteral("pl"));
    }
    void cleanup() { set_message_box_hook({}); }

    void window_frame()
    {
        Velmora w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Velmora v") + QString::fromUtf8(config::APP_VERSION) + QStringLiteral(" | ") +
                                       QString::fromUtf8(config::SITE_NAME));
        // No smaller than the controls need, and within 1280 × 720 so that it fits a 1366 × 768
        // screen; it opens at 1250 × 850, or what the controls need, where the screen has room.
        w.show();
        QCOMPARE(w.minimumSize(), w.minimumSizeHint());
        QVERIFY(w.minimumSize().width() <= 1280 && w.minimumSize().height() <= 720);
        const QSize room = w.screen()->availableGeometry().size();
        QCOMPARE(w.size(), QSize(1250, 850).expandedTo(QSize(w.sizeHint().width(), 0)).boundedTo(room).expandedTo(w.minimumSizeHint()));
        QVERIFY(w.statusBar() != nullptr);
        auto* site = test::part<QLabel>(w, "site_link_label");
        QCOMPARE(site->parentWidget(), w.statusBar());
        QVERIFY(site->text().contains(QString::fromUtf8(config::SITE_URL)));
        QVERIFY(!site->openExternalLinks());
        QCOMPARE(test::preview_of(w)->text(), get_strings().value(QStringLiteral("welcome")));
    }

    void session_fields_start_empty()
    {
        Velmora w;
        QVERIFY(w.session().full().empty());
        QVERIFY(w.session().working().empty());
        QVERIFY(w.contours().empty());
        QVERIFY(!w.geometry().has_value());
        QVERIFY(!w.cycle().running());
        QCOMPARE(w.session().offset(), QPoint(0, 0));
        QVERIFY(!w.cycle().has_deferred_action());
        QVERIFY(w.findChild<UpdateBridge*>() != nullptr);
        QVERIFY(!w.cycle().waiting());
        QCOMPARE(w.cycle().requests(), 0);
        // The store the window uses is the program's one.
        QCOMPARE(open_settings()->organizationName(), QString::fromUtf8(config::VENDOR_KEY));
        QCOMPARE(open_settings()->applicationName(), QString::fromUtf8(config::PRODUCT_TAG));
    }

    void shows_and_closes_without_a_run()
    {
        Velmora w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Nothing for closing to wait for, and nothing it gave up waiting for.
        QVERIFY(!w.cycle().running() && !w.pictures().importing() && !w.exports().exporting());
        const QString log = test::log_appended_by([&] { QVERIFY(w.close()); });
        QVERIFY2(!log.contains(QStringLiteral("przy zamykaniu")), qPrintable(log));
        QVERIFY(!w.isVisible());
    }

    void closing_aborts_a_running_worker()
    {
        Velmora w;
        w.show();
        use_slow_potrace(w, "30");
        w.pictures().load_picture(white_picture());
        QTRY_VERIFY(w.cycle().running());
        QPointer<VectorizerWorker> worker = w.cycle().worker();
        QSignalSpy delivered(worker->results(), &VectorizerResults::finished);
        QVERIFY(w.close());
        // The tracer's child (30 s) is ended with the run: the run has ended within closing's wait.
        QVERIFY(!worker || worker->isFinished());
        QVERIFY(!worker || worker->is_aborted());
        QTRY_VERIFY_WITH_TIMEOUT(worker.isNull(), 5000);  // it ends and deletes itself
        QCOMPARE(delivered.size(), 0);
    }

    void closing_does_not_wait_forever_for_a_stubborn_worker()
    {
        QPointer<test::StubbornWorker> alive;
        {
            auto w = std::make_unique<Velmora>();
            w->show();
            w->cycle().set_worker_factory([&](const cv::Mat& picture, RunParams params, PotraceSettings tracer) {
                auto* worker = new test::StubbornWorker(picture, std::move(params), std::move(tracer));
                alive = worker;
                return worker;
            });
            w->pictures().load_picture(white_picture());
            QTRY_VERIFY(w->cycle().running());
            QVERIFY(w->close());  // it returns while the run goes on (bench_waits: after 3 s)
            QVERIFY(alive && alive->isRunning());
        }  // the window goes while the run goes on: it must not take the thread with it
        QVERIFY(alive);
        alive->release = true;
        QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), 5000);  // it deletes itself once it ends
    }

    void start_does_not_store_a_language()
    {
        Velmora w;
        QVERIFY(!open_settings()->contains(QStringLiteral("ui/lang")));
    }

    void choosing_english_stores_logs_and_informs()
    {
        Velmora w;
        QVERIFY(test::part<QComboBox>(w, "combo_lang"));
        QCOMPARE(test::part<QComboBox>(w, "combo_lang")->currentIndex(), 0);
        QVERIFY(boxes.isEmpty());  // building the selector shows nothing
        const QString log_before = test::read_text_file(error_log_path());

        test::part<QComboBox>(w, "combo_lang")->setCurrentIndex(1);

        QCOMPARE(open_settings()->value(QStringLiteral("ui/lang")).toString(), QStringLiteral("en"));
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QString::fromUtf8(config::PRODUCT_TAG));
        QCOMPARE(boxes[0].text, QStringLiteral("Język zostanie zmieniony po ponownym uruchomieniu programu.\n\n"
                                               "The language will change after you restart the program."));
        const QString added = test::read_text_file(error_log_path()).mid(log_before.size());
        static const QRegularExpression line(QStringLiteral(
            R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] Język interfejsu: en \(od następnego uruchomienia\)\n$)"));
        QVERIFY2(line.match(added).hasMatch(), qPrintable(added));
        // The running interface stays as it was.
        QCOMPARE(ui_lang(), QStringLiteral("pl"));
        QCOMPARE(test::part<QPushButton>(w, "btn_full_img")->text(), QStringLiteral("↩  PRZYWRÓĆ CAŁY OBRAZ"));

        // Re-selecting the selected item is no change.
        test::part<QComboBox>(w, "combo_lang")->setCurrentIndex(1);
        QCOMPARE(boxes.size(), 1);
    }

    void english_interface_preselects_english()
    {
        set_ui_lang(QStringLiteral("en"));
        Velmora w;
        QCOMPARE(test::part<QComboBox>(w, "combo_lang")->currentIndex(), 1);
        QCOMPARE(test::part<QPushButton>(w, "btn_full_img")->text(), QStringLiteral("↩  RESTORE FULL IMAGE"));
        QVERIFY(boxes.isEmpty());
    }

    void qt_speaks_the_interface_language()
    {
        QVERIFY(!install_qt_translations(*qApp, QStringLiteral("en")));  // Qt is English already
        QVERIFY(install_qt_translations(*qApp, QStringLiteral("pl")));
        QMessageBox box(QMessageBox::Question, QStringLiteral("?"), QStringLiteral("?"), QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Tak"));
        QCOMPARE(box.button(QMessageBox::No)->text(), QStringLiteral("&Nie"));
        for (QTranslator* t : qApp->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
        QTemporaryDir empty;
        QVERIFY(!install_qt_translations(*qApp, QStringLiteral("pl"), empty.path()));  // none there: English stays
    }

    void icon_search()
    {
        QTemporaryDir a;
        QTemporaryDir b;
        QVERIFY(app_icon_path({a.path(), b.path()}).isEmpty());
        QVERIFY(!apply_app_icon(*qApp, {a.path(), b.path()}));

        // An unreadable icon is no icon.
        QFile junk(b.filePath("icon.ico"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not an icon");
        junk.close();
        QCOMPARE(app_icon_path({a.path(), b.path()}), QFileInfo(junk).absoluteFilePath());
        QVERIFY(!apply_app_icon(*qApp, {a.path(), b.path()}));

        // The shipped icon, found in the first folder that has one.
        QVERIFY(QFile::copy(QStringLiteral(VELMORA_SOURCE_DIR "/resources/icon.ico"), a.filePath("icon.ico")));
        QCOMPARE(app_icon_path({a.path(), b.path()}), QFileInfo(a.filePath("icon.ico")).absoluteFilePath());
        QVERIFY(apply_app_icon(*qApp, {a.path(), b.path()}));
        QVERIFY(!qApp->windowIcon().isNull());
    }
};

VELMORA_TEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
