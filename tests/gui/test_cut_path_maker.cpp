// The preview's cut path made on a thread of its own: the path is the one kerf_cut_path makes,
// only the newest request is delivered, a clear drops what is in the making, and the maker can go
// while a path is being made.
#include "gui/cut_path_maker.h"
#include "test_main.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace velmora;

namespace {

// A black square of 100 × 100 px at (50, 50) on 200 × 200 px; at 20 mm wide, 10 px a mm.
CutPathMaker::Request square(double kerf_mm, bool after_run = false)
{
    const QPolygonF outline({{50, 50}, {100, 50}, {150, 50}, {150, 100}, {150, 150}, {100, 150}, {50, 150}, {50, 100}});
    return {200, 200, 20.0, PathMode::Lines, {outline}, std::nullopt, kerf_mm, false, after_run};
}

// Many small squares: a path that takes a while to make.
CutPathMaker::Request grid(double kerf_mm)
{
    CutPathMaker::Request r = square(kerf_mm);
    r.img_w = r.img_h = 4000;
    r.contours.clear();
    for (int y = 0; y < 4000; y += 20)
        for (int x = 0; x < 4000; x += 20)
            r.contours.push_back(QPolygonF({{x + 2.0, y + 2.0}, {x + 10.0, y + 2.0}, {x + 18.0, y + 2.0}, {x + 18.0, y + 10.0},
                                            {x + 18.0, y + 18.0}, {x + 10.0, y + 18.0}, {x + 2.0, y + 18.0}, {x + 2.0, y + 10.0}}));
    r.mm_width = 400;
    return r;
}

CutPath made_directly(const CutPathMaker::Request& r)
{
    return kerf_cut_path(r.img_w, r.img_h, r.mm_width, r.path_mode, r.contours, r.geom, r.kerf_mm, r.material_white);
}

}  // namespace

class TestCutPathMaker : public QObject {
    Q_OBJECT
private slots:
    void delivers_the_path_kerf_cut_path_makes()
    {
        CutPathMaker maker;
        QSignalSpy made(&maker, &CutPathMaker::made);
        maker.request(square(1.0, true));
        QVERIFY(maker.busy());
        QTRY_VERIFY_WITH_TIMEOUT(!maker.busy(), 10000);
        QCOMPARE(made.size(), 1);
        const CutPath cut = made[0][0].value<CutPath>();
        QCOMPARE(made[0][1].toBool(), true);
        // 5 px outside the square.
        const QRectF box = cut.path.boundingRect();
        QVERIFY2(std::abs(box.left() - 45) < 0.5 && std::abs(box.right() - 155) < 0.5, qPrintable(QString::number(box.left())));
        QCOMPARE(cut.path, made_directly(square(1.0)).path);
    }

    // Requests made while a path is being made: the one in the making and the ones replaced by a
    // newer request are never shown.
    void only_the_newest_request_is_delivered()
    {
        CutPathMaker maker;
        QSignalSpy made(&maker, &CutPathMaker::made);
        maker.request(grid(0.5));
        maker.request(square(1.0));
        maker.request(square(2.0));
        QTRY_VERIFY_WITH_TIMEOUT(!maker.busy(), 30000);
        QCOMPARE(made.size(), 1);
        QCOMPARE(made[0][0].value<CutPath>().path, made_directly(square(2.0)).path);
    }

    void a_clear_drops_what_is_in_the_making()
    {
        CutPathMaker maker;
        QSignalSpy made(&maker, &CutPathMaker::made);
        maker.request(grid(0.5));
        maker.request(square(1.0));
        maker.clear();
        QTRY_VERIFY_WITH_TIMEOUT(!maker.busy(), 30000);
        QCoreApplication::processEvents();
        QCOMPARE(made.size(), 0);
        // It makes paths again afterwards.
        maker.request(square(1.0));
        QTRY_COMPARE_WITH_TIMEOUT(made.size(), 1, 10000);
    }

    // The window goes while a path is made: the maker waits for it, so that no thread outlives
    // the window (and the program's end) still working.
    void it_can_go_while_a_path_is_made()
    {
        auto maker = std::make_unique<CutPathMaker>();
        maker->request(grid(0.5));
        QVERIFY(maker->busy());
        maker.reset();
        QCOMPARE(CutPathMaker::paths_in_making(), 0);
        QCoreApplication::processEvents();
    }
};

VELMORA_TEST_MAIN(TestCutPathMaker)
#include "test_cut_path_maker.moc"
