// Jobs and corrections files in the real window, through the top bar's 📁 menu: a job saved and
// reopened in another window gives the same outlines from the same crop, strokes and choices; a
// job whose picture has moved asks for it, and cancelling leaves the work at hand as it was; the
// strokes alone saved and loaded again.
#include "common/settings_keys.h"
#include "common/settings_store.h"
#include "common/texts.h"
#include "corrections/edit_strokes_file.h"
#include "gui/bridge_bar.h"
#include "gui/file_dialogs.h"
#include "gui/job_controller.h"
#include "gui/message_box.h"
#include "gui/startup_import.h"
#include "gui/top_bar.h"
#include "job_fixtures.h"
#include "test_main.h"
#include "window_parts.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QMenu>
#include <QMimeData>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSlider>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>
#include <QUrl>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

using namespace velmora;

namespace {

// Letters of a stencil with some noise, 400 × 300 px.
cv::Mat stencil()
{
    // A white canvas of 300 rows × 400 columns. The three nested discs at (120, 150) make a black
    // ring of radius 90 with a white hole of radius 55 and a black dot of radius 20 inside it, so
    // there is an outline, a hole and an island in the hole.
    cv::Mat img(300, 400, CV_8UC3, cv::Scalar(255, 255, 255));
    cv::circle(img, cv::Point(120, 150), 90, cv::Scalar(0, 0, 0), cv::FILLED);
    cv::circle(img, cv::Point(120, 150), 55, cv::Scalar(255, 255, 255), cv::FILLED);
    cv::circle(img, cv::Point(120, 150), 20, cv::Scalar(0, 0, 0), cv::FILLED);
    // A black block covering columns 250–359 and rows 60–239, with a white window at columns
    // 280–329 and rows 100–189 cut into it, so the second shape also has a hole.
    cv::rectangle(img, cv::Rect(250, 60, 110, 180), cv::Scalar(0, 0, 0), cv::FILLED);
    cv::rectangle(img, cv::Rect(280, 100, 50, 90), cv::Scalar(255, 255, 255), cv::FILLED);
    // The fixed seed gives the same 300 black specks on every call. A saved job and its reopening
    // therefore trace identical pictures. uniform's upper bound is exclusive, so rows stay in
    // 0–299 and columns in 0–399.
    cv::RNG rng(7);
    for (int k = 0; k < 300; ++k) img.at<cv::Vec3b>(rng.uniform(0, 300), rng.uniform(0, 400)) = cv::Vec3b(0, 0, 0);
    return img;
}


// Waits up to 15 s until the import is over, the window is idle and outlines exist. A picture that
// traces to no outlines would make this wait time out, so it is used only after loading the
// stencil.
void settle(Velmora& w)
{
    QTRY_VERIFY_WITH_TIMEOUT(!w.pictures().importing() && test::idle(w) && !w.contours().empty(), 15000);
}

// QAction::trigger runs the connected handler before it returns, so any dialog titles recorded
// through the hooks are already in `asked` when the next line checks them.
void trigger(Velmora& w, const char* action)
{
    test::part<QAction>(w, action)->trigger();
}

// The status bar shows one message at a time and a later one replaces it, so checks read it right
// after the step that sets it or wait on it with QTRY.
QString message(const Velmora& w)
{
    return w.statusBar()->currentMessage();
}

// One stroke per tool. Values such as 120.5 + 1/3, 140.25 and the widths 2.5 and 1.2 have no short
// decimal form, so a file round trip that rounded numbers would change them and same_strokes would
// fail.
const std::vector<EditStroke> STROKES{{StrokeTool::Bridge, {QPointF(120.5, 150), QPointF(120.5 + 1.0 / 3, 40)}, 2.5},
                                      {StrokeTool::Cut, {QPointF(250, 140.25), QPointF(285, 140.25)}, 1.2},
                                      {StrokeTool::Erase, {QPointF(30, 30), QPointF(60, 40)}, 3.0}};

// Compares stroke by stroke, in order, with exact equality of tool, width and points. A QCOMPARE
// failure returns from this helper only, but QtTest still marks the calling test as failed.
void same_strokes(const std::vector<EditStroke>& a, const std::vector<EditStroke>& b)
{
    // Checking the sizes first keeps the loop from indexing past the end of b.
    QCOMPARE(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        QCOMPARE(a[i].tool, b[i].tool);
        QCOMPARE(a[i].w_mm, b[i].w_mm);
        QCOMPARE(a[i].pts, b[i].pts);
    }
}

}  // namespace

