// The window frame and settings tabs: layout, slider run requests, the exclusive threshold modes,
// the path mode, wheel handling, the dimension read-out and the combo arrow image.
#include "app/message_box.h"
#include "app/settings_store.h"
#include "app/styles.h"
#include "app/velmora.h"
#include "diagnostics/breadcrumbs.h"
#include "preview/preview_widget.h"
#include "test_main.h"
#include "vectorize/vectorizer_worker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStatusBar>
#include <QTabWidget>
#include <QtTest>

#include <unistd.h>

using namespace velmora;

namespace {
// Sends one vertical wheel step at the widget's centre; 120 is one notch and a negative delta
// turns the other way. sendEvent delivers at once, so the effect can be checked on the next line.
void wheel_on(QWidget* w, int delta = 120)
{
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                  false);
    QApplication::sendEvent(w, &e);
}

// Counts the breadcrumbs that record a vectorization run. The first 10 characters of each entry
// are skipped before the text is compared.
int runs_started()
{
    int n = 0;
    // A bool adds 0 or 1.
    for (const QString& c : breadcrumbs()) n += c.mid(10).startsWith(QStringLiteral("Wektoryzacja:"));
    return n;
}
}  // namespace

class TestWindowFrame : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        open_settings()->clear();
        // The hook shows no box and hands back no button, so no test waits on a dialog.
        set_message_box_hook([](QMessageBox&) { return static_cast<QAbstractButton*>(nullptr); });
    }

    void frame_layout()
    {
        Velmora w;
        w.resize(1250, 850);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* bar = w.findChild<QWidget*>(QStringLiteral("topbar"));
        QVERIFY(bar);
        // At the minimum window size the top bar is 60 px high and the left panel 292 px wide.
        QCOMPARE(bar->height(), 60);
        auto* left = w.findChild<QWidget*>(QStringLiteral("leftpanel"));
        QVERIFY(left);
        QCOMPARE(left->width(), 292);
        QCOMPARE(w.tabs->count(), 3);
        QCOMPARE(w.tabs->tabText(0), QStringLiteral("Obraz"));
        QCOMPARE(w.tabs->tabText(1), QStringLiteral("Kontur"));
        QCOMPARE(w.tabs->tabText(2), QStringLiteral("Wyjście"));
        QCOMPARE(w.tabs->currentIndex(), 1);  // Contour on a first start
        QVERIFY(w.bridge_bar->isHidden());
        QVERIFY(w.lbl_islands->isHidden());
        QVERIFY(w.btn_update->isHidden());
        QCOMPARE(w.lbl_mode->text(), QStringLiteral("Tryb: Łuki"));
        // Status-bar labels left to right, the site link last.
        QVERIFY(w.lbl_dims->x() < w.lbl_mode->x());
        QVERIFY(w.lbl_mode->x() < w.site_link_label->x());
        QCOMPARE(w.lbl_version->text(), QStringLiteral("V12.8"));
        // The output width takes 0.1 to 99999 mm and starts at 500.
        QCOMPARE(w.spin_val->minimum(), 0.1);
        QCOMPARE(w.spin_val->maximum(), 99999.0);
        QCOMPARE(w.spin_val->value(), 500.0);
        QVERIFY(w.btn_check_update->toolTip().contains(QStringLiteral("12.8")));
        // Controls never overlap, whatever the fonts: the bar's controls sit side by side.
        QVERIFY(w.btn_preset_save->x() >= w.combo_preset->x() + w.combo_preset->width());
    }

    // Stored tab indices: out of range they are clamped into 0–2, and text that is no number falls
    // back to the Contour tab.
    void stored_tab_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("index");
        QTest::newRow("7 is limited to Output") << QVariant(7) << 2;
        QTest::newRow("-3 is limited to Image") << QVariant(-3) << 0;
        QTest::newRow("text that is no number") << QVariant(QStringLiteral("abc")) << 1;
        QTest::newRow("0") << QVariant(0) << 0;
    }
    void stored_tab()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, index);
        // The tab is stored before the window is built, because the window reads it while it is
        // being built.
        open_settings()->setValue(QStringLiteral("ui/tab"), stored);
        Velmora w;
        QCOMPARE(w.tabs->currentIndex(), index);
    }

    void slider_drag_requests_one_run_on_release()
    {
        Velmora w;
        // A picture is present, because without one a control change requests no run.
        w.current_view_img = cv::Mat(50, 80, CV_8UC3, cv::Scalar(255, 255, 255));
        const int before = w._run_requests;
        w.sld_smooth->setSliderDown(true);
        for (int v = 1; v <= 100; ++v) w.sld_smooth->setValue(v);
        // While the handle is held down, the hundred value changes request no run.
        QCOMPARE(w._run_requests, before);
        w.sld_smooth->setSliderDown(false);  // the release
        QCOMPARE(w._run_requests, before + 1);
        // A click in the groove (a page step) requests one at once.
        w.sld_thresh->triggerAction(QAbstractSlider::SliderPageStepAdd);
        QCOMPARE(w._run_requests, before + 2);
        QCOMPARE(w._collect_params().smooth, 100);
        // Only the page step moved the threshold, so 138 is its value one page step above where it
        // started.
        QCOMPARE(w._collect_params().thresh, 138);
    }

    void canny_and_adaptive_exclude_each_other()
    {
        Velmora w;
        w.show();
        w.full_res_img = cv::Mat(60, 80, CV_8UC3, cv::Scalar(255, 255, 255));
        // reset_to_full starts a run on the new picture. The wait lets that run, the debounce and
        // the preview all settle first, so the runs counted later are only the ones the Canny
        // switch caused.
        w.reset_to_full();
        QTRY_VERIFY_WITH_TIMEOUT(!w._worker && !w._debounce_timer->isActive() && w.preview->has_background(), 15000);
        w.chk_adaptive->setChecked(true);
        QVERIFY(w.sld_block->isVisible());
        const int runs = runs_started();
        w.chk_canny->setChecked(true);
        // Turning Canny on turns adaptive off, and the block-size and Canny controls show and hide
        // with them.
        QVERIFY(!w.chk_adaptive->isChecked());
        QVERIFY(!w.sld_block->isVisible());
        QVERIFY(w.sld_canny_lo->isVisible() && w.sld_canny_hi->isVisible());
        QVERIFY(w._canny_lo_label->isVisible() && w._canny_hi_label->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!w._worker && !w._debounce_timer->isActive(), 15000);
        // The extra 350 ms give a second, late run time to start; the count must still have risen
        // by exactly one.
        QTest::qWait(350);
        QCOMPARE(runs_started(), runs + 1);
        const RunParams p = w._collect_params();
        QVERIFY(p.canny && !p.adaptive);
    }

    void path_mode_switch()
    {
        Velmora w;
        w.current_view_img = cv::Mat(50, 80, CV_8UC3, cv::Scalar(255, 255, 255));
        QVERIFY(w.rb_arcs->isChecked());
        QCOMPARE(open_settings()->value(QStringLiteral("path_mode")).toString(), QStringLiteral("arcs"));
        // In arcs mode the epsilon slider is disabled, its label ends with the "lines only"
        // suffix, and the label colour changes with the mode.
        QVERIFY(!w.sld_epsilon->isEnabled());
        QVERIFY(w._epsilon_label->text().endsWith(QStringLiteral(" — tylko tryb Odcinki")));
        QVERIFY(w._epsilon_label->styleSheet().contains(QStringLiteral("#A09B94")));
        const int requests = w._run_requests;
        w.rb_lines->setChecked(true);
        QVERIFY(w.sld_epsilon->isEnabled());
        QCOMPARE(w._epsilon_label->text(), QStringLiteral("Uproszczenie odcinków (Epsilon): 0"));
        QVERIFY(w._epsilon_label->styleSheet().contains(QStringLiteral("#5A5650")));
        QCOMPARE(w.lbl_mode->text(), QStringLiteral("Tryb: Odcinki"));
        // The mode is stored as soon as it changes, as "arcs" or "lines".
        QCOMPARE(open_settings()->value(QStringLiteral("path_mode")).toString(), QStringLiteral("lines"));
        QCOMPARE(w._run_requests, requests);  // the path mode only affects export
        QVERIFY(breadcrumbs().last().endsWith(QStringLiteral("Tryb ścieżki: odcinki")));
        // The value change keeps the suffix rule: in arcs mode a new value still ends in the suffix.
        w.rb_arcs->setChecked(true);
        w.sld_epsilon->setValue(40);
        QCOMPARE(w._epsilon_label->text(), QStringLiteral("Uproszczenie odcinków (Epsilon): 40 — tylko tryb Odcinki"));
        // The stored choice is shown at the next start.
        w.rb_lines->setChecked(true);
        // A new window reads the stored mode and starts with Lines checked.
        Velmora again;
        QVERIFY(again.rb_lines->isChecked());
    }

    void wheel_goes_where_it_should()
    {
        Velmora w;
        w.show();
        // The Contour tab is made current so the slider and combo under test can be shown.
        w.tabs->setCurrentIndex(1);
        const int thresh = w.sld_thresh->value();
        wheel_on(w.sld_thresh);
        // The threshold slider and the method combo ignore the wheel; the width spin box takes it
        // and its value rises.
        QCOMPARE(w.sld_thresh->value(), thresh);
        const int method = w.combo_bw_method->currentIndex();
        wheel_on(w.combo_bw_method, -120);
        QCOMPARE(w.combo_bw_method->currentIndex(), method);
        const double width = w.spin_val->value();
        wheel_on(w.spin_val);
        QVERIFY(w.spin_val->value() > width);
    }

    void bw_threshold_slider_follows_the_method()
    {
        Velmora w;
        w.show();
        w.tabs->setCurrentIndex(0);
        const int requests = w._run_requests;
        w.sld_bw_thresh->setValue(77);
        w.combo_bw_method->setCurrentIndex(1);
        // Method 1 shows the B&W threshold slider; method 3 hides it, and the hidden slider keeps
        // its value of 77.
        QVERIFY(w.sld_bw_thresh->isVisible());
        QCOMPARE(w._bw_thresh_label->text(), QStringLiteral("Próg B&W: 77"));
        w.combo_bw_method->setCurrentIndex(3);
        QVERIFY(!w.sld_bw_thresh->isVisible());
        QCOMPARE(w.sld_bw_thresh->value(), 77);
        QCOMPARE(w._run_requests, requests);  // no picture: no run
    }

    void dimension_read_out()
    {
        Velmora w;
        const int requests = w._run_requests;
        w.spin_val->setValue(300);
        // With no picture the read-out stays empty.
        QCOMPARE(w.lbl_dims->text(), QString());  // no picture: stays empty
        w.current_view_img = cv::Mat(500, 1000, CV_8UC3, cv::Scalar(255, 255, 255));
        w.spin_val->setValue(500);
        // 1000 × 500 px at a width of 500 mm: the height is 500 × 500 / 1000 = 250, shown to one
        // decimal.
        QCOMPARE(w.lbl_dims->text(), QStringLiteral("📐  1000 × 500 px  →  500.0 × 250.0 mm"));
        w.spin_val->setValue(123.45);
        // 123.45 mm wide gives 123.45 × 500 / 1000 = 61.725 mm high, both shown to one decimal.
        QVERIFY(w.lbl_dims->text().endsWith(QStringLiteral("123.5 × 61.7 mm")));
        QCOMPARE(w._run_requests, requests);
        // Changing the width never requests a run, and the run parameters keep the full 123.45.
        QCOMPARE(w._collect_params().mm_width, 123.45);
    }

    void update_auto_is_stored_at_once()
    {
        Velmora w;
        QVERIFY(w.chk_update_auto->isChecked());
        w.chk_update_auto->setChecked(false);
        // A fresh QSettings on the same organization and application reads the store itself, so
        // the unchecked box must already have been written.
        QSettings fresh(QSettings::NativeFormat, QSettings::UserScope, SETTINGS_ORG, SETTINGS_APP);
        QVERIFY(!setting_bool(fresh, QStringLiteral("update/auto"), true));
    }

    void arrow_image_is_made_once_and_never_through_a_link()
    {
        QTemporaryDir dir;
        // Makes a 20 × 12 image whose top-left pixel is fully transparent and returns its path.
        const QString path = ensure_arrow_image(dir.path());
        QVERIFY(QFileInfo(path).isFile());
        QImage arrow(path);
        QCOMPARE(arrow.size(), QSize(20, 12));
        QCOMPARE(qAlpha(arrow.pixel(0, 0)), 0);
        // Reused unchanged.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Append));
        f.write("x");
        f.close();
        const qint64 size = QFileInfo(path).size();
        // An existing file is reused: the same path comes back and the appended byte is still
        // there, so the file was not rewritten.
        QCOMPARE(ensure_arrow_image(dir.path()), path);
        QCOMPARE(QFileInfo(path).size(), size);

        // A link planted under the name is neither followed nor trusted.
        QTemporaryDir other;
        const QString victim = other.filePath(QStringLiteral("victim.txt"));
        QFile v(victim);
        QVERIFY(v.open(QIODevice::WriteOnly));
        v.write("keep me");
        v.close();
        QVERIFY(QFile::link(victim, other.filePath(QString::fromLatin1(ARROW_FILE_NAME))));
        // When the name is a symbolic link, nothing is written through it and an empty path comes
        // back; the link's target keeps its text.
        QCOMPARE(ensure_arrow_image(other.path()), QString());
        QFile check(victim);
        QVERIFY(check.open(QIODevice::ReadOnly));
        QCOMPARE(check.readAll(), QByteArray("keep me"));

        // combo_qss uses the temporary folder's image, or drops the arrow rule.
        QVERIFY(combo_qss().contains(QStringLiteral("vantory_zevo_arrow.png")));
    }
};

VELMORA_TEST_MAIN(TestWindowFrame)
#include "test_window_frame.moc"
