// The parallel loop of the commands that play many runs. Work items are
// independent and write their results by index, so what a caller computes
// from them does not depend on the number of threads.
#pragma once

#include <cstddef>
#include <functional>

namespace pachisim::cli {

// Threads that "all cores" means on this machine (at least 1).
int availableThreads();

// Calls body(i) for every i in [0, count), spread over `threads` threads
// (OpenMP, items handed out one at a time as threads become free). `body`
// must not throw.
void parallelFor(std::size_t count, int threads, const std::function<void(std::size_t)>& body);

}  // namespace pachisim::cli
