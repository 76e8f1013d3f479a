// The file the program is started with: which argument it is and how it is made a path.
#include "common/startup_file.h"
#include "test_main.h"

#include <QtTest>

using namespace velmora;

class TestStartupFile : public QObject {
    Q_OBJECT
private slots:
    // Rows pass "/work/shop" as the current folder, so relative names resolve against it and ".."
    // folds away: "../scans/a b.pdf" becomes "/work/scans/a b.pdf". The first argument is the
    // program's name and is never taken, even when it is the only one. Empty arguments and dash
    // options are skipped until "--", after which any argument is a name. A lone "-" is a name
    // too, and the first name found wins.
    void chosen_argument_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << QStringList{"velmora"} << QString();
        QTest::newRow("nothing at all") << QStringList() << QString();
        QTest::newRow("relative") << QStringList{"velmora", "logo.png"} << "/work/shop/logo.png";
        QTest::newRow("up a folder") << QStringList{"velmora", "../scans/a b.pdf"} << "/work/scans/a b.pdf";
        QTest::newRow("absolute") << QStringList{"velmora", "/srv/art/plate.dxf"} << "/srv/art/plate.dxf";
        QTest::newRow("the first of two") << QStringList{"velmora", "one.png", "two.png"} << "/work/shop/one.png";
        QTest::newRow("an unknown option is passed over") << QStringList{"velmora", "--verbose", "one.png"} << "/work/shop/one.png";
        QTest::newRow("options only") << QStringList{"velmora", "--verbose", "-x"} << QString();
        QTest::newRow("a dash-named file after --") << QStringList{"velmora", "--", "-odd.png"} << "/work/shop/-odd.png";
        QTest::newRow("a lone dash is a name") << QStringList{"velmora", "-"} << "/work/shop/-";
        QTest::newRow("an empty argument") << QStringList{"velmora", "", "one.png"} << "/work/shop/one.png";
        // A file URL is turned into a local path, with its percent escapes decoded into the UTF-8
        // characters of the expected value.
        QTest::newRow("a file address") << QStringList{"velmora", "file:///home/ania/Obrazy/z%C5%82oty%20lis.png"}
                                        << QString::fromUtf8("/home/ania/Obrazy/złoty lis.png");
        QTest::newRow("a Polish name") << QStringList{"velmora", QString::fromUtf8("łódź.jpg")}
                                       << QString::fromUtf8("/work/shop/łódź.jpg");
        QTest::newRow("the program's name is not the file") << QStringList{"logo.png"} << QString();
    }
    void chosen_argument()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, expected);
        QCOMPARE(startup_file(arguments, QStringLiteral("/work/shop")), expected);
    }

    // Without a folder argument, startup_file resolves against QDir::current(), giving the same
    // path as absoluteFilePath.
    void relative_to_the_current_folder_by_default()
    {
        QCOMPARE(startup_file({QStringLiteral("velmora"), QStringLiteral("x.png")}), QDir::current().absoluteFilePath(QStringLiteral("x.png")));
    }
};

VELMORA_TEST_MAIN(TestStartupFile)
#include "test_startup_file.moc"
