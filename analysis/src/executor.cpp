// The serial executor and the run loop with progress and cancellation.

#include "pachisim/analysis/executor.hpp"

namespace pachisim::analysis {

void SerialExecutor::forEach(std::size_t count, const std::function<void(std::size_t)>& body) {
    for (std::size_t i = 0; i < count; ++i) body(i);
}

bool forEachRun(Executor& executor, std::size_t count, const RunControl& control,
                const std::function<void(std::size_t)>& body) {
    std::atomic<bool> skipped{false};
    executor.forEach(count, [&](std::size_t i) {
        if (control.cancelled()) {
            skipped.store(true, std::memory_order_relaxed);
            return;
        }
        body(i);
        if (control.runDone) control.runDone();
    });
    return !skipped.load();
}

}  // namespace pachisim::analysis
