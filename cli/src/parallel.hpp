// The executor of the commands that play many runs: threads of its own,
// items handed out one at a time as threads become free. Items are
// independent and write their results by index, so what the analyses
// compute does not depend on the number of threads.
#pragma once

#include <cstddef>
#include <functional>

#include "pachisim/analysis/executor.hpp"

namespace pachisim::cli {

// Threads that "all cores" means on this machine: the processors this
// process may run on (at least 1).
int availableThreads();

// Plays the items on up to `threads` threads, the calling one among them,
// and at most as many as there are cores: more adds nothing but memory (each
// thread keeps its own buffers). When the system cannot start as many (a
// memory limit, a limit on processes), it goes on with those that started,
// down to the calling thread alone. The results are the same for any number.
// An exception thrown by an item (std::bad_alloc) stops the items not yet
// started and is thrown again by forEach once every thread has finished.
class ParallelExecutor final : public analysis::Executor {
public:
    explicit ParallelExecutor(int threads)
        : threads_(threads < 1 ? 1 : threads < availableThreads() ? threads : availableThreads()) {}
    void forEach(std::size_t count, const std::function<void(std::size_t)>& body) override;
    std::size_t concurrency() const override { return static_cast<std::size_t>(threads_); }
    // The threads the last forEach played on (the calling one included).
    int threadsStarted() const { return started_; }

private:
    int threads_;
    int started_ = 0;
};

}  // namespace pachisim::cli
