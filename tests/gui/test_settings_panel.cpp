// The settings panel alone: every slider spans its row of SETTING_RANGES and starts at, and returns
// to, its value in DEFAULT_PARAMS.
#include "common/settings_keys.h"
#include "common/settings_store.h"
#include "gui/settings_panel.h"
#include "test_main.h"

#include <QComboBox>
#include <QSlider>
#include <QtTest>

using namespace velmora;

namespace {
std::unique_ptr<SettingsPanel> fresh_panel(QSettings& store)
{
    store.remove(setting_name(SettingKey::PathMode));
    return std::make_unique<SettingsPanel>(store);
}
}  // namespace

class TestSettingsPanel : public QObject {
    Q_OBJECT
private slots:
    void sliders_follow_the_ranges_data()
    {
        QTest::addColumn<int>("row");
        for (size_t i = 0; i < SETTING_RANGES.size(); ++i)
            QTest::newRow(SETTING_RANGES[i].key) << int(i);
    }
    void sliders_follow_the_ranges()
    {
        QFETCH(int, row);
        const SettingRange& range = SETTING_RANGES[size_t(row)];
        const int fallback = range.get(DEFAULT_PARAMS);
        auto store = open_settings();
        const auto panel = fresh_panel(*store);
        if (QLatin1String(range.key) == QLatin1String("bw_method")) {  // a list: one item a method
            auto* combo = panel->findChild<QComboBox*>(QStringLiteral("combo_bw_method"));
            QVERIFY(combo);
            QCOMPARE(combo->count(), range.max - range.min + 1);
            QCOMPARE(combo->currentIndex(), fallback);
            return;
        }
        auto* slider = panel->findChild<QSlider*>(QStringLiteral("sld_") + QLatin1String(range.key));
        QVERIFY2(slider, range.key);
        QCOMPARE(slider->minimum(), range.min);
        QCOMPARE(slider->maximum(), range.max);
        QCOMPARE(slider->value(), fallback);

        VectorParams far = DEFAULT_PARAMS;
        range.set(far, range.max + 1000);
        panel->show_params(far);
        QCOMPARE(slider->value(), range.max);
        QCOMPARE(range.get(panel->params()), range.max);
        range.set(far, range.min - 1000);
        panel->show_params(far);
        QCOMPARE(slider->value(), range.min);

        panel->show_params(DEFAULT_PARAMS);  // what "restore defaults" shows
        QCOMPARE(slider->value(), fallback);
    }

    void a_fresh_panel_shows_the_defaults()
    {
        auto store = open_settings();
        const auto panel = fresh_panel(*store);
        QCOMPARE(panel->params(), DEFAULT_PARAMS);
    }
};

VELMORA_TEST_MAIN(TestSettingsPanel)
#include "test_settings_panel.moc"
