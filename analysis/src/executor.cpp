// The serial executor and the run loop with progress and cancellation.

#include "pachisim/analysis/executor.hpp"

namespace pachisim::analysis {

// Runs a body for each index on an executor, here one after another, and adds progress and
// cancellation. forEachItem asks for cancellation before an item starts, so a body that has begun
// is finished, and it returns false if an item was skipped.
void SerialExecutor::forEach(std::size_t count, const std::function<void(std::size_t)>& body) {
    for (std::size_t i = 0; i < count; ++i) body(i);
}

bool forEachItem(Executor& executor, std::size_t count, const RunControl& control,
                 const std::function<std::size_t(std::size_t)>& body) {
    std::atomic<bool> skipped{false};
    executor.forEach(count, [&](std::size_t i) {
        if (control.cancelled()) {
            skipped.store(true, std::memory_order_relaxed);
            return;
        }
        // The body returns how many runs its item covered, so progress counts runs, not items.
        const std::size_t runs = body(i);
        if (control.runDone)
            for (std::size_t r = 0; r < runs; ++r) control.runDone();
    });
    return !skipped.load();
}

bool forEachRun(Executor& executor, std::size_t count, const RunControl& control,
                const std::function<void(std::size_t)>& body) {
    return forEachItem(executor, count, control, [&](std::size_t i) -> std::size_t {
        body(i);
        return 1;
    });
}

}  // namespace pachisim::analysis
