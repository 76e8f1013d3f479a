// Path data as potrace and other programs write it.
#include "test_main.h"
#include "vectorize/svg_path_reader.h"

#include <QtTest>

#include <cmath>

using namespace velmora;

// Registers PotracePath with Qt's meta-type system, which QTest::addColumn needs before it can
// hold whole expected paths as table data.
Q_DECLARE_METATYPE(velmora::PotracePath)

namespace {
// Builds the straight segment that the parser is expected to emit from (x0, y0) to (x1, y1), so
// that the expected rows stay short.
Segment L(double x0, double y0, double x1, double y1)
{
    return Segment::line({x0, y0}, {x1, y1});
}
// Builds the expected cubic from its start point, its two control points and its end point, in
// that order.
Segment C(double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3)
{
    return Segment::cubic({x0, y0}, {x1, y1}, {x2, y2}, {x3, y3});
}
}  // namespace

// Each *_data slot fills a QTest table, and the slot of the same name without the suffix then runs
// once for each row, reading the row's columns through QFETCH.
class TestSvgPathReader : public QObject {
    Q_OBJECT
private slots:
    void parses_data()
    {
        QTest::addColumn<QByteArray>("d");
        QTest::addColumn<PotracePath>("expected");
        // Z appends a closing line from the current point (10, 10) back to the sub-path start (0,
        // 0).
        QTest::newRow("absolute lines, closed") << QByteArray("M0 0 L10 0 L10 10 Z")
                                                << PotracePath{L(0, 0, 10, 0), L(10, 0, 10, 10), L(10, 10, 0, 0)};
        // Pairs after m are implicit relative line-tos: (10, 10), then +5,0 gives (15, 10), then
        // +0,5 gives (15, 15), and z closes the path to (10, 10).
        QTest::newRow("relative, implicit repeats after m")
            << QByteArray("m10 10 5 0 0 5 z") << PotracePath{L(10, 10, 15, 10), L(15, 10, 15, 15), L(15, 15, 10, 10)};
        // Relative c offsets are all taken from the segment's start: 2890−32 = 2858 and 6400−4 =
        // 6396; the second cubic starts at (2830, 6430), and +92,−26 takes it to (2922, 6404),
        // from which z draws a line back to (2890, 6400).
        QTest::newRow("potrace style cubic, already closed")
            << QByteArray("M2890 6400 c-32 -4 -60 10 -60 30 c0 10 20 -6 92 -26 z")
            << PotracePath{C(2890, 6400, 2858, 6396, 2830, 6410, 2830, 6430),
                           C(2830, 6430, 2830, 6440, 2850, 6424, 2922, 6404), L(2922, 6404, 2890, 6400)};
        // The pen is already back at (0, 0) when z comes, so z emits no zero-length segment and
        // the path has two segments, not three.
        QTest::newRow("z adds nothing when closed") << QByteArray("M0 0 l5 0 l-5 0 z")
                                                    << PotracePath{L(0, 0, 5, 0), L(5, 0, 0, 0)};
        // The pairs after the first three continue as a further C whose start is the previous end
        // (3, 0).
        QTest::newRow("implicit repeated cubics")
            << QByteArray("M0,0 C1,1 2,1 3,0 4,-1 5,-1 6,0")
            << PotracePath{C(0, 0, 1, 1, 2, 1, 3, 0), C(3, 0, 4, -1, 5, -1, 6, 0)};
        // H and h change only x, V and v only y: (1,1) → (4,1) → (4,4) → (2,4) → (2,1).
        QTest::newRow("H and V, both forms") << QByteArray("M1 1 H4 v3 h-2 V1")
                                             << PotracePath{L(1, 1, 4, 1), L(4, 1, 4, 4), L(4, 4, 2, 4), L(2, 4, 2, 1)};
        // S takes the mirror of the previous second control point (1, 1) about the current point
        // (1, 0), which gives (1, −1) as its first control point.
        QTest::newRow("smooth cubic reflects the control point")
            << QByteArray("M0 0 C0 1 1 1 1 0 S2 -1 2 0")
            << PotracePath{C(0, 0, 0, 1, 1, 1, 1, 0), C(1, 0, 1, -1, 2, -1, 2, 0)};
        // The cubic controls lie two thirds of the way from each end toward the quadratic control
        // (3, 3): (0, 0) gives (2, 2), and (6, 0) gives (6 − 2, 2) = (4, 2).
        QTest::newRow("quadratic becomes the equal cubic") << QByteArray("M0 0 Q3 3 6 0")
                                                            << PotracePath{C(0, 0, 2, 2, 4, 2, 6, 0)};
        // A sign or a second decimal point starts a new number, and exponents are read: "-1-2" is
        // (−1, −2), ".5.5" is (0.5, 0.5), and "+3e1-1" is (30, −1).
        QTest::newRow("numbers run together") << QByteArray("M-1-2L.5.5+3e1-1")
                                              << PotracePath{L(-1, -2, 0.5, 0.5), L(0.5, 0.5, 30, -1)};
        // Each Z closes back to the start of its own sub-path, and the segments of both sub-paths
        // come back in one flat list.
        QTest::newRow("two sub-paths") << QByteArray("M0 0 L1 0 Z M5 5 L6 5 Z")
                                       << PotracePath{L(0, 0, 1, 0), L(1, 0, 0, 0), L(5, 5, 6, 5), L(6, 5, 5, 5)};
        // Empty input is a success and yields no segments, not an error.
        QTest::newRow("empty") << QByteArray("") << PotracePath{};
    }
    void parses()
    {
        QFETCH(QByteArray, d);
        QFETCH(PotracePath, expected);
        // The string_view is given an explicit length, so the parser reads exactly the array's
        // bytes whether or not a terminator follows them.
        const auto got = parse_path_data(std::string_view(d.constData(), static_cast<std::size_t>(d.size())));
        // On failure the parser's error text becomes the test's failure message.
        QVERIFY2(got.ok(), qPrintable(got.error()));
        // The sizes are compared first, so the indexed comparison below stays inside both lists.
        QCOMPARE(got->size(), expected.size());
        // The failure message is the index of the first segment that differs.
        for (std::size_t i = 0; i < expected.size(); ++i) QVERIFY2((*got)[i] == expected[i], qPrintable(QString::number(i)));
    }

