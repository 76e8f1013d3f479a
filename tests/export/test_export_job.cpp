// The export job: a traced picture's file in each format (built, written safely, checked when
// asked, with the facts its confirmation needs), no SVG for a picture without an outline, an old
// file kept when writing fails; and the spline conversion of a file, with the step that failed.
#include "common/texts.h"
#include "export/export_job.h"
#include "file_size_limit.h"
#include "test_main.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmora;

namespace {

constexpr int W = 400, H = 300;
constexpr double MM_WIDTH = 200.0;

// A square and a hexagon, 400 × 300 px.
ContourList shapes()
{
    ContourList c;
    c.push_back(QPolygonF({{40, 40}, {120, 40}, {200, 40}, {200, 120}, {200, 200}, {120, 200}, {40, 200}, {40, 120}}));
    c.push_back(QPolygonF({{300, 100}, {340, 123}, {340, 177}, {300, 200}, {260, 177}, {260, 123}}));
    return c;
}

QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

const char* const SPLINE_DXF = "0\nSECTION\n2\nENTITIES\n0\nSPLINE\n8\nCut\n70\n8\n71\n3\n72\n8\n73\n4\n40\n0\n40\n0\n40\n0\n40\n0\n"
                               "40\n1\n40\n1\n40\n1\n40\n1\n10\n0\n20\n0\n10\n10\n20\n20\n10\n20\n20\n20\n10\n40\n20\n0\n"
                               "0\nENDSEC\n0\nEOF\n";

}  // namespace

