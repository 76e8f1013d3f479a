// Presets and the session in the real window: choosing, matching, saving (reserved names,
// overwriting), deleting, a damaged presets.json set aside, factory settings, and the last
// session restored at the next start.
#include "common/settings_store.h"
#include "gui/message_box.h"
#include "gui/velmora.h"
#include "fifo_poker.h"
#include "log_reader.h"
#include "presets/presets_file.h"
#include "test_main.h"
#include "window_parts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QTabWidget>
#include <QtTest>

#include <sys/stat.h>

using namespace velmora;

namespace {
// Looked up again on each call rather than cached, so every check reads the window's live combo.
QComboBox* combo(const Velmora& w)
{
    return test::part<QComboBox>(w, "combo_preset");
}

QSlider* slider(const Velmora& w, const char* name)
{
    return test::part<QSlider>(w, name);
}

// Chooses the item as the user does (the activated signal).
void choose(Velmora& w, const QString& text)
{
    // qFatal stops the whole run when the text is missing; otherwise the test would go on with
    // index -1 and fail somewhere less clear.
    const int at = combo(w)->findText(text);
    if (at < 0) qFatal("no preset item %s", qPrintable(text));
    combo(w)->setCurrentIndex(at);
    // setCurrentIndex alone does not emit activated, the signal Qt sends only on a user's choice.
    // It is emitted by hand so the window reacts as it would to a click.
    emit combo(w)->activated(at);
}

void write_presets_file(const QByteArray& bytes)
{
    // Creates the folder first, because the file may be written before any window has created it.
    QDir().mkpath(QFileInfo(presets_file_path()).absolutePath());
    QFile f(presets_file_path());
    // Truncate keeps bytes from a longer earlier file from remaining after the new content.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write presets.json");
    f.write(bytes);
}
}  // namespace

// Drives the real window over cleared settings and no presets file. Every message box and text
// prompt is answered through hooks that record the boxes shown.
class TestPresetControls : public QObject {
    Q_OBJECT
    QStringList boxes;           // title|text of every box shown
    // The button the message-box hook presses; tests switch it to No to decline an overwrite and
    // back to Yes to confirm a deletion.
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    // What the text-input hook returns as the name the user typed, whatever the prompt says.
    std::optional<QString> typed;

private slots:
    void init()
    {
        open_settings()->clear();
        // Removes both the presets file and its ".uszkodzony" copy, so each test starts with no
        // user presets and no copy set aside.
        QFile::remove(presets_file_path());
        QFile::remove(presets_file_path() + QStringLiteral(".uszkodzony"));
        boxes.clear();
        answer = QMessageBox::Yes;
        set_message_box_hook([this](QMessageBox& box) {
            boxes << box.windowTitle() + u'|' + box.text();
            // If the box has no button for answer, such as an error box with only OK, its first
            // button is pressed instead.
            return box.button(answer) ? box.button(answer) : box.buttons().value(0);
        });
        set_text_input_hook([this](const QString&, const QString&, const QString&) { return typed; });
    }
    void cleanup()
    {
        // Clearing the hooks keeps them, and the this they capture, from outliving the test
        // function.
        set_message_box_hook({});
        set_text_input_hook({});
    }

    void first_start()
    {
        Velmora w;
        // On first start the first built-in preset is chosen, while item 0 stays the "current
        // settings" entry.
        QCOMPARE(combo(w)->currentText(), QStringLiteral("🔒  Grafika AI / czarno-biała"));
        QCOMPARE(combo(w)->itemText(0), QStringLiteral("— bieżące ustawienia —"));
        // Four items: "current settings" plus three built-in presets. With user presets a
        // separator is added (six items in the_file_is_read_forgivingly).
        QCOMPARE(combo(w)->count(), 4);  // no user presets: no separator
        QCOMPARE(test::part<QDoubleSpinBox>(w, "spin_val")->value(), 500.0);
        // The second tab is the one shown on first start.
        QCOMPARE(test::part<QTabWidget>(w, "tabs")->currentIndex(), 1);
        QVERIFY(!test::part<QPushButton>(w, "btn_preset_del")->isEnabled());
        QCOMPARE(slider(w, "sld_thresh")->value(), 128);
    }

