// The settings keys: each stored name and default as released, read back after a restart.
#include "common/settings_keys.h"
#include "common/settings_store.h"
#include "corrections/mask_edit.h"
#include "geometry/export_profile.h"
#include "session/design_crop.h"
#include "vectorize/vector_params.h"
#include "test_main.h"

#include <QSet>

#include <algorithm>
#include <vector>
#include <QtTest>

using namespace velmora;

// Lets SettingKey be a QTest data column and be fetched with QFETCH in the data-driven slots.
Q_DECLARE_METATYPE(velmora::SettingKey)

class TestSettingKeys : public QObject {
    Q_OBJECT
private:
    // Every key with the name and default a user's settings file holds, and a value other than the default.
    struct Expected {
        SettingKey key;
        // The key's name as it appears in the user's settings file.
        const char* name;
        // An invalid QVariant for keys with no default, such as session/state; read_setting must
        // then give an invalid value while the key is absent.
        QVariant fallback;
        // Valid in every row and unlike fallback, so round_trip writes at least one value for each
        // key.
        QVariant other;
    };
    static const std::vector<Expected>& expected_keys()
    {
        // Built once on the first call and shared by every slot; rows are matched by key, not by
        // position.
        static const std::vector<Expected> rows = {
            {SettingKey::SessionState, "session/state", QVariant(), QStringLiteral("{\"blur\": 3}")},
            {SettingKey::SessionPreset, "session/preset", QVariant(), QStringLiteral("user:Logo")},
            {SettingKey::UiTab, "ui/tab", 1, 2},
            {SettingKey::UiLang, "ui/lang", QVariant(), QStringLiteral("en")},
            {SettingKey::LastImportDir, "last_import_dir", QVariant(), QStringLiteral("/tmp/wejście")},
            {SettingKey::LastExportDir, "last_export_dir", QVariant(), QStringLiteral("/tmp/wyjście")},
            {SettingKey::ExportProfile, "export_profile", QStringLiteral("standard"), QStringLiteral("r12")},
            {SettingKey::ChordTolMm, "chord_tol_mm", 0.01, 0.125},
            {SettingKey::SnapDiameterMm, "snap_diameter_mm", 0.0, 0.1},
            {SettingKey::ExportCheck, "export_check", false, true},
            {SettingKey::PathMode, "path_mode", QStringLiteral("arcs"), QStringLiteral("lines")},
            {SettingKey::UpdateAuto, "update/auto", true, false},
            {SettingKey::UpdateLastCheck, "update/last_check", QVariant(), QStringLiteral("2026-12-14T23:00:00")},
            {SettingKey::UpdateSkip, "update/skip", QVariant(), QStringLiteral("2.1.0")},
            {SettingKey::BridgeFreehand, "bridge/freehand", false, true},
            {SettingKey::BridgeWidthMm, "bridge/width_mm", 1.5, 3.0},
            {SettingKey::BridgeMaterialWhite, "bridge/material_white", false, true},
            {SettingKey::BridgeShowIslands, "bridge/show_islands", true, false},
            {SettingKey::MinFeatureMm, "output/min_feature_mm", QVariant(), 0.2},
            {SettingKey::MaxStrokeMm, "output/max_stroke_mm", 5.0, 2.5},
            {SettingKey::DesignMarginMm, "crop/design_margin_mm", 2.0, 0.5},
            {SettingKey::KerfMm, "output/kerf_mm", 0.0, 0.15},
        };
        return rows;
    }
    static void key_table()
    {
        QTest::addColumn<SettingKey>("key");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("fallback");
        QTest::addColumn<QVariant>("other");
        // Shared by names_and_defaults_data and round_trip_data; each row is named by its stored
        // name, such as bridge/width_mm.
        for (const Expected& e : expected_keys())
            QTest::newRow(e.name) << e.key << QString::fromLatin1(e.name) << e.fallback << e.other;
    }

    // A value read from the store in the type it was written with (the store gives texts back after a restart).
    static QVariant as_written(QVariant read, const QVariant& written)
    {
        // Converts the read value to the written value's type, for example the text 0.125 to the
        // double 0.125; a failed conversion gives an invalid QVariant so the compare fails, and an
        // invalid written value leaves the read one unchanged.
        if (written.isValid() && !read.convert(written.metaType())) return {};
        return read;
    }

private slots:
    void names_and_defaults_data() { key_table(); }
    void names_and_defaults()
    {
        QFETCH(SettingKey, key);
        QFETCH(QString, name);
        QFETCH(QVariant, fallback);
        QCOMPARE(setting_name(key), name);
        QCOMPARE(setting_default(key), fallback);
        // The table is indexed by the enum's value, so this checks that the row at each key's
        // index holds that key, that is, the rows follow enum order.
        QCOMPARE(setting_key_table()[static_cast<size_t>(key)].key, key);
    }

