// Proposed bridges in the real window: the bridge bar's button shows them dashed on the preview, a
// click on one removes it, Enter or the accept button turns them into ordinary bridge strokes,
// Escape drops them, and the island read-out says what would remain.
#include "common/settings_store.h"
#include "gui/message_box.h"
#include "test_main.h"
#include "window_parts.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QtTest>

#include <opencv2/imgproc.hpp>

using namespace velmora;

namespace {
// A black ring (the letter O) with two dots in its hole: two islands in black material, 400 × 300
// px, 0.8 px per mm at the default export width.
cv::Mat ring_with_two_dots()
{
    cv::Mat img(300, 400, CV_8UC3, cv::Scalar(255, 255, 255));
    cv::circle(img, cv::Point(200, 150), 100, cv::Scalar(0, 0, 0), cv::FILLED);
    cv::circle(img, cv::Point(200, 150), 70, cv::Scalar(255, 255, 255), cv::FILLED);
    cv::circle(img, cv::Point(165, 150), 8, cv::Scalar(0, 0, 0), cv::FILLED);
    cv::circle(img, cv::Point(235, 150), 8, cv::Scalar(0, 0, 0), cv::FILLED);
    return img;
}

void settle(Velmora& w)
{
    QTRY_VERIFY_WITH_TIMEOUT(test::idle(w) && !w.contours().empty(), 15000);
}

QPushButton* button(Velmora& w, const char* name)
{
    return test::part<QPushButton>(w, name);
}

// Loads the picture and enters bridge mode with bridges 10 mm (8 px) wide.
void start(Velmora& w, const cv::Mat& img)
{
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.pictures().load_picture(img.clone());
    settle(w);
    button(w, "btn_bridge")->setChecked(true);
    test::part<QDoubleSpinBox>(w, "spin_bridge_w")->setValue(10.0);
}

void propose(Velmora& w)
{
    QTest::mouseClick(button(w, "btn_bridge_propose"), Qt::LeftButton);
}

QPoint on_screen(PreviewWidget* p, QPointF src)
{
    return (p->offset() + src * p->zoom()).toPoint();
}

QString message(Velmora& w)
{
    return w.statusBar()->currentMessage();
}
}  // namespace