// The dialog hooks record each title in `asked` and answer from `answers`. This lets a test both
// script the user's choices and check which dialogs appeared, and in what order.
class TestJobController : public QObject {
    Q_OBJECT
    QStringList asked;    // titles of the file dialogs, in order
    // Answers are taken from the front. An empty string, or an empty list, is returned to the
    // window as a cancelled dialog.
    QStringList answers;  // what they answer, in order (empty: cancel)

private slots:
    // Runs before every test function. Clearing the settings store makes each window start from
    // defaults, and the hooks stand in for real dialogs so that nothing blocks.
    void init()
    {
        open_settings()->clear();
        asked.clear();
        answers.clear();
        // The same lambda serves both the open and the save dialog, so `asked` holds the titles of
        // both kinds in the order they were shown.
        const auto hook = [this](const QString& title, const QString&, const QString&) {
            asked << title;
            return answers.isEmpty() ? QString() : answers.takeFirst();
        };
        set_open_file_hook(hook);
        set_save_file_hook(hook);
        // Every confirmation box is answered Yes unless a test installs another hook.
        set_message_box_hook([](QMessageBox& box) { return box.button(QMessageBox::Yes); });
    }
    // Empty hooks are installed after each test, so lambdas that capture this object do not stay
    // installed.
    void cleanup()
    {
        set_open_file_hook({});
        set_save_file_hook({});
        set_message_box_hook({});
    }

    void a_saved_job_reopens_with_the_same_outlines()
    {
        // QTemporaryDir deletes its folder when this function ends, so the picture and the job
        // file live across both windows.
        QTemporaryDir dir;
        const QString picture = test::write_picture(dir.filePath(QStringLiteral("stencil.png")), stencil());
        const QString job_path = dir.filePath(QStringLiteral("stencil.velmora"));
        ContourList outlines;
        std::optional<Job> saved;
        {
            // This window is destroyed at the end of the block. The second window shares nothing
            // with it but the files and the values copied out below.
            Velmora w;
            w.show();
            w.pictures().import_file(picture);
            // Settling after each step makes the next step act on finished results rather than on
            // a run still in progress.
            settle(w);
            // Noise removed over the whole picture, then a crop, then noise removed again.
            emit test::settings_panel_of(w)->denoise_clicked();
            settle(w);
            emit test::preview_of(w)->crop_chosen(40, 30, 340, 250);
            settle(w);
            emit test::settings_panel_of(w)->denoise_clicked();
            settle(w);
            w.corrections().set_strokes(STROKES);
            test::part<QSlider>(w, "sld_thresh")->setValue(150);
            test::part<QDoubleSpinBox>(w, "spin_val")->setValue(250.5);
            test::part<QComboBox>(w, "combo_material")->setCurrentIndex(1);
            QComboBox* profile = test::part<QComboBox>(w, "combo_profile");
            profile->setCurrentIndex(profile->findData(QStringLiteral("refined")));
            test::part<QDoubleSpinBox>(w, "spin_kerf")->setValue(0.15);
            test::part<QDoubleSpinBox>(w, "spin_min_feature")->setValue(0.35);
            test::part<QDoubleSpinBox>(w, "spin_snap_diameter")->setValue(0.2);
            test::part<QDoubleSpinBox>(w, "spin_max_stroke")->setValue(2.5);
            settle(w);
            // Two denoise passes were made, one before the crop and one after it, and the cut
            // records both.
            QCOMPARE(w.session().cut().denoised.size(), std::size_t(2));

            // chopped(8) drops ".velmora", eight characters. Finding the file at job_path
            // afterwards shows that saving adds the ending.
            answers << job_path.chopped(8);  // the ending is added
            trigger(w, "act_job_save");
            QCOMPARE(asked, QStringList{T("Zapisz zadanie")});
            // The template is rendered with "@" for the path, and the text before "@" becomes the
            // expected prefix. This checks the message without depending on how the path is
            // written.
            QVERIFY2(message(w).startsWith(T("✔  Zapisano zadanie: {path}", {{"path", "@"}}).section(u'@', 0, 0)), qPrintable(message(w)));
            QVERIFY(QFileInfo::exists(job_path));
            // The strokes are kept in the job: closing does not ask about them.
            QCOMPARE(w.session().unexported_strokes(), 0);
            // The outlines and the job are copied out before the window goes, to be compared with
            // the reopened job.
            outlines = w.contours();
            saved = w.jobs().current_job();
        }
        // Another window, with the stored choices of the first forgotten.
        open_settings()->clear();
        asked.clear();
        Velmora w;
        w.show();
        answers << job_path;
        trigger(w, "act_job_open");
        QCOMPARE(asked, QStringList{T("Otwórz zadanie")});
        settle(w);
        // The opening message must follow the "  |  " separator, so another part of the status
        // text stands before it.
        QTRY_VERIFY_WITH_TIMEOUT(message(w).endsWith(QStringLiteral("  |  ") + T("✔  Otwarto zadanie: {name}", {{"name", "stencil.velmora"}})), 15000);
        QCOMPARE(w.session().cut(), saved->cut);
        same_strokes(w.session().strokes(), STROKES);
        QCOMPARE(params_json(test::settings_panel_of(w)->params()), params_json(saved->params));
        QCOMPARE(test::part<QDoubleSpinBox>(w, "spin_val")->value(), 250.5);
        QCOMPARE(test::part<QComboBox>(w, "combo_material")->currentIndex(), 1);
        QCOMPARE(test::settings_panel_of(w)->export_profile(), ExportProfile::Refined);
        QCOMPARE(test::part<QDoubleSpinBox>(w, "spin_kerf")->value(), 0.15);
        QCOMPARE(test::part<QDoubleSpinBox>(w, "spin_min_feature")->value(), 0.35);
        QCOMPARE(test::part<QDoubleSpinBox>(w, "spin_snap_diameter")->value(), 0.2);
        QCOMPARE(test::part<QDoubleSpinBox>(w, "spin_max_stroke")->value(), 2.5);
        QCOMPARE(w.pictures().import_path(), picture);
        QCOMPARE(w.contours().size(), outlines.size());
        // The size is compared first, so a mismatch reports counts before the full equality check.
        QVERIFY(w.contours() == outlines);
        // Strokes loaded from a job count as kept, as they did after saving.
        QCOMPARE(w.session().unexported_strokes(), 0);
    }