    void arcs_follow_their_circle_data()
    {
        // From (0, 0) to (10, 0), radius 5 or 10; the centre is where the flags put it.
        QTest::addColumn<QByteArray>("d");
        QTest::addColumn<QPointF>("centre");
        QTest::addColumn<double>("radius");
        QTest::addColumn<double>("below");  // a point of the arc has y of this sign
        // Centre (5, 0) with radius 5: the half circle reaches y = −5, on the side that "below" =
        // −1 asks for.
        QTest::newRow("half circle, sweep 1") << QByteArray("M0 0 A5 5 0 0 1 10 0") << QPointF(5, 0) << 5.0 << -1.0;
        // Flipping the sweep flag mirrors the same half circle to y = +5.
        QTest::newRow("half circle, sweep 0") << QByteArray("M0 0 A5 5 0 0 0 10 0") << QPointF(5, 0) << 5.0 << 1.0;
        // A radius of 1 cannot span the chord of 10, so the radii are scaled up until they just
        // do, 5 here, which puts the centre at the chord's midpoint.
        QTest::newRow("radius too small is scaled") << QByteArray("M0 0 A1 1 0 0 1 10 0") << QPointF(5, 0) << 5.0 << -1.0;
        // After the rotation, "11" is read as the large-arc flag 1 followed by the sweep flag 1.
        // The centre lies √(10² − 5²) = √75 from the chord's midpoint, and the large arc takes the
        // centre at −√75.
        QTest::newRow("large arc, relative, flags run together")
            << QByteArray("M0 0 a10 10 0 11 10 0") << QPointF(5, -std::sqrt(75.0)) << 10.0 << -1.0;
        // The small arc takes the centre at +√75, so the arc stays near the chord and dips only to
        // y = √75 − 10 ≈ −1.34.
        QTest::newRow("small arc") << QByteArray("M0 0 A10 10 0 0 1 10 0") << QPointF(5, std::sqrt(75.0)) << 10.0 << -1.0;
    }
    void arcs_follow_their_circle()
    {
        QFETCH(QByteArray, d);
        QFETCH(QPointF, centre);
        QFETCH(double, radius);
        QFETCH(double, below);
        const auto path = parse_path_data(std::string_view(d.constData(), static_cast<std::size_t>(d.size())));
        QVERIFY2(path.ok(), qPrintable(path.error()));
        QVERIFY(!path->empty());
        // The last segment must end exactly at the arc's end point (10, 0).
        QCOMPARE(path->back().end(), QPointF(10, 0));
        bool side_seen = false;
        for (const Segment& s : *path) {
            // Arcs are checked to come out only as cubics, never as lines.
            QCOMPARE(s.kind, Segment::Kind::Cubic);
            // A step of 0.125 is exact in binary, so the loop samples nine points, including t =
            // 1.0.
            for (double t = 0; t <= 1.0; t += 0.125) {
                const QPointF p = seg_point(s, t);
                // Each sample must lie on the circle within a tolerance relative to the radius,
                // 1e-4 for radius 10.
                QVERIFY2(std::abs(std::hypot(p.x() - centre.x(), p.y() - centre.y()) - radius) < 1e-5 * radius,
                         qPrintable(QStringLiteral("%1, %2").arg(p.x()).arg(p.y())));
                // The arc must pass more than one unit onto the expected side. The small arc's
                // −1.34 clears this, and an arc bowed the other way never does.
                side_seen |= p.y() * below > 1;
            }
        }
        QVERIFY(side_seen);
    }

