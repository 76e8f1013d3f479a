// velmora FILE: the file given on the command line is imported once the window runs, as a file
// manager's "Open with" does.
#include "common/language.h"
#include "gui/picture_controller.h"
#include "gui/startup_import.h"
#include "gui/velmora.h"
#include "test_main.h"
#include "window_parts.h"

#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

using namespace velmora;

class TestStartupImport : public QObject {
    Q_OBJECT
private slots:
    // One row with an absolute path, and one with a bare name that holds a space and non-ASCII
    // letters and is resolved against the current directory.
    void the_file_given_is_opened_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("relative");
        QTest::newRow("absolute") << QStringLiteral("disc.png") << false;
        QTest::newRow("relative, a Polish name") << QString::fromUtf8("tarcza żółta.png") << true;
    }
    void the_file_given_is_opened()
    {
        QFETCH(QString, name);
        QFETCH(bool, relative);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // A disc on 240 × 160: its size tells this picture from any other.
        cv::Mat img(160, 240, CV_8UC3, cv::Scalar(255, 255, 255));
        cv::circle(img, cv::Point(120, 80), 50, cv::Scalar(0, 0, 0), cv::FILLED);
        std::vector<uchar> png;
        QVERIFY(cv::imencode(".png", img, png));
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(png.data()), static_cast<qint64>(png.size()));
        f.close();
        // The directory is saved so it can be restored; the relative row moves into the temporary
        // one so the bare name resolves.
        const QString here = QDir::currentPath();
        if (relative) QVERIFY(QDir::setCurrent(dir.path()));
        Velmora w;
        w.show();
        // The list mimics the command line: the program name, then the file.
        import_startup_file(w.pictures(), {QStringLiteral("velmora"), relative ? name : f.fileName()});
        // Restoring the directory before the event loop runs means the import can succeed only if
        // the name was resolved before this line.
        if (relative) QVERIFY(QDir::setCurrent(here));  // the path was made absolute at once
        QVERIFY(w.session().full().empty());              // not before the event loop runs
        // Waits for the picture, for the end of the import and for the window to be idle, since
        // contours come after loading.
        QTRY_VERIFY_WITH_TIMEOUT(!w.session().full().empty() && !w.pictures().importing() && test::idle(w), 15000);
        // Only this file is 240 × 160, so a matching size shows that the given file was loaded.
        QCOMPARE(QSize(w.session().full().cols, w.session().full().rows), QSize(240, 160));
        QVERIFY(!w.contours().empty());
    }

    void no_file_leaves_the_window_empty()
    {
        Velmora w;
        w.show();
        // With only the program name nothing is imported; one pass of processEvents gives any
        // queued import the chance to start.
        import_startup_file(w.pictures(), {QStringLiteral("velmora")});
        QCoreApplication::processEvents();
        QVERIFY(!w.pictures().importing());
        QVERIFY(w.session().full().empty());
    }

    void a_missing_file_is_said_in_the_status_bar()
    {
        QTemporaryDir dir;
        Velmora w;
        w.show();
        // The file is named inside a temporary directory, so it does not exist.
        import_startup_file(w.pictures(), {QStringLiteral("velmora"), dir.filePath(QStringLiteral("gone.png"))});
        // Waits for a message and for the import flag to clear, because the failure is reported
        // after the event loop runs.
        QTRY_VERIFY_WITH_TIMEOUT(!w.statusBar()->currentMessage().isEmpty() && !w.pictures().importing(), 15000);
        // The message must begin with the err_load string of the current language's strings.
        QVERIFY2(w.statusBar()->currentMessage().startsWith(get_strings().value(QStringLiteral("err_load"))),
                 qPrintable(w.statusBar()->currentMessage()));
        QVERIFY(w.session().full().empty());
    }
};

VELMORA_TEST_MAIN(TestStartupImport)
#include "test_startup_import.moc"