class TestExportJob : public QObject {
    Q_OBJECT

private slots:
    void each_format_is_written_with_its_facts_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<int>("profile");
        QTest::addColumn<bool>("check");
        for (const ExportFormat& f : export_formats()) {
            const QString ext = QString::fromLatin1(f.extension);
            QTest::addRow("%s standard", f.extension) << ext << int(ExportProfile::Standard) << false;
            QTest::addRow("%s lines, checked", f.extension) << ext << int(ExportProfile::Lines) << true;
        }
        QTest::newRow("dxf r12, checked") << "dxf" << int(ExportProfile::R12) << true;
    }
    void each_format_is_written_with_its_facts()
    {
        QFETCH(QString, extension);
        QFETCH(int, profile);
        QFETCH(bool, check);
        const ExportFormat& format = *export_format_for(extension);
        const ContourList contours = shapes();
        const std::optional<TraceGeometry> none;
        const TracedPicture traced{W, H, MM_WIDTH, PathMode::Lines, contours, none};
        const ExportOptions options{ExportProfile(profile), DEFAULT_CHORD_TOL_MM, 2};
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("cut.") + extension);

        const Outcome<ExportedFile> done = export_file(format, options, path, traced, check);
        QVERIFY2(done.ok(), qPrintable(done.error()));
        // The facts are those of the geometry the file was written from, and the file its document.
        const ExportGeometry expected = build_export_geometry(W, H, MM_WIDTH, PathMode::Lines, contours, none, options);
        QCOMPARE(done->geometry.polylines.size(), std::size_t(2));
        QCOMPARE(done->geometry.mode, expected.mode);
        QCOMPARE(done->geometry.profile, expected.profile);
        QVERIFY(done->file.written);
        QCOMPARE(read(path), *format.document(expected, 1));
        QCOMPARE(done->file.check.has_value(), check);
        if (check) {
            QVERIFY2(done->file.check->within(), qPrintable(done->file.check->error));
            QVERIFY(done->file.check_ms > 0);  // the check read the file back: its time was taken
        } else {
            QCOMPARE(done->file.check_ms, 0.0);  // no check, no check time
        }
    }

    // One geometry, several files: what velmora-trace does with -o a.dxf -o a.svg.
    void one_geometry_goes_to_several_files()
    {
        const ContourList contours = shapes();
        const std::optional<TraceGeometry> none;
        const TracedPicture traced{W, H, MM_WIDTH, PathMode::Lines, contours, none};
        const ExportGeometry g = build_export_geometry(W, H, MM_WIDTH, PathMode::Lines, contours, none);
        QTemporaryDir dir;
        for (const ExportFormat& f : export_formats()) {
            const QString path = dir.filePath(QStringLiteral("a.") + QLatin1String(f.extension));
            const Outcome<WrittenFile> file = save_export(f, path, g, traced, 1, true);
            QVERIFY2(file.ok(), qPrintable(file.error()));
            QVERIFY(file->written && file->check && file->check->within());
            QCOMPARE(read(path), *f.document(g, 1));
        }
    }

    // No outline: the SVG writer makes no document, so no file and no check, and that is no
    // failure; DXF and PLT write a drawing without outlines. (The window and velmora-trace ask
    // for no file without an outline.)
    void a_picture_without_an_outline_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<bool>("written");
        QTest::newRow("dxf") << "dxf" << true;
        QTest::newRow("svg") << "svg" << false;
        QTest::newRow("plt") << "plt" << true;
    }
    void a_picture_without_an_outline()
    {
        QFETCH(QString, extension);
        QFETCH(bool, written);
        const ContourList contours;
        const std::optional<TraceGeometry> none;
        const TracedPicture traced{W, H, MM_WIDTH, PathMode::Lines, contours, none};
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("empty.") + extension);
        const Outcome<ExportedFile> done = export_file(*export_format_for(extension), {}, path, traced, true);
        QVERIFY(done.ok());
        QVERIFY(done->geometry.polylines.empty());
        QCOMPARE(done->file.written, written);
        QCOMPARE(done->file.check.has_value(), written);
        QCOMPARE(QFileInfo::exists(path), written);
    }

    // A file that cannot be written gives the reason, and an existing one stays as it was.
    void a_failed_write_gives_the_reason_and_keeps_the_old_file()
    {
        const ContourList contours = shapes();
        const std::optional<TraceGeometry> none;
        const TracedPicture traced{W, H, MM_WIDTH, PathMode::Lines, contours, none};
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("cut.dxf"));
        QVERIFY(QDir().mkdir(folder));
        const Outcome<ExportedFile> refused = export_file(export_formats()[0], {}, folder, traced, true);
        QVERIFY(!refused.ok());
        QCOMPARE(refused.error(), T("cel jest folderem, nie zwykłym plikiem; nic nie zapisano"));

        const QString old = dir.filePath(QStringLiteral("old.svg"));
        write(old, "old drawing");
        {
            test::FileSizeLimit full(8);
            QVERIFY(full.active());
            const Outcome<ExportedFile> failed = export_file(export_formats()[1], {}, old, traced, false);
            QVERIFY(!failed.ok());
            QVERIFY(!failed.error().isEmpty());
        }
        QCOMPARE(read(old), QByteArray("old drawing"));
    }

    // The spline converter for a file: the count, or the reason with the step it failed at.
    void the_spline_conversion_of_a_file()
    {
        QTemporaryDir dir;
        const QString in = dir.filePath(QStringLiteral("part.dxf"));
        write(in, SPLINE_DXF);
        const QString out = dir.filePath(QStringLiteral("part_converted.dxf"));
        const SplineFileOutcome done = convert_spline_file_to(in, out);
        QVERIFY2(done.converted.ok(), qPrintable(done.converted.error()));
        QCOMPARE(*done.converted, 1);
        QCOMPARE(read(out), dxf::convert_splines(SPLINE_DXF)->text);
        QVERIFY(!read(out).contains("SPLINE"));
    }

    void a_failed_conversion_names_its_step_data()
    {
        QTest::addColumn<int>("reader");  // 0 the program's, 1 one that refuses, 2 one whose result is too large
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("says");
        QTest::newRow("no input") << 0 << "missing.dxf" << "out.dxf" << int(JobStep::Read) << QString();
        QTest::newRow("the input is a folder") << 0 << "folder" << "out.dxf" << int(JobStep::Read)
                                               << T("wejście jest folderem, nie zwykłym plikiem");
        QTest::newRow("the output is a folder") << 0 << "part.dxf" << "folder" << int(JobStep::Write)
                                                << T("cel jest folderem, nie zwykłym plikiem; nic nie zapisano");
        QTest::newRow("the reader refuses") << 1 << "part.dxf" << "out.dxf" << int(JobStep::Read) << "refused";
        QTest::newRow("the result would be too large") << 2 << "part.dxf" << "out.dxf" << int(JobStep::Write) << dxf::too_large_message();
    }
    void a_failed_conversion_names_its_step()
    {
        QFETCH(int, reader);
        QFETCH(QString, input);
        QFETCH(QString, output);
        QFETCH(int, step);
        QFETCH(QString, says);
        QTemporaryDir dir;
        write(dir.filePath(QStringLiteral("part.dxf")), SPLINE_DXF);
        QVERIFY(QDir().mkdir(dir.filePath(QStringLiteral("folder"))));
        const SplineFileReader readers[] = {
            dxf::convert_spline_file,
            [](const QString&) -> Outcome<dxf::Conversion> { return Failure{QStringLiteral("refused")}; },
            [](const QString&) -> Outcome<dxf::Conversion> { return dxf::Conversion{{}, 0, true}; }};
        const SplineFileOutcome done = convert_spline_file_to(dir.filePath(input), dir.filePath(output), readers[reader]);
        QVERIFY(!done.converted.ok());
        QCOMPARE(int(done.failed_step), step);
        QVERIFY(!done.converted.error().isEmpty());
        if (!says.isEmpty()) QCOMPARE(done.converted.error(), says);
        if (output != QLatin1String("folder")) QVERIFY(!QFileInfo::exists(dir.filePath(output)));
    }
};

VELMORA_TEST_MAIN(TestExportJob)
#include "test_export_job.moc"
