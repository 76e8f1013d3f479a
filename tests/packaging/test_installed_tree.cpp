// The installed tree (cmake --install into a folder of its own, as the package lays it out): each
// file where the desktop and the programs look for it, and velmora-trace running from there
// with the potrace of the search path.
#include "build_identity.h"
#include "test_main.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace {

struct Ran {
    int status;
    QString out;
    QString err;
};

Ran run(const QString& program, const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(240000)) p.kill();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

}  // namespace

class TestInstalledTree : public QObject {
    Q_OBJECT
    QTemporaryDir root;
    QString prefix;

private slots:
    void initTestCase()
    {
        QVERIFY(root.isValid());
        prefix = root.filePath(QStringLiteral("usr"));
        const Ran installed = run(QStringLiteral(VELMORA_CMAKE_COMMAND),
                                  {QStringLiteral("--install"), QStringLiteral(VELMORA_BINARY_DIR), QStringLiteral("--prefix"), prefix});
        QVERIFY2(installed.status == 0, qPrintable(installed.out + installed.err));
    }

    void files_are_where_they_are_looked_for_data()
    {
        QTest::addColumn<QString>("path");
        for (const char* path : {"bin/velmora", "bin/velmora-trace", "share/velmora/icon.ico", "share/applications/velmora.desktop",
                                 "share/mime/packages/velmora.xml", "share/icons/hicolor/scalable/apps/velmora.svg",
                                 "share/icons/hicolor/16x16/apps/velmora.png", "share/icons/hicolor/256x256/apps/velmora.png",
                                 "share/man/man1/velmora.1.gz", "share/man/man1/velmora-trace.1.gz",
                                 "share/bash-completion/completions/velmora-trace", "share/doc/velmora/copyright",
                                 "share/doc/velmora/changelog.gz"})
            QTest::newRow(path) << QString::fromLatin1(path);
    }
    void files_are_where_they_are_looked_for()
    {
        QFETCH(QString, path);
        const QFileInfo file(QDir(prefix).filePath(path));
        QVERIFY2(file.isFile() && file.size() > 0, qPrintable(path));
        if (path.startsWith(QLatin1String("bin/"))) QVERIFY(file.isExecutable());
    }

    void man_pages_are_compressed_without_a_name_or_time()
    {
        // gzip -n: the same sources give the same bytes (a name or a time would differ each build).
        QFile f(QDir(prefix).filePath(QStringLiteral("share/man/man1/velmora-trace.1.gz")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray head = f.read(10);
        QCOMPARE(head.left(2), QByteArray("\x1f\x8b"));
        QCOMPARE(static_cast<int>(head[3]) & 0x08, 0);  // no file name
        QCOMPARE(head.mid(4, 4), QByteArray(4, '\0'));   // no time
    }

    void the_installed_tool_runs_with_the_potrace_of_the_search_path_data()
    {
        QTest::addColumn<bool>("potrace_on_path");
        QTest::newRow("on the path") << true;
        QTest::newRow("nowhere") << false;
    }
    void the_installed_tool_runs_with_the_potrace_of_the_search_path()
    {
        QFETCH(bool, potrace_on_path);
        const QString tool = QDir(prefix).filePath(QStringLiteral("bin/velmora-trace"));
        const Ran version = run(tool, {QStringLiteral("--version")});
        QCOMPARE(version.status, 0);
        QCOMPARE(version.out.trimmed(), QStringLiteral("velmora-trace ") + velmora::test::my_version());

        QTemporaryDir work;
        const QString picture = work.filePath(QStringLiteral("disc.png"));
        cv::Mat img(200, 200, CV_8UC3, cv::Scalar(255, 255, 255));
        cv::circle(img, cv::Point(100, 100), 70, cv::Scalar(0, 0, 0), cv::FILLED);
        QVERIFY(cv::imwrite(picture.toStdString(), img));
        // Neither the installed data folder nor the programs' folder holds a potrace: the one on
        // the search path is taken, and without one the fallback tracer draws segments.
        QVERIFY(!QFileInfo::exists(QDir(prefix).filePath(QStringLiteral("share/velmora/potrace"))));
        QVERIFY(!QFileInfo::exists(QDir(prefix).filePath(QStringLiteral("bin/potrace"))));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!potrace_on_path) env.insert(QStringLiteral("PATH"), work.filePath(QStringLiteral("empty")));
        const QString dxf = work.filePath(QStringLiteral("disc.dxf"));
        const Ran traced = run(tool, {picture, QStringLiteral("-o"), dxf, QStringLiteral("--json")}, env);
        QVERIFY2(traced.status == 0, qPrintable(traced.err));
        QVERIFY(QFileInfo(dxf).size() > 0);
        const QJsonObject summary = QJsonDocument::fromJson(traced.out.toUtf8()).object();
        // potrace's curves are fitted with arcs; the fallback's outlines are written as segments.
        QCOMPARE(summary.value(QStringLiteral("mode")).toString(), potrace_on_path ? QStringLiteral("arcs") : QStringLiteral("lines"));
        QCOMPARE(summary.value(QStringLiteral("arcs")).toInt() > 0, potrace_on_path);
    }
};

VELMORA_TEST_MAIN(TestInstalledTree)
#include "test_installed_tree.moc"
