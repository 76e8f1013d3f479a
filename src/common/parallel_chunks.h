// Work split into consecutive chunks done at the same time, the results kept in order: what the
// arc fitting and the writers use to keep their output the same on any number of cores.
#pragma once

#include <algorithm>
#include <cstddef>
#include <future>
#include <type_traits>
#include <vector>

namespace velmora {

// work(begin, end) for consecutive ranges covering [0, n): at most `jobs` ranges, none shorter
// than min_chunk (except when n itself is), the first on the calling thread. Returns the results
// in range order.
template <class Work>
auto in_chunks(std::size_t n, int jobs, std::size_t min_chunk, Work&& work)
    -> std::vector<std::invoke_result_t<Work&, std::size_t, std::size_t>>
{
    using Result = std::invoke_result_t<Work&, std::size_t, std::size_t>;
    const std::size_t by_size = std::max<std::size_t>(1, n / std::max<std::size_t>(1, min_chunk));
    const std::size_t chunks = std::min<std::size_t>(static_cast<std::size_t>(std::max(1, jobs)), by_size);
    std::vector<std::future<Result>> rest;
    for (std::size_t k = 1; k < chunks; ++k)
        rest.push_back(std::async(std::launch::async, [&work, b = n * k / chunks, e = n * (k + 1) / chunks] { return work(b, e); }));
    std::vector<Result> results;
    results.reserve(chunks);
    results.push_back(work(0, n / chunks));
    for (std::future<Result>& f : rest) results.push_back(f.get());
    return results;
}

}  // namespace velmora
