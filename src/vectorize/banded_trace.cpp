#include "vectorize/banded_trace.h"

#include <QElapsedTimer>

#include <chrono>
#include <exception>
#include <future>

namespace velmora {

namespace {

double ms_since(const QElapsedTimer& t)
{
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

struct BandOutcome {
    std::optional<std::vector<PotracePath>> paths;
    std::exception_ptr error;
    PotraceTiming timing;
};

}  // namespace

std::optional<std::vector<PotracePath>> trace_with_potrace(const cv::Mat& mask, double alphamax, double opttol,
                                                           int turdsize, const PotraceSettings& settings,
                                                           PotraceTiming* timing, const std::atomic<bool>* abort)
{
    if (settings.jobs <= 1) return run_potrace_child(mask, alphamax, opttol, turdsize, settings, timing, abort);
    // potrace starts on the whole mask at once while the bands are sought beside it: a page that
    // cannot be cut (a halftone whose dots touch everywhere: 330 ms of searching) loses no time to
    // the search, and one that can be cut stops that child and starts one per band.
    QElapsedTimer clock;
    clock.start();
    std::atomic<bool> stop_whole{false}, stop_search{false};
    auto whole = std::async(std::launch::async, [&] {
        BandOutcome o;
        try {
            o.paths = run_potrace_child(mask, alphamax, opttol, turdsize, settings, &o.timing, &stop_whole);
        } catch (...) {
            o.error = std::current_exception();
        }
        return o;
    });
    auto search = std::async(std::launch::async, [&]() -> std::vector<TraceBand> {
        // A search that cannot finish (no memory for its labels on a huge scan) leaves the whole
        // mask's child to serve.
        try {
            return trace_bands(mask, settings.jobs, MIN_SPLIT_EDGES, &stop_search);
        } catch (const std::exception&) {
            return {{0, mask.rows}};
        }
    });
    const auto aborted = [&] {
        if (!abort || !abort->load()) return false;
        stop_whole.store(true);
        stop_search.store(true);
        return true;
    };
    std::vector<TraceBand> bands;
    bool searched = false;
    for (;;) {
        aborted();
        if (search.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready) {
            bands = search.get();
            searched = true;
            break;
        }
        if (whole.wait_for(std::chrono::milliseconds(ABORT_POLL_MS)) == std::future_status::ready) break;
    }
    const double split_ms = ms_since(clock);
    if (searched && bands.size() > 1 && !aborted()) {
        stop_whole.store(true);
        whole.get();  // stopped: nothing to keep
        auto paths = trace_bands_with_potrace(mask, bands, alphamax, opttol, turdsize, settings, timing, abort);
        if (timing) timing->split_ms = split_ms;
        return paths;
    }
    // The whole mask's child serves: finished already, or to be waited for.
    stop_search.store(true);
    while (whole.wait_for(std::chrono::milliseconds(ABORT_POLL_MS)) != std::future_status::ready) aborted();
    BandOutcome o = whole.get();
    if (abort && abort->load()) return std::nullopt;
    if (o.error) std::rethrow_exception(o.error);
    if (timing) *timing = o.timing;
    return std::move(o.paths);
}

std::optional<std::vector<PotracePath>> trace_bands_with_potrace(const cv::Mat& mask, const std::vector<TraceBand>& bands,
                                                                 double alphamax, double opttol, int turdsize,
                                                                 const PotraceSettings& settings,
                                                                 PotraceTiming* timing, const std::atomic<bool>* abort)
{
    if (bands.size() <= 1) return run_potrace_child(mask, alphamax, opttol, turdsize, settings, timing, abort);
    QElapsedTimer wall;
    wall.start();

    // One flag stops every child: the caller's abort, or a band that has already failed the run.
    std::atomic<bool> stop{false};
    std::vector<std::future<BandOutcome>> runs;
    runs.reserve(bands.size());
    for (const TraceBand& band : bands) {
        runs.push_back(std::async(std::launch::async, [&, band] {
            BandOutcome o;
            try {
                o.paths = run_potrace_child(mask.rowRange(band.top, band.bottom), alphamax, opttol, turdsize, settings,
                                            &o.timing, &stop, mask.rows - band.bottom);
            } catch (...) {
                o.error = std::current_exception();
            }
            if (!o.paths) stop.store(true);
            return o;
        }));
    }
    std::vector<BandOutcome> outcomes;
    outcomes.reserve(runs.size());
    for (std::future<BandOutcome>& run : runs) {
        while (run.wait_for(std::chrono::milliseconds(ABORT_POLL_MS)) != std::future_status::ready) {
            if (abort && abort->load()) stop.store(true);
        }
        outcomes.push_back(run.get());
    }
    if (abort && abort->load()) return std::nullopt;
    for (const BandOutcome& o : outcomes)
        if (o.error) std::rethrow_exception(o.error);
    for (const BandOutcome& o : outcomes)
        if (!o.paths) return std::nullopt;

    // potrace writes its whole picture as one path: so is the joined one, band after band.
    std::vector<PotracePath> joined;
    PotracePath all;
    std::size_t segments = 0;
    for (const BandOutcome& o : outcomes)
        for (const PotracePath& p : *o.paths) segments += p.size();
    all.reserve(segments);
    for (BandOutcome& o : outcomes) {
        for (const PotracePath& p : *o.paths) all.insert(all.end(), p.begin(), p.end());
        o.paths.reset();
    }
    joined.push_back(std::move(all));
    if (timing) {
        *timing = {};
        timing->bands = static_cast<int>(bands.size());
        for (const BandOutcome& o : outcomes) {
            timing->write_ms = std::max(timing->write_ms, o.timing.write_ms);
            timing->read_ms = std::max(timing->read_ms, o.timing.read_ms);
        }
        timing->child_ms = std::max(0.0, ms_since(wall) - timing->write_ms - timing->read_ms);
    }
    return joined;
}

}  // namespace velmora
