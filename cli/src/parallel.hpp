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

class OpenMpExecutor final : public analysis::Executor {
public:
    explicit OpenMpExecutor(int threads) : threads_(threads) {}
    void forEach(std::size_t count, const std::function<void(std::size_t)>& body) override;
    std::size_t concurrency() const override { return static_cast<std::size_t>(threads_); }

private:
    int threads_;
};

}  // namespace pachisim::cli
