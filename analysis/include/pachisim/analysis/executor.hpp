// How an analysis plays its many runs: an executor calls a body once for
// every index, in any order and on any threads it likes. Results are stored
// by index and reduced in index order afterwards, so what an analysis
// computes does not depend on the executor. A serial executor is here; a
// front end brings its own parallel one (OpenMP on the command line, a
// worker in the browser).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace pachisim::analysis {

class Executor {
public:
    virtual ~Executor() = default;
    // Calls body(i) once for every i in [0, count) and returns when all are
    // done. `body` does not throw.
    virtual void forEach(std::size_t count, const std::function<void(std::size_t)>& body) = 0;
    // How many bodies may run at once (threads); analyses split their work
    // into at least this many items where they can.
    virtual std::size_t concurrency() const { return 1; }
};

// Calls the body for 0, 1, ... in order on the calling thread.
class SerialExecutor final : public Executor {
public:
    void forEach(std::size_t count, const std::function<void(std::size_t)>& body) override;
};

// What a caller may see of a long analysis and how it may stop one.
struct RunControl {
    // Called after each run, from whichever thread played it; must be safe
    // to call from several threads at once.
    std::function<void()> runDone;
    // Checked before each run; once it is true no further run starts and
    // the analysis ends with ErrorKind::Cancelled.
    const std::atomic<bool>* cancel = nullptr;

    bool cancelled() const { return cancel != nullptr && cancel->load(std::memory_order_relaxed); }
};

// Runs body(i) for i in [0, count) on `executor`, reporting each to
// `control` and skipping what is left once it is cancelled. True when every
// item ran.
bool forEachRun(Executor& executor, std::size_t count, const RunControl& control,
                const std::function<void(std::size_t)>& body);

// The same for items of several runs each: body(i) returns how many runs
// item i played, and each is reported to `control` when the item is done.
bool forEachItem(Executor& executor, std::size_t count, const RunControl& control,
                 const std::function<std::size_t(std::size_t)>& body);

// The seed of run `run` of a series that starts at `base`: base + run, modulo 2^32.
constexpr std::uint32_t runSeed(std::uint32_t base, std::uint64_t run) {
    return static_cast<std::uint32_t>(base + static_cast<std::uint32_t>(run));
}

}  // namespace pachisim::analysis
