// Timing for the benchmarks.
#pragma once

#include <QElapsedTimer>

#include <algorithm>
#include <vector>

// The median time of `runs` calls of f, in milliseconds.
template <typename F>
double median_ms(int runs, F&& f)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        times.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}
