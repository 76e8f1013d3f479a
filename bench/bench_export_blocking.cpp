// How long a checked export of a page holds up the window's thread: a timer ticks every 5 ms
// while the real window exports, and the longest gap between two ticks is the longest time the
// window could neither repaint nor take input. Also the time from the click to the confirmation.
//   bench_export_blocking PICTURE [--format dxf|svg|plt] [--no-check] [--rounds N]
#include "common/language.h"
#include "common/settings_store.h"
#include "gui/file_dialogs.h"
#include "gui/picture_controller.h"
#include "gui/processing_cycle.h"
#include "gui/export_controller.h"
#include "gui/velmora.h"
#include "serve_until.h"
#include "update/update_info.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>

#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace velmora;

namespace {

constexpr int TICK_MS = 5;

double ms(qint64 ns)
{
    return static_cast<double>(ns) / 1e6;
}


}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A private home for the settings, session and logs: the user's own stay untouched.
    QTemporaryDir home;
    for (const char* var : {"HOME", "XDG_CONFIG_HOME", "APPDATA"}) qputenv(var, home.path().toUtf8());
    QApplication app(argc, argv);
    set_update_source_override({QStringLiteral("https://127.0.0.1:9/version.json"), {QStringLiteral("127.0.0.1")}, {}});
    open_settings()->setValue(QStringLiteral("update/auto"), false);
    set_ui_lang(QStringLiteral("pl"));  // the confirmation is recognised by its Polish words
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PICTURE [--format dxf|svg|plt] [--no-check] [--rounds N]\n", argv[0]);
        return 1;
    }
    int format = 0;
    bool check = true;
    int rounds = 3;
    for (int i = 2; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--no-check")) check = false;
        else if (!std::strcmp(argv[i], "--format") && i + 1 < argc) {
            const char* f = argv[++i];
            format = !std::strcmp(f, "svg") ? 1 : !std::strcmp(f, "plt") ? 2 : 0;
        } else if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
    }
    const cv::Mat picture = cv::imread(argv[1], cv::IMREAD_COLOR);
    if (picture.empty()) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    QTemporaryDir out;
    const char* const extensions[] = {"dxf", "svg", "plt"};
    const QString path = out.filePath(QStringLiteral("page.") + QString::fromLatin1(extensions[format]));
    set_save_file_hook([&](const QString&, const QString&, const QString&) { return path; });

    Velmora w;
    w.resize(1400, 900);
    w.show();
    w.findChild<QCheckBox*>(QStringLiteral("chk_check_export"))->setChecked(check);
    w.pictures().load_picture(picture);
    if (!serve_until([&] { return !w.cycle().running() && !w.cycle().waiting() && !w.contours().empty(); }, 120000)) {
        std::fprintf(stderr, "the run did not finish\n");
        return 1;
    }
    std::printf("%s, %zu outlines, %s export%s\n", QFileInfo(QString::fromLocal8Bit(argv[1])).fileName().toUtf8().constData(),
                w.contours().size(), extensions[format], check ? " with the check" : "");

    for (int round = 0; round < rounds; ++round) {
        w.statusBar()->clearMessage();
        QFile::remove(path);
        QElapsedTimer clock;
        qint64 last_tick = 0;
        qint64 longest = 0;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, now - last_tick);
            last_tick = now;
        });
        // The export starts from the event loop, as a click would start it.
        bool started = false;
        QTimer::singleShot(0, &w, [&] {
            started = true;
            switch (format) {
            case 0: w.exports().export_dxf(); break;
            case 1: w.exports().export_svg(); break;
            default: w.exports().export_plt(); break;
            }
        });
        clock.start();
        ticker.start(TICK_MS);
        const bool done = serve_until(
            [&] {
                const QString m = w.statusBar()->currentMessage();
                return started && (m.contains(QStringLiteral("zapisano")) || m.contains(QStringLiteral("Błąd")));
            },
            120000);
        // The gap that ends with the confirmation counts too.
        longest = std::max(longest, clock.nsecsElapsed() - last_tick);
        const double total = ms(clock.nsecsElapsed());
        ticker.stop();
        if (!done) {
            std::fprintf(stderr, "the export did not finish\n");
            return 1;
        }
        std::printf("round %d: window thread blocked at most %7.1f ms; click to confirmation %7.1f ms; %lld bytes\n", round + 1,
                    ms(longest), total, static_cast<long long>(QFileInfo(path).size()));
        std::printf("  %s\n", w.statusBar()->currentMessage().toUtf8().constData());
        std::fflush(stdout);
    }
    return 0;
}
