// The settings panel alone: every slider spans its row of SETTING_RANGES and starts at, and returns
// to, its value in DEFAULT_PARAMS.
#include "common/settings_keys.h"
#include "common/settings_store.h"
#include "common/texts.h"
#include "geometry/export_geometry.h"
#include "gui/settings_panel.h"
#include "test_main.h"

#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QDoubleSpinBox>
#include <QSlider>
#include <QtTest>

using namespace velmora;

namespace {
// The store is the caller's and outlives the returned panel. Only the stored path mode is removed,
// so each panel starts from its default mode whatever an earlier test left. Other keys stay, so a
// test that needs them cleared removes them itself, and a value written by one panel survives into
// the next fresh_panel.
std::unique_ptr<SettingsPanel> fresh_panel(QSettings& store)
{
    store.remove(setting_name(SettingKey::PathMode));
    return std::make_unique<SettingsPanel>(store);
}
}  // namespace

class TestSettingsPanel : public QObject {
    Q_OBJECT
private slots:
    // One row for each entry of SETTING_RANGES, named by its key and carrying its index, so a new
    // range gets a row with no change here.
    void sliders_follow_the_ranges_data()
    {
        QTest::addColumn<int>("row");
        for (size_t i = 0; i < SETTING_RANGES.size(); ++i)
            QTest::newRow(SETTING_RANGES[i].key) << int(i);
    }
    // Checks bounds, start value and clamping. A value 1000 past either end must show as that end:
    // with min 0 and max 10, setting 1010 leaves the slider at 10.
    void sliders_follow_the_ranges()
    {
        QFETCH(int, row);
        const SettingRange& range = SETTING_RANGES[size_t(row)];
        const int fallback = range.get(DEFAULT_PARAMS);
        auto store = open_settings();
        const auto panel = fresh_panel(*store);
        // bw_method is a list rather than a slider, with one item for each value from min to max:
        // min 0 and max 2 give three items. The current index is the default.
        if (QLatin1String(range.key) == QLatin1String("bw_method")) {  // a list: one item a method
            auto* combo = panel->findChild<QComboBox*>(QStringLiteral("combo_bw_method"));
            QVERIFY(combo);
            QCOMPARE(combo->count(), range.max - range.min + 1);
            QCOMPARE(combo->currentIndex(), fallback);
            return;
        }
        // Sliders are found by "sld_" plus the range key; QVERIFY2 prints the key when none is
        // found.
        auto* slider = panel->findChild<QSlider*>(QStringLiteral("sld_") + QLatin1String(range.key));
        QVERIFY2(slider, range.key);
        QCOMPARE(slider->minimum(), range.min);
        QCOMPARE(slider->maximum(), range.max);
        QCOMPARE(slider->value(), fallback);

        // A copy of the defaults with only this range's field pushed out of bounds.
        VectorParams far = DEFAULT_PARAMS;
        range.set(far, range.max + 1000);
        panel->show_params(far);
        QCOMPARE(slider->value(), range.max);
        // params() reads the clamped value back from the slider, not the out-of-range value it was
        // given.
        QCOMPARE(range.get(panel->params()), range.max);
        range.set(far, range.min - 1000);
        panel->show_params(far);
        QCOMPARE(slider->value(), range.min);

        // After being pushed to both ends, the slider must return to the default.
        panel->show_params(DEFAULT_PARAMS);  // what "restore defaults" shows
        QCOMPARE(slider->value(), fallback);
    }

    void a_fresh_panel_shows_the_defaults()
    {
        auto store = open_settings();
        const auto panel = fresh_panel(*store);
        // With the path mode cleared, every field the panel reports equals DEFAULT_PARAMS.
        QCOMPARE(panel->params(), DEFAULT_PARAMS);
    }