    void rejects_data()
    {
        QTest::addColumn<QByteArray>("d");
        // L needs a full coordinate pair, and "1" alone is only half of one.
        QTest::newRow("missing coordinate") << QByteArray("M0 0 L1");
        // Path data must begin with a move-to command.
        QTest::newRow("number first") << QByteArray("10 10");
        QTest::newRow("unknown command") << QByteArray("M0 0 B5 5");
        // The arc flags accept only the single digits 0 and 1.
        QTest::newRow("arc flag not 0 or 1") << QByteArray("M0 0 A5 5 0 2 1 10 0");
        QTest::newRow("garbage") << QByteArray("M0 0 L1 x");
    }
    void rejects()
    {
        QFETCH(QByteArray, d);
        const auto got = parse_path_data(std::string_view(d.constData(), static_cast<std::size_t>(d.size())));
        // The result converts to false when parsing failed.
        QVERIFY(!got);
        // Only the fixed prefix of the message is checked, so the position that follows it may be
        // anything.
        QVERIFY(got.error().startsWith(QStringLiteral("błędne dane ścieżki SVG przy znaku ")));
    }

    void reads_files()
    {
        // The temporary folder and every file written into it are removed when dir goes out of
        // scope.
        QTemporaryDir dir;
        // Writes the content under the given name and returns the full path for read_svg_paths.
        const auto write = [&](const char* name, const QByteArray& content) {
            QFile f(dir.filePath(name));
            f.open(QIODevice::WriteOnly);
            f.write(content);
            return dir.filePath(name);
        };
        // The two path elements quote their attributes differently, once with double and once with
        // single quotes, and the element whose name merely starts with "path" must not count.
        const QString good = write("good.svg",
                                   "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\">\n"
                                   "<g transform=\"translate(0,10) scale(0.1,-0.1)\">\n<path d=\"M0 0 L10 0 L0 10 z\"/>\n"
                                   "<path fill='#000' d='M50 50 l5 0 0 5 z'/>\n<pathology d=\"M9 9 L1 1\"/>\n</g></svg>\n");
        const auto paths = read_svg_paths(good);
        QVERIFY(paths);
        QCOMPARE(paths->size(), std::size_t(2));  // the group transform is not applied; <pathology> is no path
        // The first segment keeps its raw coordinates, which shows that the group's translate and
        // scale were not applied.
        QCOMPARE((*paths)[0][0], L(0, 0, 10, 0));
        // The relative l runs (50,50) → (55,50) → (55,55), so segment 1 of the second path is the
        // line from (55, 50) to (55, 55).
        QCOMPARE((*paths)[1][1], L(55, 50, 55, 55));

        // A file with no path elements reads as a success with an empty list.
        QVERIFY(read_svg_paths(write("empty.svg", "<svg></svg>"))->empty());
        // Each failure says why.
        QCOMPARE(read_svg_paths(write("garbled.svg", "\x89PNG\r\n\x1a\n not an svg at all")).error(), QStringLiteral("brak elementu svg"));
        // A path element cut off before its end gives a distinct message.
        QCOMPARE(read_svg_paths(write("truncated.svg", "<svg><path d=\"M0 0 L10 0 L0 10")).error(), QStringLiteral("niedokończony element path"));
        // An error in the d attribute comes back with the path parser's message.
        QVERIFY(read_svg_paths(write("bad.svg", "<svg><path d=\"M0 0 L10 q\"/></svg>")).error().startsWith(QStringLiteral("błędne dane")));
        // Only a non-empty error is required for a missing file, not any fixed text.
        QVERIFY(!read_svg_paths(dir.filePath("missing.svg")).error().isEmpty());
    }
};

// The macro provides main() for this QTest class.
VELMORA_TEST_MAIN(TestSvgPathReader)
#include "test_svg_path_reader.moc"