    // A narrowest feature left to follow the kerf is saved as none: reopened, it follows the job's
    // kerf again, whatever the window had been set to meanwhile.
    void a_narrowest_feature_following_the_kerf_stays_so()
    {
        QTemporaryDir dir;
        const QString picture = test::write_picture(dir.filePath(QStringLiteral("stencil.png")), stencil());
        const QString job_path = dir.filePath(QStringLiteral("kerf.velmora"));
        {
            Velmora w;
            w.show();
            w.pictures().import_file(picture);
            settle(w);
            test::part<QDoubleSpinBox>(w, "spin_kerf")->setValue(0.25);
            settle(w);
            // No narrowest feature has been set, so it follows the kerf and shows 0.25.
            QCOMPARE(test::part<QDoubleSpinBox>(w, "spin_min_feature")->value(), 0.25);
            answers << job_path;
            trigger(w, "act_job_save");
            QVERIFY(QFileInfo::exists(job_path));
        }
        QFile f(job_path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // A plain byte search of the raw file: the key must be absent altogether.
        QVERIFY(!f.readAll().contains("min_feature_mm"));
        // Stored values that differ from the job. Reopening must replace both of them.
        write_setting(*open_settings(), SettingKey::MinFeatureMm, 0.6);
        write_setting(*open_settings(), SettingKey::KerfMm, 0.0);
        Velmora w;
        w.show();
        // This confirms the stored 0.6 reached the control, so the 0.25 seen after opening comes
        // from the job.
        QCOMPARE(test::part<QDoubleSpinBox>(w, "spin_min_feature")->value(), 0.6);
        answers << job_path;
        trigger(w, "act_job_open");
        settle(w);
        QTRY_VERIFY_WITH_TIMEOUT(message(w).contains(T("✔  Otwarto zadanie: {name}", {{"name", "kerf.velmora"}})), 15000);
        QCOMPARE(test::part<QDoubleSpinBox>(w, "spin_kerf")->value(), 0.25);
        QCOMPARE(test::part<QDoubleSpinBox>(w, "spin_min_feature")->value(), 0.25);
        QVERIFY(!read_setting(*open_settings(), SettingKey::MinFeatureMm).isValid());
        // Following it still: a new kerf moves it.
        test::part<QDoubleSpinBox>(w, "spin_kerf")->setValue(0.4);
        // No settle is needed here. The narrowest feature follows the kerf as soon as the spin box
        // changes.
        QCOMPARE(test::part<QDoubleSpinBox>(w, "spin_min_feature")->value(), 0.4);
    }

    void a_job_whose_picture_moved_asks_for_it()
    {
        QTemporaryDir dir;
        // The subfolder must exist before the picture can be renamed into it.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("elsewhere")));
        const QString job_path = dir.filePath(QStringLiteral("job.velmora"));
        Job job = test::job_of(dir.filePath(QStringLiteral("stencil.png")), stencil(), cv::Rect(10, 20, 300, 250));
        const QString picture = job.picture;
        job.strokes = STROKES;
        QVERIFY(save_job_file(job_path, job));
        const QString moved = dir.filePath(QStringLiteral("elsewhere/renamed.png"));
        // After the move, the picture path recorded in the job points to no file.
        QVERIFY(QFile::rename(picture, moved));

        Velmora w;
        w.show();
        // Work at hand: another picture with a stroke of its own.
        w.pictures().load_picture(cv::Mat(100, 150, CV_8UC3, cv::Scalar(255, 255, 255)));
        const std::vector<EditStroke> own{{StrokeTool::Cut, {QPointF(5, 5)}, 1.0}};
        w.corrections().set_strokes(own);
        QTRY_VERIFY_WITH_TIMEOUT(test::idle(w), 15000);
        // The address of the pixel buffer. If it is the same after the cancel, the picture was not
        // replaced at all, not merely replaced by one with equal content.
        const uchar* before = w.session().full().data;

        // Asked where the picture is; cancelled: nothing changes.
        answers << job_path << QString();
        trigger(w, "act_job_open");
        // Exactly two dialogs, in this order: the job file first, then the picture.
        QCOMPARE(asked, (QStringList{T("Otwórz zadanie"), T("Gdzie jest obraz zadania ({name})?", {{"name", "stencil.png"}})}));
        QCOMPARE(message(w), T("Nie otwarto zadania: nie wskazano obrazu {name}.", {{"name", "stencil.png"}}));
        QVERIFY(!w.pictures().importing());
        QCOMPARE(w.session().full().data, before);
        QCOMPARE(w.session().full().size(), cv::Size(150, 100));
        same_strokes(w.session().strokes(), own);

        // Shown where it went: the job opens, the same file (no warning).
        answers << job_path << moved;
        trigger(w, "act_job_open");
        settle(w);
        // The moved file is byte-identical to the original, so the text after the separator is the
        // plain opening message and not a warning.
        QTRY_VERIFY_WITH_TIMEOUT(message(w).endsWith(QStringLiteral("  |  ") + T("✔  Otwarto zadanie: {name}", {{"name", "job.velmora"}})), 15000);
        QCOMPARE(w.session().cut(), job.cut);
        same_strokes(w.session().strokes(), STROKES);
        QCOMPARE(w.pictures().import_path(), moved);
    }

    // A job dropped on the window opens as from the menu.
    void a_dropped_job_opens()
    {
        QTemporaryDir dir;
        Job job = test::job_of(dir.filePath(QStringLiteral("stencil.png")), stencil(), cv::Rect(30, 40, 200, 150));
        job.strokes = STROKES;
        const QString job_path = dir.filePath(QStringLiteral("dropped.velmora"));
        QVERIFY(save_job_file(job_path, job));
        Velmora w;
        w.show();
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(job_path)});
        // Real drag and drop delivers a drop only after the enter event is accepted, so both are
        // sent and the acceptance is checked.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &drop);
        settle(w);
        QTRY_VERIFY_WITH_TIMEOUT(message(w).endsWith(T("✔  Otwarto zadanie: {name}", {{"name", "dropped.velmora"}})), 15000);
        QCOMPARE(w.session().cut(), job.cut);
        same_strokes(w.session().strokes(), STROKES);
        // The path came with the drop, so no dialog was shown.
        QVERIFY(asked.isEmpty());
    }

    // velmora JOB.velmora opens the job once the window runs.
    void a_job_given_at_start_opens()
    {
        QTemporaryDir dir;
        const Job job = test::job_of(dir.filePath(QStringLiteral("stencil.png")), stencil(), cv::Rect(50, 10, 250, 200));
        const QString picture = job.picture;
        const QString job_path = dir.filePath(QStringLiteral("start.velmora"));
        QVERIFY(save_job_file(job_path, job));
        Velmora w;
        w.show();
        // The list is shaped like a command line, with the program name first. Passing the job
        // controller lets a job file be opened as a job.
        import_startup_file(w.pictures(), {QStringLiteral("velmora"), job_path}, &w.jobs());
        settle(w);
        QTRY_VERIFY_WITH_TIMEOUT(message(w).endsWith(T("✔  Otwarto zadanie: {name}", {{"name", "start.velmora"}})), 15000);
        QCOMPARE(w.session().cut(), job.cut);
    }

    void a_changed_picture_is_warned_of_and_opened()
    {
        QTemporaryDir dir;
        const Job job = test::job_of(dir.filePath(QStringLiteral("stencil.png")), stencil());
        const QString picture = job.picture;
        QVERIFY(save_job_file(dir.filePath(QStringLiteral("job.velmora")), job));
        cv::Mat touched = stencil();
        // A dot of radius 8 changes the pixels but keeps the 400 × 300 size, so the picture no
        // longer matches what the job recorded.
        cv::circle(touched, cv::Point(300, 270), 8, cv::Scalar(0, 0, 0), cv::FILLED);
        test::write_picture(picture, touched);

        Velmora w;
        w.show();
        answers << dir.filePath(QStringLiteral("job.velmora"));
        trigger(w, "act_job_open");
        settle(w);
        QTRY_VERIFY_WITH_TIMEOUT(message(w).endsWith(QStringLiteral("  |  ") + T("⚠  Zadanie {name}: {what}", {{"name", "job.velmora"}, {"what", T("obraz zmienił się od zapisania zadania")}})),
                                 15000);
        // Despite the warning, the changed picture is loaded, and its size (width, height) is the
        // stencil's.
        QCOMPARE(w.session().full().size(), cv::Size(400, 300));
    }

    void a_damaged_job_changes_nothing_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("not JSON") << QByteArray("{ broken");
        // Well-formed JSON whose crop the row names as outside its 10 × 10 picture, so the job is
        // refused after parsing rather than at parsing.
        QTest::newRow("crop outside") << QByteArray(R"({"format": "velmora-job", "version": 1, "picture": "p.png",
            "picture_sha256": "0000000000000000000000000000000000000000000000000000000000000000", "picture_size": [10, 10],
            "crop": [5, 5, 10, 10], "params": {}, "width_mm": 100, "strokes": []})");
    }
    void a_damaged_job_changes_nothing()
    {
        QFETCH(QByteArray, text);
        QTemporaryDir dir;
        const QString job_path = dir.filePath(QStringLiteral("bad.velmora"));
        QFile f(job_path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        Velmora w;
        w.pictures().load_picture(cv::Mat(100, 150, CV_8UC3, cv::Scalar(255, 255, 255)));
        answers << job_path;
        trigger(w, "act_job_open");
        // Only the job dialog was shown. A damaged job is refused before any question about its
        // picture.
        QCOMPARE(asked.size(), 1);  // nothing asked about a picture
        // The same "@" split as for saving. The extra length check below requires a non-empty
        // error text after the prefix.
        const QString start = T("Nie udało się otworzyć zadania {name}: {err}", {{"name", "bad.velmora"}, {"err", "@"}}).section(u'@', 0, 0);
        QVERIFY2(message(w).startsWith(start) && message(w).size() > start.size(), qPrintable(message(w)));
        QVERIFY(!w.pictures().importing());
        // The picture loaded before the attempt is still 150 × 100.
        QCOMPARE(w.session().full().size(), cv::Size(150, 100));
    }

    void nothing_to_save_says_so_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("picture");  // a picture that came from no file
        QTest::addColumn<QString>("said");
        QTest::newRow("job without a picture") << "act_job_save" << false << T("Zapisz zadanie: najpierw wczytaj grafikę z pliku (📂 Importuj).");
        // A picture loaded from memory has no file path, so a job cannot be saved for it either.
        QTest::newRow("job of a picture from no file") << "act_job_save" << true << T("Zapisz zadanie: najpierw wczytaj grafikę z pliku (📂 Importuj).");
        QTest::newRow("no corrections") << "act_corrections_save" << true << T("Zapisz poprawki: nie ma jeszcze żadnej poprawki.");
        // Loading corrections is refused until some picture is present, whether or not it came
        // from a file.
        QTest::newRow("corrections without a picture") << "act_corrections_load" << false << T("Wczytaj poprawki: najpierw wczytaj grafikę (📂 Importuj).");
    }
    void nothing_to_save_says_so()
    {
        QFETCH(QString, action);
        QFETCH(bool, picture);
        QFETCH(QString, said);
        Velmora w;
        if (picture) w.pictures().load_picture(cv::Mat(100, 150, CV_8UC3, cv::Scalar(255, 255, 255)));
        trigger(w, qPrintable(action));
        // The refusal comes before any dialog, so no title is recorded.
        QVERIFY(asked.isEmpty());
        QCOMPARE(message(w), said);
    }

    void corrections_saved_and_loaded_again()
    {
        QTemporaryDir dir;
        const QString picture = test::write_picture(dir.filePath(QStringLiteral("stencil.png")), stencil());
        Velmora w;
        w.show();
        w.pictures().import_file(picture);
        settle(w);
        w.corrections().set_strokes(STROKES);
        // The path is answered without an ending. Reading it back at path + ".json" shows that
        // saving adds one.
        const QString path = dir.filePath(QStringLiteral("strokes"));
        answers << path;
        trigger(w, "act_corrections_save");
        QCOMPARE(asked, QStringList{T("Zapisz poprawki")});
        // The file is read directly, not through the window, so this checks what was actually
        // written.
        const Outcome<std::vector<EditStroke>> written = read_edit_strokes_file(path + QStringLiteral(".json"));
        QVERIFY2(written, qPrintable(written.error()));
        same_strokes(*written, STROKES);

        // Loaded over other strokes: asked first; No keeps them.
        const std::vector<EditStroke> other{{StrokeTool::Bridge, {QPointF(1, 1)}, 1.0}};
        w.corrections().set_strokes(other);
        // The No answer declines replacing the current strokes, so `other` must survive the load.
        set_message_box_hook([](QMessageBox& box) { return box.button(QMessageBox::No); });
        answers << path + QStringLiteral(".json");
        trigger(w, "act_corrections_load");
        same_strokes(w.session().strokes(), other);
        // Yes replaces them, and the picture is traced with them.
        set_message_box_hook([](QMessageBox& box) { return box.button(QMessageBox::Yes); });
        // The request count is taken before loading, so the wait below sees a run started by the
        // load.
        const int runs = w.cycle().requests();
        answers << path + QStringLiteral(".json");
        trigger(w, "act_corrections_load");
        same_strokes(w.session().strokes(), STROKES);
        QCOMPARE(message(w), T("✔  Wczytano poprawki: {n}", {{"n", 3}}));
        // Loaded strokes start a new trace: the count of requests grows, and then the window
        // becomes idle.
        QTRY_VERIFY_WITH_TIMEOUT(w.cycle().requests() > runs && test::idle(w), 15000);
        // A file that is no strokes file: said, and the strokes stay.
        answers << picture;
        trigger(w, "act_corrections_load");
        QVERIFY2(message(w).startsWith(T("Nie udało się wczytać poprawek {name}: {err}", {{"name", "stencil.png"}, {"err", "@"}}).section(u'@', 0, 0)),
                 qPrintable(message(w)));
        same_strokes(w.session().strokes(), STROKES);
    }

    void the_menu_offers_the_four_actions()
    {
        Velmora w;
        QPushButton* button = test::part<QPushButton>(w, "btn_job");
        // The button carries the menu itself, which is how the top bar's 📁 menu opens.
        QVERIFY(button->menu());
        QStringList texts;
        for (QAction* a : button->menu()->actions())
            if (!a->isSeparator()) texts << a->text();
        QCOMPARE(texts, (QStringList{T("Otwórz zadanie…"), T("Zapisz zadanie…"), T("Wczytaj poprawki…"), T("Zapisz poprawki…")}));
    }
};

// Builds the test program's main function for this class. The moc include below supplies the code
// for Q_OBJECT.
VELMORA_TEST_MAIN(TestJobController)
#include "test_job_controller.moc"
