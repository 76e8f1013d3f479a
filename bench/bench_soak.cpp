// The real window through 500 runs: imports of the benchmark pages, slider changes, crops and
// restores, corrections, exports into a temporary folder. Prints the process's memory after
// every 50 runs, and at the end whether anything was left in the temporary folder or any child
// process left running.
//   bench_soak TEXT_PAGE HALFTONE_PAGE [RUNS]
#include "common/settings_store.h"
#include "gui/corrections_controller.h"
#include "gui/file_dialogs.h"
#include "gui/picture_controller.h"
#include "gui/preview_widget.h"
#include "gui/processing_cycle.h"
#include "gui/settings_panel.h"
#include "gui/export_controller.h"
#include "gui/velmora.h"
#include "process_memory.h"
#include "update/update_info.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSlider>
#include <QTemporaryDir>

#include <cstdio>
#include <unistd.h>

using namespace velmora;

namespace {

// Processes whose parent is this one.
int children()
{
    int n = 0;
    const QString me = QString::number(getpid());
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QList<QByteArray> f = stat.readAll().split(')').value(1).trimmed().split(' ');
        if (f.size() > 1 && f[1] == me.toLatin1()) ++n;
    }
    return n;
}

QStringList leftovers(const QString& dir)
{
    QStringList out;
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    while (it.hasNext()) out << it.next();
    return out;
}

void settle(Velmora& w)
{
    while (w.pictures().importing() || w.exports().exporting() || w.cycle().running() || w.cycle().waiting()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}
}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A private temporary folder, so that what the program leaves in it can be counted, and a
    // private home for its settings, session and logs: the user's own stay untouched.
    QTemporaryDir tmp_root, home;
    qputenv("TMPDIR", tmp_root.path().toUtf8());
    for (const char* var : {"HOME", "XDG_CONFIG_HOME", "APPDATA"}) qputenv(var, home.path().toUtf8());
    QApplication app(argc, argv);
    // No update check from a benchmark: automatic checks off, and any check pointed at this machine.
    set_update_source_override({QStringLiteral("https://127.0.0.1:9/version.json"), {QStringLiteral("127.0.0.1")}, {}});
    open_settings()->setValue(QStringLiteral("update/auto"), false);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s TEXT_PAGE HALFTONE_PAGE [RUNS]\n", argv[0]);
        return 1;
    }
    const QString pages[] = {QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2])};
    const int runs = argc > 3 ? std::atoi(argv[3]) : 500;
    const QString exports = tmp_root.path() + QStringLiteral("/exports");
    QDir().mkpath(exports);

    Velmora w;
    w.resize(1400, 900);
    w.show();
    auto* thresh = w.findChild<QSlider*>(QStringLiteral("sld_thresh"));
    int imports = 0;
    QString answer;
    set_open_file_hook([&](const QString&, const QString&, const QString&) { return pages[imports++ % 10 == 5 ? 1 : 0]; });
    set_save_file_hook([&](const QString&, const QString&, const QString&) { return answer; });

    QElapsedTimer clock;
    clock.start();
    std::printf("start: %.0f MB\n", bench::resident_mb());
    for (int i = 0; i < runs; ++i) {
        switch (i % 10) {
        case 0:
            if (i % 50 == 0) {  // a new page every 50 runs, the halftone page every tenth of those
                w.corrections().set_strokes({});
                w.pictures().load_asset();
                break;
            }
            [[fallthrough]];
        case 1:
        case 2:
        case 3:
            thresh->setValue(100 + (i * 7) % 80);
            w.process_image(false, false);
            break;
        case 4:
            emit w.findChild<PreviewWidget*>()->crop_chosen(50, 50, 600 + i % 200, 700);
            break;
        case 5:
            w.corrections().set_strokes({{i % 20 < 10 ? StrokeTool::Bridge : StrokeTool::Erase, {{300.5, 300.5}, {500.5, 420.5}}, 2.0}});
            w.process_image(false, false);
            break;
        case 6:
            emit w.findChild<SettingsPanel*>()->restore_clicked();
            break;
        case 7:
        case 8:
        case 9: {
            answer = exports + QStringLiteral("/out-%1").arg(i % 3);
            const int kind = i % 3;
            if (kind == 0) w.exports().export_dxf();
            else if (kind == 1) w.exports().export_svg();
            else w.exports().export_plt();
            thresh->setValue(120 + i % 30);  // and one more run
            w.process_image(false, false);
            break;
        }
        }
        settle(w);
        if ((i + 1) % 50 == 0)
            std::printf("after %3d runs: %6.0f MB resident, %4.0f s\n", i + 1, bench::resident_mb(), clock.elapsed() / 1000.0);
        std::fflush(stdout);
    }
    for (const QString& f : leftovers(exports)) QFile::remove(f);
    QDir().rmdir(exports);
    // Kept there by design: the combo and spin box arrows (drawn once, reused by every start) and
    // Qt's runtime folder (made there because XDG_RUNTIME_DIR is not set).
    QStringList left;
    for (const QString& f : leftovers(tmp_root.path()))
        if (!f.endsWith(QStringLiteral(".png")) || !QFileInfo(f).fileName().contains(QStringLiteral("_arrow")))
            if (QFileInfo(f).fileName() != QLatin1String("runtime-root")) left << f;
    std::printf("left in the temporary folder: %lld%s; child processes running: %d\n", static_cast<long long>(left.size()),
                left.isEmpty() ? "" : qPrintable(QStringLiteral(" (") + left.join(QStringLiteral(", ")) + u')'), children());
    return left.isEmpty() ? 0 : 1;
}
