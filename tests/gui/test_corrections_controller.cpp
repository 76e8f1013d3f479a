// Bridge mode in the real window: strokes drawn on the preview, when they are recalculated, how
// they reach a run, the island counts, and exports that wait for pending corrections.
#include "common/settings_store.h"
#include "diagnostics/breadcrumbs.h"
#include "fake_potrace.h"
#include "gui/export_controller.h"
#include "gui/file_dialogs.h"
#include "gui/message_box.h"
#include "test_main.h"
#include "window_parts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <opencv2/imgproc.hpp>

using namespace velmora;

namespace {
// A black ring (the letter O) with a dot in its hole: one island in black material.
cv::Mat ring_with_dot(int w = 400, int h = 300)
{
    // White 3-channel image; the dot of radius 10 sits in the ring's 70-radius hole, unconnected
    // to the 100-radius ring.
    cv::Mat img(h, w, CV_8UC3, cv::Scalar(255, 255, 255));
    cv::circle(img, cv::Point(w / 2, h / 2), 100, cv::Scalar(0, 0, 0), cv::FILLED);
    cv::circle(img, cv::Point(w / 2, h / 2), 70, cv::Scalar(255, 255, 255), cv::FILLED);
    cv::circle(img, cv::Point(w / 2, h / 2), 10, cv::Scalar(0, 0, 0), cv::FILLED);
    return img;
}

void settle(Velmora& w)
{
    // Waits up to 15 s. The contour check keeps an idle window that has no traced result yet from
    // counting as settled.
    QTRY_VERIFY_WITH_TIMEOUT(test::idle(w) && !w.contours().empty(), 15000);
}

void load(Velmora& w, const cv::Mat& img)
{
    // clone hands the window its own pixel buffer, independent of the caller's Mat.
    w.pictures().load_picture(img.clone());
    settle(w);
}

QPushButton* button(Velmora& w, const char* name)
{
    return test::part<QPushButton>(w, name);
}

// A two-click line on the preview, in working-picture pixels.
void draw_line(Velmora& w, QPointF a, QPointF b)
{
    PreviewWidget* p = test::preview_of(w);
    // Picture pixels to widget pixels: the preview's offset plus the point scaled by its zoom,
    // rounded.
    const auto at = [p](QPointF s) { return (p->offset() + s * p->zoom()).toPoint(); };
    QTest::mouseClick(p, Qt::LeftButton, Qt::NoModifier, at(a));
    // The first click starts the line and the second finishes it.
    QTest::mouseClick(p, Qt::LeftButton, Qt::NoModifier, at(b));
}

void bridge_mode(Velmora& w, bool on)
{
    // Goes through the button's toggle handler, which may refuse and uncheck it again.
    button(w, "btn_bridge")->setChecked(on);
}

// The window-wide Escape shortcut, as the user presses it.
void escape(Velmora& w)
{
    // The key is only delivered to the shortcut once the window is active.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // Sends the key to the focused widget when there is one, as a real key press would.
    QTest::keyClick(w.focusWidget() ? w.focusWidget() : &w, Qt::Key_Escape);
}

QString message(Velmora& w)
{
    return w.statusBar()->currentMessage();
}
}  // namespace

