/*
 * Holds the single process-wide CrashState and a wall clock that tests can replace. An empty
 * override means the real clock, in seconds since the epoch.
 */
#include "diagnostics/crash_state.h"

#include <QDateTime>

namespace velmora {

CrashState& crash_state()
{
    static CrashState CRASH_STATE;
    return CRASH_STATE;
}

namespace {
std::function<double()>& clock_override()
{
    static std::function<double()> c;
    return c;
}
}  // namespace

double wall_seconds()
{
    if (clock_override()) return clock_override()();
    return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

void set_wall_clock_for_tests(std::function<double()> clock)
{
    clock_override() = std::move(clock);
}

}  // namespace velmora
