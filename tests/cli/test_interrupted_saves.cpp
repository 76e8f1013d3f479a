// Every kind of file the program writes, interrupted: a child process dies after its new file is
// complete and before it replaces the old one, as a program killed at that moment would. The old
// file is then found whole. (Presets have the same test beside their reader; the logs are only
// ever appended to.)
#include "child_process.h"
#include "cli/trace_cli.h"
#include "common/safe_save.h"
#include "test_main.h"

#include <QtTest>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdlib>

using namespace velmora;

namespace {
const QByteArray OLD = "the old file, whole\n";
const QByteArray SPLINES = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
                           "0\nSPLINE\n5\nA2\n8\nCut\n70\n8\n71\n1\n10\n0\n20\n0\n10\n5\n20\n5\n0\nENDSEC\n0\nEOF\n";

// The child: the arguments of one velmora-trace call from the environment, and death just before
// the replacement.
int child_main(int, char**, const QByteArray& mode)
{
    set_before_replace_hook([] { std::_Exit(9); });
    const QStringList args = QString::fromLocal8Bit(qgetenv("TRACE_ARGS")).split(u'\n');
    QString out, err;
    QTextStream o(&out), e(&err);
    Q_UNUSED(mode);
    return run_trace_cli(args, o, e);
}

QString write(const QString& name, const QByteArray& bytes)
{
    const QString path = QDir::temp().filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
    return path;
}
}  // namespace

class TestInterruptedSaves : public QObject {
    Q_OBJECT
private slots:
    void the_old_file_stays_whole_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("convert");
        QTest::newRow("DXF export") << "cut.dxf" << false;
        QTest::newRow("SVG export") << "cut.svg" << false;
        QTest::newRow("PLT export") << "cut.plt" << false;
        QTest::newRow("converted DXF") << "converted.dxf" << true;
    }
    void the_old_file_stays_whole()
    {
        QFETCH(QString, target);
        QFETCH(bool, convert);
        const QString picture = QDir::temp().filePath(QStringLiteral("disc.png"));
        cv::Mat img(120, 160, CV_8UC3, cv::Scalar(255, 255, 255));
        cv::circle(img, cv::Point(80, 60), 40, cv::Scalar(0, 0, 0), cv::FILLED);
        cv::imwrite(picture.toStdString(), img);
        const QString out = write(target, OLD);
        const QStringList args = convert ? QStringList{QStringLiteral("--convert-splines"), write(QStringLiteral("in.dxf"), SPLINES),
                                                       QStringLiteral("-o"), out}
                                         : QStringList{picture, QStringLiteral("-o"), out};
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TRACE_ARGS"), args.join(u'\n'));
        const test::ChildResult r = test::run_child("save", env);
        QCOMPARE(r.exit_code, 9);  // died where it was meant to
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), OLD);

        // Not interrupted, the same call replaces it whole.
        QString o, e;
        QTextStream os(&o), es(&e);
        QCOMPARE(run_trace_cli(args, os, es), int(TRACE_OK));
        QFile again(out);
        QVERIFY(again.open(QIODevice::ReadOnly));
        const QByteArray now = again.readAll();
        QVERIFY(now != OLD && now.size() > 100);
    }
};

VELMORA_TEST_MAIN_WITH_CHILD(TestInterruptedSaves, child_main)
#include "test_interrupted_saves.moc"