    void choosing_a_preset_and_leaving_it_by_hand()
    {
        Velmora w;
        choose(w, QStringLiteral("🔒  Skan / zdjęcie"));
        QCOMPARE(slider(w, "sld_blur")->value(), 2);
        QCOMPARE(slider(w, "sld_smooth")->value(), 10);
        QVERIFY(test::part<QCheckBox>(w, "chk_adaptive")->isChecked());
        QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("✔  Preset: Skan / zdjęcie"));
        QCOMPARE(combo(w)->currentText(), QStringLiteral("🔒  Skan / zdjęcie"));
        slider(w, "sld_blur")->setValue(5);
        // A hand change that no longer matches the chosen preset drops the combo to item 0.
        QCOMPARE(combo(w)->currentIndex(), 0);
        slider(w, "sld_blur")->setValue(2);  // the same values again: it does not switch back
        QCOMPARE(combo(w)->currentIndex(), 0);
        // "current settings" changes nothing.
        choose(w, QStringLiteral("— bieżące ustawienia —"));
        QCOMPARE(slider(w, "sld_blur")->value(), 2);
    }

    void saving_deleting_and_reserved_names()
    {
        Velmora w;
        slider(w, "sld_thresh")->setValue(90);
        // Trimmed, with inner spaces collapsed and case ignored, this equals a built-in name. It
        // is refused with a single box and nothing is written.
        typed = QStringLiteral("  logo /   TEKST ");
        test::part<QPushButton>(w, "btn_preset_save")->click();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0], QStringLiteral("Zapisz preset|Ta nazwa jest zarezerwowana dla presetu wbudowanego.\nWybierz inną."));
        QVERIFY(!QFile::exists(presets_file_path()));

        typed = QStringLiteral("NOWY");
        test::part<QPushButton>(w, "btn_preset_save")->click();
        typed = QStringLiteral(" Drugi ");
        test::part<QPushButton>(w, "btn_preset_save")->click();
        // " Drugi " is stored and shown trimmed.
        QCOMPARE(combo(w)->currentText(), QStringLiteral("Drugi"));
        QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("✔  Zapisano preset: Drugi"));
        QVERIFY(test::part<QPushButton>(w, "btn_preset_del")->isEnabled());

        // "Nowy" over "NOWY": asked, and NOWY keeps its place and spelling with the new values.
        slider(w, "sld_thresh")->setValue(60);
        typed = QStringLiteral("Nowy");
        test::part<QPushButton>(w, "btn_preset_save")->click();
        QCOMPARE(boxes.last(), QStringLiteral("Zapisz preset|Preset „NOWY” już istnieje.\nNadpisać?"));
        Outcome<LoadedPresets> file = load_user_presets();
        QVERIFY2(file, qPrintable(file.error()));
        // The overwritten preset keeps first place with threshold 60, while Drugi still holds the
        // 90 it was saved with.
        QCOMPARE(file->presets.size(), std::size_t(2));
        QCOMPARE(file->presets[0].name, QStringLiteral("NOWY"));
        QCOMPARE(file->presets[0].params.thresh, 60);
        QCOMPARE(file->presets[1].params.thresh, 90);
        QCOMPARE(combo(w)->currentText(), QStringLiteral("NOWY"));

        // "No" to the question changes nothing.
        answer = QMessageBox::No;
        // Threshold 30 with "Nowy" still typed, so the overwrite question comes again; No leaves
        // the stored 60.
        slider(w, "sld_thresh")->setValue(30);
        test::part<QPushButton>(w, "btn_preset_save")->click();
        QCOMPARE(load_user_presets()->presets[0].params.thresh, 60);

        // Deleting the chosen user preset.
        choose(w, QStringLiteral("NOWY"));
        // Yes again, so the deletion question below is confirmed.
        answer = QMessageBox::Yes;
        test::part<QPushButton>(w, "btn_preset_del")->click();
        QCOMPARE(boxes.last(), QStringLiteral("Usuń preset|Usunąć preset „NOWY”?"));
        file = load_user_presets();
        QVERIFY2(file, qPrintable(file.error()));
        QCOMPARE(file->presets.size(), std::size_t(1));
        QCOMPARE(file->presets[0].name, QStringLiteral("Drugi"));
        QCOMPARE(combo(w)->currentIndex(), 0);
        QCOMPARE(slider(w, "sld_thresh")->value(), 60);  // the controls keep their values
        QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("Usunięto preset: NOWY"));
    }

    void the_file_is_read_forgivingly()
    {
        // Only "Moje" survives. "moje" differs from it only in case, and "Logo / tekst" is a
        // built-in name. Parameters Moje leaves out take their defaults.
        write_presets_file(R"({"presets": [{"name": "Moje", "params": {"adaptive": true, "canny": true, "blur": 3}},
                                           {"name": "moje"}, {"name": "Logo / tekst"}]})");
        Velmora w;
        QCOMPARE(combo(w)->count(), 6);  // current, three built-in, separator, Moje
        QCOMPARE(combo(w)->itemText(5), QStringLiteral("Moje"));
        choose(w, QStringLiteral("Moje"));
        QVERIFY(test::part<QCheckBox>(w, "chk_adaptive")->isChecked());  // adaptive wins over edge mode
        QVERIFY(!test::part<QCheckBox>(w, "chk_canny")->isChecked());
        QCOMPARE(slider(w, "sld_blur")->value(), 3);
    }

    void a_damaged_file_is_set_aside_once()
    {
        // Not JSON, so loading fails while the window starts.
        write_presets_file("{ this is not JSON");
        {
            Velmora w;
            // The window still opens, with the load failure reported in the status bar.
            QVERIFY2(w.statusBar()->currentMessage().startsWith(QStringLiteral("⚠  Nie udało się wczytać presets.json: ")),
                     qPrintable(w.statusBar()->currentMessage()));
            typed = QStringLiteral("Nowy");
            // The save moves the damaged bytes aside to ".uszkodzony" and writes a new file
            // holding only this preset; both are checked after the window is destroyed.
            test::part<QPushButton>(w, "btn_preset_save")->click();
        }
        QFile aside(presets_file_path() + QStringLiteral(".uszkodzony"));
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), QByteArray("{ this is not JSON"));
        const Outcome<LoadedPresets> file = load_user_presets();
        QVERIFY2(file, qPrintable(file.error()));
        QCOMPARE(file->presets.size(), std::size_t(1));
        QCOMPARE(file->presets[0].name, QStringLiteral("Nowy"));
    }

    // The damaged file is gone by the time of the save (removed by hand): the move fails, and the
    // copy set aside before stays.
    void a_failed_setting_aside_keeps_the_older_copy()
    {
        write_presets_file("{ damaged again");
        const QString aside = presets_file_path() + QStringLiteral(".uszkodzony");
        {
            QFile older(aside);
            QVERIFY(older.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // An earlier set-aside copy already exists; the test shows it is not lost.
            older.write("{ the first damaged file");
        }
        Velmora w;
        // The damaged file is removed after the window has read it, so the move at save time has
        // nothing to move.
        QVERIFY(QFile::remove(presets_file_path()));
        typed = QStringLiteral("Nowy");
        test::part<QPushButton>(w, "btn_preset_save")->click();
        QFile older(aside);
        QVERIFY(older.open(QIODevice::ReadOnly));
        QCOMPARE(older.readAll(), QByteArray("{ the first damaged file"));
        // The save still writes a new file with the one preset.
        QCOMPARE(load_user_presets()->presets.size(), std::size_t(1));
    }

    // presets.json that is a FIFO (standing for a device): the window starts without opening it,
    // never moves it aside, and a save is refused with a message; the node stays.
    void a_presets_file_that_is_no_regular_file_is_left_alone()
    {
        QDir().mkpath(QFileInfo(presets_file_path()).absolutePath());
        // mkfifo makes a named pipe at the presets path; opening it for reading would block until
        // some writer opened it.
        QVERIFY(::mkfifo(QFile::encodeName(presets_file_path()).constData(), 0600) == 0);
        {
            test::FifoPoker poker(presets_file_path());
            Velmora w;
            QVERIFY(!w.statusBar()->currentMessage().contains(QStringLiteral("presets.json")));
            typed = QStringLiteral("Nowy");
            test::part<QPushButton>(w, "btn_preset_save")->click();
        }
        QVERIFY(!QFileInfo::exists(presets_file_path() + QStringLiteral(".uszkodzony")));
        struct stat st {};
        // lstat inspects the node itself, and S_ISFIFO proves the pipe was not replaced by a
        // regular file.
        QVERIFY(::lstat(QFile::encodeName(presets_file_path()).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
        QVERIFY2(boxes.join(u'\n').contains(QStringLiteral("Nie udało się zapisać pliku presetów")), qPrintable(boxes.join(u'\n')));
        // init's QFile::remove would also remove it; here the QVERIFY checks that the node can be
        // removed.
        QVERIFY(QFile::remove(presets_file_path()));
    }

    void factory_settings_keep_the_width()
    {
        Velmora w;
        test::part<QDoubleSpinBox>(w, "spin_val")->setValue(321.0);
        slider(w, "sld_blur")->setValue(7);
        // Blur 7 no longer matches any preset, so the combo is on item 0 before the reset.
        QCOMPARE(combo(w)->currentIndex(), 0);
        // The reset brings back blur 0 and the first built-in preset, but leaves the width of 321
        // as typed.
        test::part<QPushButton>(w, "btn_reset_defaults")->click();
        QCOMPARE(slider(w, "sld_blur")->value(), 0);
        QCOMPARE(combo(w)->currentText(), QStringLiteral("🔒  Grafika AI / czarno-biała"));
        QCOMPARE(test::part<QDoubleSpinBox>(w, "spin_val")->value(), 321.0);
        QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("↺  Przywrócono ustawienia domyślne"));
    }

    void the_session_comes_back()
    {
        {
            Velmora w;
            choose(w, QStringLiteral("🔒  Skan / zdjęcie"));
            test::part<QDoubleSpinBox>(w, "spin_val")->setValue(250.5);
            test::part<QTabWidget>(w, "tabs")->setCurrentIndex(2);
            // The window is closed and destroyed before the settings are read, so the stored
            // session is the one written by then.
            w.close();
        }
        // The preset is stored as "builtin:" plus its name, and the state as JSON that ends with
        // the width.
        QCOMPARE(open_settings()->value(QStringLiteral("session/preset")).toString(), QStringLiteral("builtin:Skan / zdjęcie"));
        QVERIFY(open_settings()->value(QStringLiteral("session/state")).toString().endsWith(QStringLiteral("\"mm_width\": 250.5}")));
        // A second window restores the preset, its blur, the width and the tab.
        Velmora again;
        QCOMPARE(combo(again)->currentText(), QStringLiteral("🔒  Skan / zdjęcie"));
        QCOMPARE(slider(again, "sld_blur")->value(), 2);
        QCOMPARE(test::part<QDoubleSpinBox>(again, "spin_val")->value(), 250.5);
        QCOMPARE(test::part<QTabWidget>(again, "tabs")->currentIndex(), 2);
    }

    // Values beyond their ranges in presets.json or the stored session are brought into them,
    // with a line in the error log; the preset then matches the controls that show it.
    void wild_values_are_held_to_their_ranges()
    {
        // Blur and smooth are out of range in both the file and the stored session; the log lines
        // give the ranges 0 … 15 and 0 … 100.
        write_presets_file(R"({"presets": [{"name": "Dzika", "params": {"blur": 1000000, "smooth": 400000}}]})");
        open_settings()->setValue(QStringLiteral("session/state"), QStringLiteral(R"({"blur": 1000000, "smooth": 400000})"));
        open_settings()->setValue(QStringLiteral("session/preset"), QStringLiteral("user:Dzika"));
        // The window is built inside the lambda, so the log text captured covers its whole
        // start-up.
        const QString log = test::log_appended_by([] {
            Velmora w;
            QCOMPARE(slider(w, "sld_blur")->value(), 15);
            QCOMPARE(slider(w, "sld_smooth")->value(), 100);
            // After clamping, the session values equal Dzika's clamped values, so the combo still
            // shows that preset.
            QCOMPARE(combo(w)->currentText(), QStringLiteral("Dzika"));
        });
        QVERIFY2(log.contains(QStringLiteral("presets.json: preset „Dzika”: blur 1000000 poza zakresem 0 … 15, przyjęto 15")),
                 qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("Sesja: smooth 400000 poza zakresem 0 … 100, przyjęto 100")), qPrintable(log));
    }

    void a_stale_or_broken_record()
    {
        // A user preset that is gone from the file: its values come back, the list shows the
        // current settings.
        open_settings()->setValue(QStringLiteral("session/state"), QStringLiteral(R"({"blur": 4, "mm_width": "abc"})"));
        open_settings()->setValue(QStringLiteral("session/preset"), QStringLiteral("user:Zniknął"));
        {
            Velmora w;
            QCOMPARE(slider(w, "sld_blur")->value(), 4);
            QCOMPARE(test::part<QDoubleSpinBox>(w, "spin_val")->value(), 500.0);
            QCOMPARE(combo(w)->currentText(), QStringLiteral("— bieżące ustawienia —"));
        }
        // An array instead of an object: the whole record is dropped, giving first-start values
        // (blur 0, the first built-in preset).
        open_settings()->setValue(QStringLiteral("session/state"), QStringLiteral("[1, 2]"));
        Velmora w;
        QCOMPARE(slider(w, "sld_blur")->value(), 0);
        QCOMPARE(combo(w)->currentText(), QStringLiteral("🔒  Grafika AI / czarno-biała"));
    }
};

VELMORA_TEST_MAIN(TestPresetControls)
#include "test_preset_controls.moc"