class TestBridgeProposalsWindow : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        open_settings()->clear();
        set_message_box_hook({});
    }

    void proposals_wait_for_an_answer_and_a_click_removes_one()
    {
        Velmora w;
        start(w, ring_with_two_dots());
        QCOMPARE(w.corrections().islands_count(), 2);
        QVERIFY(!button(w, "btn_bridge_accept")->isVisible());
        const int runs = w.cycle().requests();

        propose(w);
        PreviewWidget* p = test::preview_of(w);
        QCOMPARE(w.corrections().proposals().size(), std::size_t(2));
        QCOMPARE(p->proposals().size(), std::size_t(2));
        for (const ViewStroke& v : p->proposals()) {
            QCOMPARE(v.tool, StrokeTool::Bridge);
            QCOMPARE(v.w_px, 8.0);
        }
        QVERIFY(button(w, "btn_bridge_accept")->isVisible());
        QVERIFY(message(w).startsWith(QStringLiteral("Propozycje mostków: 2")));
        auto* label = test::part<QLabel>(w, "lbl_islands");
        QVERIFY2(label->text().endsWith(QStringLiteral("  ·  po przyjęciu mostków: 0")), qPrintable(label->text()));
        // Nothing is a stroke yet, and nothing runs.
        QVERIFY(w.session().strokes().empty());
        QCOMPARE(w.cycle().requests(), runs);

        // A click on the first proposal's middle removes it; no line is started.
        const ViewStroke first = p->proposals()[0];
        const QPointF middle = (first.pts.front() + first.pts.back()) / 2;
        QTest::mouseClick(p, Qt::LeftButton, Qt::NoModifier, on_screen(p, middle));
        QCOMPARE(p->proposals().size(), std::size_t(1));
        QVERIFY(!p->drawing());
        QVERIFY(w.session().strokes().empty());
        QVERIFY2(label->text().endsWith(QStringLiteral("  ·  po przyjęciu mostków: 1")), qPrintable(label->text()));
        // A click beside any proposal draws as before.
        QTest::mouseClick(p, Qt::LeftButton, Qt::NoModifier, on_screen(p, {20, 20}));
        QVERIFY(p->drawing());
        p->cancel_drawing();

        // Enter accepts the rest as a bridge stroke of the bar's width and recalculates.
        const ViewStroke kept = p->proposals()[0];
        QTest::keyClick(p, Qt::Key_Return);
        QVERIFY(p->proposals().empty());
        QVERIFY(w.corrections().proposals().empty());
        QVERIFY(!button(w, "btn_bridge_accept")->isVisible());
        QCOMPARE(w.session().strokes().size(), std::size_t(1));
        const EditStroke& s = w.session().strokes()[0];
        QCOMPARE(s.tool, StrokeTool::Bridge);
        QCOMPARE(s.w_mm, 10.0);
        QCOMPARE(s.pts, kept.pts);
        QCOMPARE(w.cycle().requests(), runs + 1);
        QCOMPARE(message(w), QStringLiteral("✔  Przyjęto mostki: 1"));
        settle(w);
        QCOMPARE(w.corrections().islands_count(), 1);  // the dot whose bridge was removed
        QVERIFY(!label->text().contains(QStringLiteral("po przyjęciu")));
    }

    void the_button_accepts_them_all_and_they_undo_like_strokes()
    {
        Velmora w;
        start(w, ring_with_two_dots());
        propose(w);
        QCOMPARE(w.corrections().proposals().size(), std::size_t(2));
        QTest::mouseClick(button(w, "btn_bridge_accept"), Qt::LeftButton);
        QCOMPARE(w.session().strokes().size(), std::size_t(2));
        QVERIFY(test::preview_of(w)->proposals().empty());
        QCOMPARE(test::preview_of(w)->strokes().size(), std::size_t(2));
        settle(w);
        QCOMPARE(w.corrections().islands_count(), 0);
        QVERIFY(test::part<QLabel>(w, "lbl_islands")->isHidden());
        // Ordinary strokes: Undo takes the last one back.
        QTest::mouseClick(button(w, "btn_bridge_undo"), Qt::LeftButton);
        QCOMPARE(w.session().strokes().size(), std::size_t(1));
        // Nothing left to propose for: the message says so.
        QTest::keyClick(test::preview_of(w), Qt::Key_Return);
        settle(w);
        QCOMPARE(w.corrections().islands_count(), 1);
        propose(w);
        QCOMPARE(w.corrections().proposals().size(), std::size_t(1));
    }

    void escape_drops_them_then_leaves_the_mode()
    {
        Velmora w;
        start(w, ring_with_two_dots());
        propose(w);
        QCOMPARE(w.corrections().proposals().size(), std::size_t(2));
        const int runs = w.cycle().requests();
        QTest::keyClick(w.focusWidget() ? w.focusWidget() : &w, Qt::Key_Escape);
        QVERIFY(w.corrections().proposals().empty());
        QVERIFY(test::preview_of(w)->proposals().empty());
        QVERIFY(button(w, "btn_bridge")->isChecked());
        QCOMPARE(message(w), QStringLiteral("Odrzucono propozycje mostków"));
        QVERIFY(w.session().strokes().empty());
        QVERIFY(!test::part<QLabel>(w, "lbl_islands")->text().contains(QStringLiteral("po przyjęciu")));
        QCOMPARE(w.cycle().requests(), runs);
        QTest::keyClick(w.focusWidget() ? w.focusWidget() : &w, Qt::Key_Escape);
        QVERIFY(!button(w, "btn_bridge")->isChecked());
    }

    void without_islands_there_is_nothing_to_propose()
    {
        cv::Mat img(300, 400, CV_8UC3, cv::Scalar(255, 255, 255));
        cv::circle(img, cv::Point(200, 150), 100, cv::Scalar(0, 0, 0), cv::FILLED);
        cv::circle(img, cv::Point(200, 150), 70, cv::Scalar(255, 255, 255), cv::FILLED);
        Velmora w;
        start(w, img);
        propose(w);
        QVERIFY(w.corrections().proposals().empty());
        QCOMPARE(message(w), QStringLiteral("Brak wysp — nie ma czego łączyć."));
        QVERIFY(!button(w, "btn_bridge_accept")->isVisible());
    }
};

VELMORA_TEST_MAIN(TestBridgeProposalsWindow)
#include "test_bridge_proposals_window.moc"
