// velmora-trace against outputs it must not replace: -o naming a FIFO, a device node or a link to
// one (made here in a temporary folder) ends in exit 4 with the reason and leaves the node as it
// was, for the spline converter and every export format. A link to a regular file is written
// through. A disk that stops the write part-way is named; a converter input beyond the size gate
// is refused unread.
#include "cli/trace_cli.h"
#include "cli_run.h"
#include "dxf/spline_converter.h"
#include "file_size_limit.h"
#include "test_main.h"

#include <QtTest>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <sys/stat.h>
#include <sys/sysmacros.h>

using namespace velmora;

namespace {
const QByteArray SPLINES = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
                           "0\nSPLINE\n5\nA2\n8\nCut\n70\n8\n71\n1\n10\n0\n20\n0\n10\n5\n20\n5\n0\nENDSEC\n0\nEOF\n";

using Result = CliResult;

QString write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
    return path;
}

QString disc_picture(const QString& dir)
{
    const QString path = QDir(dir).filePath(QStringLiteral("disc.png"));
    cv::Mat img(120, 160, CV_8UC3, cv::Scalar(255, 255, 255));
    cv::circle(img, cv::Point(80, 60), 40, cv::Scalar(0, 0, 0), cv::FILLED);
    cv::imwrite(path.toStdString(), img);
    return path;
}

// The velmora-trace call that writes target: the converter's, or an export of a traced disc.
QStringList call(const QString& dir, const QString& format, const QString& target)
{
    if (format == QLatin1String("converted"))
        return {QStringLiteral("--convert-splines"), write(QDir(dir).filePath(QStringLiteral("in.dxf")), SPLINES), QStringLiteral("-o"), target};
    return {disc_picture(dir), QStringLiteral("-o"), target};
}

mode_t mode_of(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}
}  // namespace

class TestWriteTargets : public QObject {
    Q_OBJECT
private slots:
    void a_special_output_is_refused_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("node");
        QTest::addColumn<bool>("linked");
        for (const char* format : {"converted", "dxf", "svg", "plt"}) {
            for (const char* node : {"FIFO", "device"}) {
                for (const bool linked : {false, true})
                    QTest::addRow("%s, %s%s", format, linked ? "link to a " : "", node) << format << node << linked;
            }
        }
    }
    void a_special_output_is_refused()
    {
        QFETCH(QString, format);
        QFETCH(QString, node);
        QFETCH(bool, linked);
        QTemporaryDir dir;
        const QString suffix = format == QLatin1String("converted") ? QStringLiteral("dxf") : format;
        const QString made = dir.filePath(QStringLiteral("node.") + suffix);
        const QByteArray p = QFile::encodeName(made);
        const bool fifo = node == QLatin1String("FIFO");
        if (fifo ? ::mkfifo(p.constData(), 0600) != 0 : ::mknod(p.constData(), S_IFCHR | 0600, makedev(1, 3)) != 0)
            QSKIP("this user cannot make the node (mknod needs root)");
        const mode_t kind = fifo ? S_IFIFO : S_IFCHR;
        const QString target = linked ? dir.filePath(QStringLiteral("out.") + suffix) : made;
        if (linked) QVERIFY(QFile::link(made, target));
        const Result r = trace(call(dir.path(), format, target));
        QCOMPARE(r.status, int(TRACE_WRITE));
        const QString why = fifo ? QStringLiteral("cel jest kolejką FIFO, nie zwykłym plikiem; nic nie zapisano")
                                 : QStringLiteral("cel jest urządzeniem, nie zwykłym plikiem; nic nie zapisano");
        QVERIFY2(r.err.contains(target + QStringLiteral(": cannot write: ") + why), qPrintable(r.err));
        QCOMPARE(mode_of(made), kind);
        if (linked) QCOMPARE(mode_of(target), mode_t(S_IFLNK));
    }

    void a_link_to_a_regular_file_is_written_through_data()
    {
        QTest::addColumn<QString>("format");
        for (const char* format : {"converted", "dxf", "svg", "plt"}) QTest::newRow(format) << format;
    }
    void a_link_to_a_regular_file_is_written_through()
    {
        QFETCH(QString, format);
        QTemporaryDir dir;
        const QString suffix = format == QLatin1String("converted") ? QStringLiteral("dxf") : format;
        const QString file = write(dir.filePath(QStringLiteral("real.") + suffix), "old"), link = dir.filePath(QStringLiteral("out.") + suffix);
        QVERIFY(QFile::link(file, link));
        const Result r = trace(call(dir.path(), format, link));
        QCOMPARE(r.status, int(TRACE_OK));
        QCOMPARE(mode_of(link), mode_t(S_IFLNK));
        QVERIFY(QFileInfo(file).size() > 100);
    }

    // A disk that stops the write part-way: its reason, not "Unknown error"; the old file whole.
    void a_write_stopped_part_way_is_named()
    {
        QTemporaryDir dir;
        const QString out = write(dir.filePath(QStringLiteral("out.dxf")), "old");
        const QStringList args = call(dir.path(), QStringLiteral("converted"), out);
        Result r;
        {
            test::FileSizeLimit full(64);
            QVERIFY(full.active());
            r = trace(args);
        }
        QCOMPARE(r.status, int(TRACE_WRITE));
        QVERIFY2(r.err.contains(QStringLiteral("cannot write: plik przekroczyłby największy rozmiar, na jaki pozwala system")), qPrintable(r.err));
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("old"));
    }

    // A file beyond the importer's size gate is refused before it is read (sparse: no disk used).
    void a_converter_input_beyond_the_gate_is_refused()
    {
        QTemporaryDir dir;
        const QString in = dir.filePath(QStringLiteral("huge.dxf"));
        QFile f(in);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(dxf::max_converted_bytes() + 1));
        f.close();
        const Result r = trace({QStringLiteral("--convert-splines"), in, QStringLiteral("-o"), dir.filePath(QStringLiteral("out.dxf"))});
        QCOMPARE(r.status, int(TRACE_LOAD));
        const qint64 mb = dxf::max_converted_bytes() >> 20;
        QVERIFY2(r.err.contains(QStringLiteral("plik ma %1 MB; konwerter czyta najwyżej %2 MB").arg(mb + 1).arg(mb)), qPrintable(r.err));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("out.dxf"))));
    }
};

VELMORA_TEST_MAIN(TestWriteTargets)
#include "test_write_targets.moc"