class TestCorrectionsController : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Clears stored settings and the dialog hooks, so each test starts from defaults with no
        // answers left from the previous one.
        open_settings()->clear();
        set_message_box_hook({});
        set_save_file_hook({});
    }

    void switching_on_is_refused_without_a_picture_or_in_edge_mode()
    {
        Velmora w;
        w.show();
        bridge_mode(w, true);
        // The refusal puts the button back to unchecked and leaves the bridge bar hidden.
        QVERIFY(!button(w, "btn_bridge")->isChecked());
        QCOMPARE(message(w), QStringLiteral("Mostki: najpierw wczytaj grafikę (📂 Importuj)."));
        QVERIFY(test::part<QWidget>(w, "bridgebar")->isHidden());

        load(w, ring_with_dot());
        test::part<QCheckBox>(w, "chk_canny")->setChecked(true);
        bridge_mode(w, true);
        QVERIFY(!button(w, "btn_bridge")->isChecked());
        QCOMPARE(message(w), QStringLiteral("Mostki: tryb krawędzi (Canny) nie obsługuje mostków — wyłącz go w zakładce Kontur."));
        test::part<QCheckBox>(w, "chk_canny")->setChecked(false);
        // Turning edge mode off starts a new run; it must finish before bridge mode is tried
        // again.
        settle(w);

        bridge_mode(w, true);
        QVERIFY(test::part<QWidget>(w, "bridgebar")->isVisible());
        QVERIFY(test::preview_of(w)->draw_mode());
        QCOMPARE(message(w), QStringLiteral("Tryb mostków: narysuj mostki, potem ✔ Przelicz (Enter). Esc wyłącza tryb."));
        QVERIFY(breadcrumbs().last().endsWith(QStringLiteral("Tryb mostków: wł.")));
    }

    void the_pixel_read_out_follows_the_scale()
    {
        Velmora w;
        w.show();
        QCOMPARE(test::part<QLabel>(w, "lbl_bridge_px")->text(), QString());  // no picture, no scale
        load(w, ring_with_dot(2000, 300));
        // A 2000 px wide picture exported 500 mm wide gives 4 px per mm.
        test::part<QDoubleSpinBox>(w, "spin_val")->setValue(500.0);  // 4 px per mm
        auto* width = test::part<QDoubleSpinBox>(w, "spin_bridge_w");
        QCOMPARE(width->value(), 1.5);
        // The default 1.5 mm shows as 6.0 px.
        QCOMPARE(test::part<QLabel>(w, "lbl_bridge_px")->text(), QStringLiteral("≈ 6,0 px"));
        width->setValue(0.1);
        QCOMPARE(test::part<QLabel>(w, "lbl_bridge_px")->text(), QStringLiteral("≈ 0,4 px"));
        // The width is stored as soon as it changes.
        QCOMPARE(open_settings()->value(QStringLiteral("bridge/width_mm")).toDouble(), 0.1);
        settle(w);
        const int runs = w.cycle().requests();
        bridge_mode(w, true);
        draw_line(w, {10, 10}, {100, 10});
        // 0.1 mm is only 0.4 px here, so the stroke is drawn at least one pixel wide.
        QCOMPARE(test::preview_of(w)->strokes().front().w_px, 1.0);  // applied one pixel wide
        width->setValue(2.0);  // a new width is for new strokes only
        QCOMPARE(w.session().strokes().front().w_mm, 0.1);
        // A drawn stroke in bridge mode starts no run.
        QCOMPARE(w.cycle().requests(), runs);
    }

    void strokes_in_bridge_mode_wait_for_recalculate()
    {
        Velmora w;
        w.show();
        load(w, ring_with_dot());
        QCOMPARE(w.corrections().islands_count(), 1);
        auto* label = test::part<QLabel>(w, "lbl_islands");
        QVERIFY(label->isVisible());
        QCOMPARE(label->text(), QStringLiteral("⚠  1 wyspa wypadnie po wycięciu"));
        QVERIFY(label->toolTip().startsWith(QStringLiteral("Wyspa = fragment materiału wewnątrz wycięcia")));
        QVERIFY(label->toolTip().endsWith(QStringLiteral("\n\nMateriał: czarny (zmiana w pasku mostków).")));

        bridge_mode(w, true);
        // 10 mm at 0.8 px per mm.
        test::part<QDoubleSpinBox>(w, "spin_bridge_w")->setValue(10.0);  // 8 px at 0.8 px per mm
        const int runs = w.cycle().requests();
        // Three bridges tie the dot to the ring.
        draw_line(w, {200, 150}, {200, 60});
        draw_line(w, {200, 150}, {200, 240});
        draw_line(w, {200, 150}, {110, 150});
        QCOMPARE(w.session().strokes().size(), std::size_t(3));
        QCOMPARE(w.cycle().requests(), runs);
        // Nothing is queued either; the strokes only wait for the user.
        QVERIFY(!w.cycle().waiting());
        QVERIFY(w.corrections().pending());
        QVERIFY(button(w, "btn_bridge_apply")->isEnabled());
        // The clear button shows how many strokes it would remove.
        QCOMPARE(button(w, "btn_bridge_clear")->text(), QStringLiteral("✕ Wyczyść (3)"));
        QVERIFY(label->text().endsWith(QStringLiteral("  (przed przeliczeniem)")));
        QCOMPARE(test::preview_of(w)->strokes().size(), std::size_t(3));
        QVERIFY(breadcrumbs().last().endsWith(QStringLiteral("Mostki: nowe pociągnięcie (2 pkt)")));

        // Enter in the preview: one run with all three.
        QTest::keyClick(test::preview_of(w), Qt::Key_Return);
        // One run for all three strokes, not one per stroke.
        QCOMPARE(w.cycle().requests(), runs + 1);
        QVERIFY(breadcrumbs().last().endsWith(QStringLiteral("Mostki: przelicz (3 poprawek)")));
        settle(w);
        QVERIFY(!w.corrections().pending());
        QVERIFY(!button(w, "btn_bridge_apply")->isEnabled());
        // The three bars join the dot to the ring, so no island is left and the label hides.
        QCOMPARE(w.corrections().islands_count(), 0);
        QVERIFY(label->isHidden());
    }

    void escape_cancels_a_line_then_leaves_the_mode()
    {
        Velmora w;
        w.show();
        load(w, ring_with_dot());
        bridge_mode(w, true);
        draw_line(w, {200, 150}, {200, 60});
        PreviewWidget* p = test::preview_of(w);
        // The first click of a second line, which leaves it half drawn.
        QTest::mouseClick(p, Qt::LeftButton, Qt::NoModifier, (p->offset() + QPointF(50, 50) * p->zoom()).toPoint());
        QVERIFY(p->drawing());
        const int runs = w.cycle().requests();
        // The first Escape only drops the half-drawn line; the mode stays on.
        escape(w);
        QVERIFY(!p->drawing());
        QVERIFY(button(w, "btn_bridge")->isChecked());
        escape(w);
        QVERIFY(!button(w, "btn_bridge")->isChecked());
        QVERIFY(test::part<QWidget>(w, "bridgebar")->isHidden());
        QVERIFY(!p->draw_mode());
        // Leaving the mode recalculates the completed line drawn before it.
        QCOMPARE(w.cycle().requests(), runs + 1);  // the pending stroke is recalculated
        settle(w);
        escape(w);  // outside bridge mode: nothing
        QCOMPARE(w.cycle().requests(), runs + 1);
    }

    void undo_and_clear()
    {
        Velmora w;
        w.show();
        load(w, ring_with_dot());
        // A bridge and then a cut stroke. Undo takes the last one, so the bridge remains.
        w.corrections().set_strokes({{StrokeTool::Bridge, {{200, 150}, {200, 60}}, 10.0}, {StrokeTool::Cut, {{0, 0}}, 2.0}});
        // Outside bridge mode an undo recalculates at once.
        const int runs = w.cycle().requests();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w.session().strokes().size(), std::size_t(1));
        QCOMPARE(w.session().strokes().front().tool, StrokeTool::Bridge);
        QCOMPARE(w.cycle().requests(), runs + 1);
        QCOMPARE(message(w), QStringLiteral("↶  Cofnięto pociągnięcie (zostało: 1)"));
        settle(w);

        QStringList asked;
        QMessageBox::StandardButton answer = QMessageBox::No;
        // Records each box as "title|text" and answers with the button held in `answer`, read when
        // the box appears.
        set_message_box_hook([&](QMessageBox& box) {
            asked << box.windowTitle() + u'|' + box.text();
            return box.button(answer);
        });
        button(w, "btn_bridge_clear")->click();
        QCOMPARE(asked, QStringList{QStringLiteral("Wyczyść poprawki|Usunąć wszystkie poprawki (1)?\nTej operacji nie da się cofnąć.")});
        // Answering No leaves the strokes in place.
        QCOMPARE(w.session().strokes().size(), std::size_t(1));
        answer = QMessageBox::Yes;
        button(w, "btn_bridge_clear")->click();
        QVERIFY(w.session().strokes().empty());
        QCOMPARE(message(w), QStringLiteral("✕  Usunięto wszystkie poprawki"));
        QVERIFY(!button(w, "btn_bridge_undo")->isEnabled() && !button(w, "btn_bridge_clear")->isEnabled());
        QCOMPARE(button(w, "btn_bridge_clear")->text(), QStringLiteral("✕ Wyczyść"));
        // The undo and the confirmed clear each started one run.
        QCOMPARE(w.cycle().requests(), runs + 2);
    }

    void export_with_pending_strokes_recalculates_first()
    {
        QTemporaryDir dir;
        Velmora w;
        w.show();
        load(w, ring_with_dot());
        QStringList asked;
        // Returning an empty name acts like a cancelled dialog, so nothing is written; only the
        // titles are recorded.
        set_save_file_hook([&](const QString& title, const QString&, const QString&) {
            asked << title;
            return QString();
        });
        bridge_mode(w, true);
        test::part<QDoubleSpinBox>(w, "spin_bridge_w")->setValue(10.0);
        draw_line(w, {200, 150}, {200, 60});
        w.exports().export_dxf();
        // While strokes are pending the export first recalculates; it does not open the dialog
        // yet.
        QVERIFY(asked.isEmpty());
        QCOMPARE(message(w), QStringLiteral("Przeliczam mostki przed eksportem…"));
        QTRY_COMPARE_WITH_TIMEOUT(asked, QStringList{QStringLiteral("Zapisz DXF")}, 15000);
        QCOMPARE(w.corrections().islands_count(), 0);  // the dialog came after the recalculated result

        // A failed run drops the export and keeps the strokes pending.
        w.cycle().set_tracer({test::fake_potrace(dir.path(), QStringLiteral("hanging-potrace"), "sleep 5"), 200});
        draw_line(w, {200, 150}, {200, 240});
        asked.clear();
        w.exports().export_svg();
        QTRY_VERIFY_WITH_TIMEOUT(message(w).startsWith(QStringLiteral("Błąd wektoryzacji: ")), 15000);
        QVERIFY(!w.cycle().has_deferred_action());  // the export that waited for the result is dropped
        // Delivers queued events, so a deferred export would have asked for a file by now.
        QCoreApplication::sendPostedEvents();
        QVERIFY(asked.isEmpty());
        // The failed run does not count as applying the strokes.
        QVERIFY(w.corrections().pending());
        QVERIFY(button(w, "btn_bridge_apply")->isEnabled());
    }

    void closing_asks_before_corrections_are_lost_data()
    {
        QTest::addColumn<bool>("strokes");
        QTest::addColumn<bool>("exported");
        QTest::addColumn<bool>("more_after_export");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("closed");
        // The box appears only when strokes exist that were changed after the last export. Only
        // Yes lets the window close.
        QTest::newRow("no strokes") << false << false << false << int(QMessageBox::Cancel) << false << true;
        QTest::newRow("not exported, cancel") << true << false << false << int(QMessageBox::Cancel) << true << false;
        QTest::newRow("not exported, box closed") << true << false << false << int(QMessageBox::NoButton) << true << false;
        QTest::newRow("not exported, close") << true << false << false << int(QMessageBox::Yes) << true << true;
        QTest::newRow("exported") << true << true << false << int(QMessageBox::Cancel) << false << true;
        QTest::newRow("a stroke after the export") << true << true << true << int(QMessageBox::Cancel) << true << false;
    }
    void closing_asks_before_corrections_are_lost()
    {
        QFETCH(bool, strokes);
        QFETCH(bool, exported);
        QFETCH(bool, more_after_export);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, closed);
        QTemporaryDir dir;
        QStringList boxes;
        set_message_box_hook([&](QMessageBox& box) {
            boxes << box.windowTitle() + u'|' + box.text();
            // nullptr stands for a box closed without pressing any button.
            return answer == QMessageBox::NoButton ? nullptr : box.button(QMessageBox::StandardButton(answer));
        });
        // The export really writes into the temporary directory, so that the export counts as
        // done.
        set_save_file_hook([&](const QString&, const QString&, const QString&) { return dir.filePath(QStringLiteral("cut.dxf")); });
        Velmora w;
        w.show();
        load(w, ring_with_dot());
        if (strokes) {
            bridge_mode(w, true);
            draw_line(w, {200, 150}, {200, 60});
            draw_line(w, {200, 150}, {200, 240});
            // Applied and settled, so the strokes are recalculated rather than pending when the
            // window closes.
            button(w, "btn_bridge_apply")->click();
            settle(w);
        }
        if (exported) {
            w.exports().export_dxf();
            // Waits until the export has finished and the file exists.
            QTRY_VERIFY_WITH_TIMEOUT(!w.exports().exporting() && QFileInfo::exists(dir.filePath(QStringLiteral("cut.dxf"))), 15000);
        }
        if (more_after_export) draw_line(w, {150, 150}, {250, 150});
        // close returns false when the box refused it, and the window stays visible.
        QCOMPARE(w.close(), closed);
        QCOMPARE(w.isVisible(), !closed);
        if (asked) {
            // The count covers all strokes: the two applied ones, plus the one drawn after the
            // export.
            QCOMPARE(boxes, QStringList{QStringLiteral("Niewyeksportowane poprawki|Zamknąć? Poprawki (%1) nie zostały wyeksportowane.")
                                            .arg(more_after_export ? 3 : 2)});
        } else {
            QVERIFY(boxes.isEmpty());
        }
        set_message_box_hook({});
    }

    void the_export_width_rescales_strokes_and_runs_again()
    {
        Velmora w;
        w.show();
        load(w, ring_with_dot());
        const int runs = w.cycle().requests();
        test::part<QDoubleSpinBox>(w, "spin_val")->setValue(250.0);
        // With no strokes, a new export width has nothing to rescale, so no run starts.
        QCOMPARE(w.cycle().requests(), runs);  // no strokes: nothing to redo for them
        w.corrections().set_strokes({{StrokeTool::Bridge, {{200, 150}}, 2.0}});
        test::part<QDoubleSpinBox>(w, "spin_val")->setValue(400.0);
        QCOMPARE(w.cycle().requests(), runs + 1);
        // A 400 mm export of a 400 px picture is 1 px per mm, so 2 mm is 2 px.
        QCOMPARE(test::preview_of(w)->strokes().front().w_px, 2.0);  // 2 mm at 1 px per mm
    }

    void strokes_stay_in_place_through_crop_and_restore()
    {
        Velmora w;
        w.show();
        load(w, ring_with_dot());
        // Crops to the 150 × 120 area whose top-left corner is at (200, 50).
        emit test::preview_of(w)->crop_chosen(200, 50, 150, 120);
        settle(w);
        QCOMPARE(w.session().offset(), QPoint(200, 50));
        bridge_mode(w, true);
        draw_line(w, {10, 10}, {40, 10});
        QCOMPARE(w.session().strokes().size(), std::size_t(1));
        // Strokes are kept in full-picture coordinates: preview (10, 10) plus the crop offset
        // (200, 50) is (210, 60).
        QVERIFY((w.session().strokes()[0].pts[0] - QPointF(210, 60)).manhattanLength() < 1.0);
        QVERIFY((test::preview_of(w)->strokes()[0].pts[0] - QPointF(10, 10)).manhattanLength() < 1.0);
        emit test::settings_panel_of(w)->restore_clicked();
        // After restore the preview shows the whole picture, so the same stroke now appears at
        // (210, 60).
        QVERIFY((test::preview_of(w)->strokes()[0].pts[0] - QPointF(210, 60)).manhattanLength() < 1.0);
    }

    void the_material_decides_what_a_bridge_paints()
    {
        Velmora w;
        w.show();
        cv::Mat blank(300, 400, CV_8UC3, cv::Scalar(255, 255, 255));
        cv::rectangle(blank, cv::Rect(10, 10, 20, 20), cv::Scalar(0, 0, 0), cv::FILLED);
        load(w, blank);
        QCOMPARE(w.contours().size(), std::size_t(1));
        // A bridge in black material adds a black bar: a second outline, and a separate part.
        w.corrections().set_strokes({{StrokeTool::Bridge, {{200, 150}, {300, 150}}, 20.0}});
        // Setting strokes directly starts no run, so one is started here.
        w.process_image(false, false);
        settle(w);
        QCOMPARE(w.contours().size(), std::size_t(2));
        QCOMPARE(w.corrections().parts_count(), 1);
        QCOMPARE(test::part<QLabel>(w, "lbl_islands")->text(), QStringLiteral("⚠  1 osobny element"));
        // In white material the same stroke paints white: nothing new on white paper.
        test::part<QComboBox>(w, "combo_material")->setCurrentIndex(1);
        QVERIFY(open_settings()->value(QStringLiteral("bridge/material_white")).toBool());
        settle(w);
        QCOMPARE(w.contours().size(), std::size_t(1));
        QVERIFY(test::part<QLabel>(w, "lbl_islands")->toolTip().isEmpty() ||
                test::part<QLabel>(w, "lbl_islands")->isHidden());
        // The islands switch off: no counts at all.
        test::part<QComboBox>(w, "combo_material")->setCurrentIndex(0);
        // With islands switched off the black bar is traced again, yet no parts are counted and
        // the label hides.
        test::part<QCheckBox>(w, "chk_islands")->setChecked(false);
        settle(w);
        QCOMPARE(w.contours().size(), std::size_t(2));
        QCOMPARE(w.corrections().parts_count(), 0);
        QVERIFY(test::part<QLabel>(w, "lbl_islands")->isHidden());
    }

    void edge_mode_hides_the_strokes_and_leaves_bridge_mode()
    {
        Velmora w;
        w.show();
        load(w, ring_with_dot());
        bridge_mode(w, true);
        draw_line(w, {200, 150}, {200, 60});
        test::part<QCheckBox>(w, "chk_canny")->setChecked(true);
        // Edge mode forces bridge mode off.
        QVERIFY(!button(w, "btn_bridge")->isChecked());
        QCOMPARE(message(w), QStringLiteral("Tryb Canny: mostki są wyłączone — wrócą po wyłączeniu trybu krawędzi."));
        QVERIFY(test::preview_of(w)->strokes().empty());
        // The stroke is only hidden in the preview; the session keeps it, and it comes back when
        // edge mode is switched off.
        QCOMPARE(w.session().strokes().size(), std::size_t(1));
        test::part<QCheckBox>(w, "chk_canny")->setChecked(false);
        QCOMPARE(test::preview_of(w)->strokes().size(), std::size_t(1));
        settle(w);
    }

    void stored_settings_data()
    {
        QTest::addColumn<QVariant>("width");
        QTest::addColumn<double>("shown");
        // Unreadable text falls back to the 1.5 mm default; out-of-range values are clamped to 50
        // and 0.1.
        QTest::newRow("not a number") << QVariant(QStringLiteral("abc")) << 1.5;
        QTest::newRow("too wide") << QVariant(99.0) << 50.0;
        QTest::newRow("too narrow") << QVariant(QStringLiteral("0.01")) << 0.1;
        QTest::newRow("a text from the native store") << QVariant(QStringLiteral("2.25")) << 2.25;
    }
    void stored_settings()
    {
        QFETCH(QVariant, width);
        QFETCH(double, shown);
        auto store = open_settings();
        store->setValue(QStringLiteral("bridge/width_mm"), width);
        // Booleans stored as the text "true" or "false" are read as booleans.
        store->setValue(QStringLiteral("bridge/freehand"), QStringLiteral("true"));
        store->setValue(QStringLiteral("bridge/material_white"), true);
        store->setValue(QStringLiteral("bridge/show_islands"), QStringLiteral("false"));
        // Writes the store out before the new window reads it.
        store->sync();
        Velmora w;
        QCOMPARE(test::part<QDoubleSpinBox>(w, "spin_bridge_w")->value(), shown);
        QVERIFY(button(w, "btn_draw_free")->isChecked());
        QVERIFY(button(w, "btn_tool_bridge")->isChecked());  // the tool is never stored
        QCOMPARE(test::part<QComboBox>(w, "combo_material")->currentIndex(), 1);
        QVERIFY(!test::part<QCheckBox>(w, "chk_islands")->isChecked());
        button(w, "btn_draw_line")->click();
        // Choosing line drawing stores freehand as false at once; the default given here is true,
        // so only a stored false passes.
        QVERIFY(!setting_bool(*open_settings(), QStringLiteral("bridge/freehand"), true));
    }
};

VELMORA_TEST_MAIN(TestCorrectionsController)
#include "test_corrections_controller.moc"