    void every_key_is_in_the_test()
    {
        // Equal counts plus each table key found among the expected rows mean a key added to the
        // table without a row here fails.
        QCOMPARE(setting_key_table().size(), expected_keys().size());
        for (const SettingKeyRow& row : setting_key_table())
            QVERIFY2(std::any_of(expected_keys().begin(), expected_keys().end(),
                                 [&](const Expected& e) { return e.key == row.key; }),
                     row.name);
    }

    void names_are_unique()
    {
        QSet<QString> seen;
        for (const SettingKeyRow& row : setting_key_table()) {
            const QString name = QString::fromLatin1(row.name);
            QVERIFY2(!seen.contains(name), qPrintable(name));
            seen.insert(name);
        }
        QCOMPARE(seen.size(), int(setting_key_table().size()));
    }

    // Defaults that the table spells out for folders it may not include.
    void defaults_match_their_owners()
    {
        // Each table default must equal the constant its owning module uses, so changing one side
        // without the other fails here.
        QCOMPARE(setting_default(SettingKey::ChordTolMm).toDouble(), DEFAULT_CHORD_TOL_MM);
        QCOMPARE(setting_default(SettingKey::BridgeWidthMm).toDouble(), BRIDGE_DEFAULT_MM);
        QCOMPARE(setting_default(SettingKey::MaxStrokeMm).toDouble(), DEFAULT_MAX_STROKE_MM);
        QCOMPARE(setting_default(SettingKey::DesignMarginMm).toDouble(), DEFAULT_DESIGN_MARGIN_MM);
        QCOMPARE(setting_default(SettingKey::ExportProfile).toString(), export_profile_key(ExportProfile::Standard));
        QCOMPARE(setting_default(SettingKey::PathMode).toString(), path_mode_key(DEFAULT_PARAMS.path_mode));
    }

    void round_trip_data() { key_table(); }
    void round_trip()
    {
        QFETCH(SettingKey, key);
        QFETCH(QString, name);
        QFETCH(QVariant, fallback);
        QFETCH(QVariant, other);
        // Removed first so a value left by an earlier run or test cannot hide the default.
        open_settings()->remove(name);
        QCOMPARE(read_setting(*open_settings(), key), fallback);  // absent: the default

        for (const QVariant& value : {fallback, other}) {
            // Keys without a default write only their other value.
            if (!value.isValid()) continue;
            {
                // The store is synced and released at the end of this block, so the next
                // open_settings starts from what was written, as a restart would.
                auto store = open_settings();
                write_setting(*store, key, value);
                store->sync();
            }
            const auto reopened = open_settings();
            // Reading the raw value under its stored name checks the name on disk; the next line
            // checks the same value through read_setting.
            QCOMPARE(as_written(reopened->value(name), value), value);  // under its stored name
            QCOMPARE(as_written(read_setting(*reopened, key), value), value);
            // Bool keys are also read through read_setting_flag, which must give the same truth
            // value.
            if (value.typeId() == QMetaType::Bool) QCOMPARE(read_setting_flag(*reopened, key), value.toBool());
        }
        open_settings()->remove(name);
    }

    // A flag stored as text by hand or by an older version reads as setting_bool reads it.
    void flags_read_texts_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("expected");
        // As the rows expect: surrounding spaces are ignored, yes and TRUE read true despite
        // spacing and letter case, while on and 0 read false.
        QTest::newRow("yes") << QStringLiteral(" yes ") << true;
        QTest::newRow("TRUE") << QStringLiteral("TRUE") << true;
        QTest::newRow("on") << QStringLiteral("on") << false;
        QTest::newRow("0") << QStringLiteral("0") << false;
    }
    void flags_read_texts()
    {
        QFETCH(QString, stored);
        QFETCH(bool, expected);
        auto store = open_settings();
        // Written as text straight under the stored name, bypassing write_setting.
        store->setValue(QStringLiteral("bridge/show_islands"), stored);
        QCOMPARE(read_setting_flag(*store, SettingKey::BridgeShowIslands), expected);
        store->remove(QStringLiteral("bridge/show_islands"));
        // With the key gone the flag falls back to its default, true for bridge/show_islands.
        QCOMPARE(read_setting_flag(*store, SettingKey::BridgeShowIslands), true);
    }
};

VELMORA_TEST_MAIN(TestSettingKeys)
#include "test_settings_keys.moc"