    // One row for each export profile; the diameter step is expected to show only for
    // ExportProfile::Refined.
    void the_diameter_step_shows_with_the_refined_profile_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<bool>("shown");
        for (const ExportProfileInfo& p : export_profiles())
            QTest::newRow(p.key) << QString::fromLatin1(p.key) << (p.profile == ExportProfile::Refined);
    }
    void the_diameter_step_shows_with_the_refined_profile()
    {
        QFETCH(QString, profile);
        QFETCH(bool, shown);
        auto store = open_settings();
        // Both keys are cleared so the step starts at zero and the profile at its default.
        store->remove(setting_name(SettingKey::SnapDiameterMm));
        store->remove(setting_name(SettingKey::ExportProfile));
        auto panel = fresh_panel(*store);
        auto* combo = panel->findChild<QComboBox*>(QStringLiteral("combo_profile"));
        auto* step = panel->findChild<QDoubleSpinBox*>(QStringLiteral("spin_snap_diameter"));
        QVERIFY(combo && step);
        // Off at first: the fitted diameters as they are.
        QCOMPARE(panel->snap_diameter_mm(), 0.0);
        // At zero the box shows the text "wył." in place of a number.
        QCOMPARE(step->text(), QStringLiteral("wył."));
        combo->setCurrentIndex(combo->findData(profile));
        // isHidden is used because the panel is never shown, so isVisible would be false for every
        // profile.
        QCOMPARE(!step->isHidden(), shown);  // on the Output tab, which need not be the one open
        step->setValue(0.1);
        QCOMPARE(panel->snap_diameter_mm(), 0.1);
        // Remembered for the next window.
        QCOMPARE(read_setting(*store, SettingKey::SnapDiameterMm).toDouble(), 0.1);
        // The old panel is destroyed before the new one is built; the new one finds 0.1 in the
        // store, since fresh_panel keeps that key.
        panel.reset();
        panel = fresh_panel(*store);
        QCOMPARE(panel->snap_diameter_mm(), 0.1);
        QCOMPARE(panel->findChild<QDoubleSpinBox*>(QStringLiteral("spin_snap_diameter"))->maximum(), MAX_SNAP_DIAMETER_MM);
    }

    void the_path_mode_choice_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("mode");
        // Each row pairs a radio button's object name with the PathMode it stands for.
        QTest::newRow("centre line") << QStringLiteral("rb_centerline") << int(PathMode::Centerline);
        QTest::newRow("lines") << QStringLiteral("rb_lines") << int(PathMode::Lines);
        QTest::newRow("arcs after centre line") << QStringLiteral("rb_arcs") << int(PathMode::Arcs);
    }
    // Each choice is reported once, stored under its key and shown again by the next window.
    void the_path_mode_choice()
    {
        QFETCH(QString, button);
        QFETCH(int, mode);
        auto store = open_settings();
        auto panel = fresh_panel(*store);
        // For the Arcs row, centre line is checked before the spy exists, so arcs is reached from
        // centre line and that setup change is not counted.
        if (mode == int(PathMode::Arcs)) panel->findChild<QRadioButton*>(QStringLiteral("rb_centerline"))->setChecked(true);
        // The spy is attached after setup; a count of exactly one means each choice is emitted
        // once.
        QSignalSpy changed(panel.get(), &SettingsPanel::path_mode_changed);
        auto* b = panel->findChild<QRadioButton*>(button);
        QVERIFY(b);
        b->setChecked(true);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(int(changed.at(0).at(0).value<PathMode>()), mode);
        QCOMPARE(int(panel->path_mode()), mode);
        QCOMPARE(int(panel->params().path_mode), mode);
        // The mode is stored as its path_mode_key string, not as a number.
        QCOMPARE(read_setting(*store, SettingKey::PathMode).toString(), path_mode_key(PathMode(mode)));
        // The widest stroke applies to centre lines alone; the hint names every mode.
        QCOMPARE(panel->findChild<QDoubleSpinBox*>(QStringLiteral("spin_max_stroke"))->isEnabled(), mode == int(PathMode::Centerline));
        const QString hint = panel->findChild<QLabel*>(QStringLiteral("lbl_path_hint"))->text();
        // Two line breaks give three lines, one for each mode.
        QVERIFY2(hint.count(QLatin1Char('\n')) == 2 && hint.contains(T("Linia środkowa")), qPrintable(hint));
        panel.reset();
        // The panel is built directly here, because fresh_panel would erase the stored mode that
        // this step checks.
        panel = std::make_unique<SettingsPanel>(*store);
        QCOMPARE(int(panel->path_mode()), mode);
        VectorParams p = panel->params();
        // show_params must also set the path mode, whatever the store holds, in both directions.
        p.path_mode = PathMode::Lines;
        panel->show_params(p);
        QCOMPARE(panel->path_mode(), PathMode::Lines);
        p.path_mode = PathMode::Centerline;
        panel->show_params(p);
        QCOMPARE(panel->path_mode(), PathMode::Centerline);
    }

    void the_widest_stroke_is_remembered()
    {
        auto store = open_settings();
        // The key is removed so the first panel shows DEFAULT_MAX_STROKE_MM; fresh_panel leaves
        // it, so 2.5 survives into the second.
        store->remove(setting_name(SettingKey::MaxStrokeMm));
        auto panel = fresh_panel(*store);
        QCOMPARE(panel->max_stroke_mm(), DEFAULT_MAX_STROKE_MM);
        auto* spin = panel->findChild<QDoubleSpinBox*>(QStringLiteral("spin_max_stroke"));
        QVERIFY(spin);
        spin->setValue(2.5);
        QCOMPARE(read_setting(*store, SettingKey::MaxStrokeMm).toDouble(), 2.5);
        panel.reset();
        panel = fresh_panel(*store);
        QCOMPARE(panel->max_stroke_mm(), 2.5);
    }
};

VELMORA_TEST_MAIN(TestSettingsPanel)
#include "test_settings_panel.moc"
