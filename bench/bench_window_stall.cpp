// How long the window's thread stands still while a page is traced and shown: a timer ticks every
// 5 ms from loading the picture until the result is on screen (with the kerf's cut path when a
// kerf is set), then while the kerf changes; the longest gaps between two ticks are the longest
// times the window could neither repaint nor take input.
//   bench_window_stall PICTURE [--kerf MM] [--min-feature MM]
#include "common/language.h"
#include "common/settings_keys.h"
#include "common/settings_store.h"
#include "gui/picture_controller.h"
#include "gui/preview_widget.h"
#include "gui/processing_cycle.h"
#include "gui/velmora.h"
#include "serve_until.h"
#include "update/update_info.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

using namespace velmora;

namespace {

constexpr int TICK_MS = 5;

// Serves the event loop until done(), ticking; the three longest gaps in milliseconds.
std::vector<double> gaps_until(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    qint64 last = 0;
    std::vector<double> gaps;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        gaps.push_back(static_cast<double>(now - last) / 1e6);
        last = now;
    });
    clock.start();
    ticker.start(TICK_MS);
    if (!serve_until(done, 120000)) std::fprintf(stderr, "gave up waiting\n");
    gaps.push_back(static_cast<double>(clock.nsecsElapsed() - last) / 1e6);
    std::sort(gaps.rbegin(), gaps.rend());
    gaps.resize(std::min<std::size_t>(gaps.size(), 3));
    return gaps;
}

void print(const char* what, const std::vector<double>& gaps)
{
    std::printf("  %-34s longest stalls", what);
    for (double g : gaps) std::printf(" %8.1f", g);
    std::printf(" ms\n");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;  // the user's own settings, session and logs stay untouched
    for (const char* var : {"HOME", "XDG_CONFIG_HOME", "APPDATA"}) qputenv(var, home.path().toUtf8());
    QApplication app(argc, argv);
    set_update_source_override({QStringLiteral("https://127.0.0.1:9/version.json"), {QStringLiteral("127.0.0.1")}, {}});
    open_settings()->setValue(QStringLiteral("update/auto"), false);
    set_ui_lang(QStringLiteral("pl"));
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PICTURE [--kerf MM] [--min-feature MM]\n", argv[0]);
        return 1;
    }
    double kerf = 0.2, min_feature = -1;
    for (int i = 2; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--kerf")) kerf = std::atof(argv[++i]);
        else if (!std::strcmp(argv[i], "--min-feature")) min_feature = std::atof(argv[++i]);
    }
    write_setting(*open_settings(), SettingKey::KerfMm, kerf);
    if (min_feature >= 0) write_setting(*open_settings(), SettingKey::MinFeatureMm, min_feature);
    const cv::Mat picture = cv::imread(argv[1], cv::IMREAD_COLOR);
    if (picture.empty()) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    Velmora w;
    w.resize(1400, 900);
    w.show();
    auto* width = w.findChild<QDoubleSpinBox*>(QStringLiteral("spin_val"));
    width->setValue(210.0);  // an A4 page at its size
    PreviewWidget* preview = w.findChild<PreviewWidget*>();
    const auto shown = [&] {
        return !w.cycle().running() && !w.cycle().waiting() && !w.contours().empty() && (kerf <= 0 || !preview->cut_path().isEmpty());
    };
    std::printf("%s at 210 mm, kerf %.2f mm\n", QFileInfo(QString::fromLocal8Bit(argv[1])).fileName().toUtf8().constData(), kerf);
    w.pictures().load_picture(picture);
    print("run and result shown:", gaps_until(shown));
    std::printf("  %zu outlines\n", w.contours().size());
    if (kerf > 0) {
        auto* spin = w.findChild<QDoubleSpinBox*>(QStringLiteral("spin_kerf"));
        const int before = preview->cut_path().elementCount();
        spin->setValue(kerf * 2);
        print("kerf doubled, new cut path shown:", gaps_until([&] { return shown() && preview->cut_path().elementCount() != before; }));
    }
    return 0;
}
