// Potrace on every core: the mask cut into bands that trace alike alone (trace_bands), a potrace
// child per band at the same time, and their paths joined in the order one child tracing the whole
// mask writes them, so that the result is the same to the last digit.
//
// Each child gets its band's rows and, below them, white rows down to the mask's bottom edge.
// potrace counts y up from that edge and its curve fitting is not exact under translation (a
// shape moved by whole pixels can come out with other curve pieces), so every band keeps the
// coordinates it has in the whole mask. Rows above a band need not be written: nothing counts
// from the top.
#pragma once

#include "vectorize/potrace_runner.h"
#include "vectorize/trace_bands.h"

namespace velmora {

// Same contract as run_potrace_child, with up to settings.jobs children. With more than one job,
// a child starts on the whole mask while the bands are sought; when there are bands, it is stopped
// and one child per band traced instead. Each child has its own temporary folder and time-out.
// Any band that cannot serve makes the whole trace nullopt (the caller falls back); a child past
// its time-out makes it throw; either stops the other children at once, as does `abort`. No child
// outlives the call.
std::optional<std::vector<PotracePath>> trace_with_potrace(const cv::Mat& mask, double alphamax, double opttol,
                                                           int turdsize, const PotraceSettings& settings,
                                                           PotraceTiming* timing = nullptr,
                                                           const std::atomic<bool>* abort = nullptr);

// The same with the bands given (they cover the mask's rows in order); one child per band.
std::optional<std::vector<PotracePath>> trace_bands_with_potrace(const cv::Mat& mask, const std::vector<TraceBand>& bands,
                                                                 double alphamax, double opttol, int turdsize,
                                                                 const PotraceSettings& settings,
                                                                 PotraceTiming* timing = nullptr,
                                                                 const std::atomic<bool>* abort = nullptr);

}  // namespace velmora
