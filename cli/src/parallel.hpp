// The executor of the commands that play many runs: OpenMP threads, items
// handed out one at a time as threads become free. Items are independent
// and write their results by index, so what the analyses compute does not
// depend on the number of threads.
#pragma once

#include <cstddef>
#include <functional>

#include "pachisim/analysis/executor.hpp"

namespace pachisim::cli {

// Threads that "all cores" means on this machine (at least 1).
int availableThreads();

// Asking for more threads than there are cores adds nothing but memory (each
// thread keeps its own buffers), so the executor uses at most as many
// threads as there are cores; the results are the same for any number.
class OpenMpExecutor final : public analysis::Executor {
public:
    explicit OpenMpExecutor(int threads) : threads_(threads < availableThreads() ? threads : availableThreads()) {}
    void forEach(std::size_t count, const std::function<void(std::size_t)>& body) override;
    std::size_t concurrency() const override { return static_cast<std::size_t>(threads_); }

private:
    int threads_;
};

}  // namespace pachisim::cli
