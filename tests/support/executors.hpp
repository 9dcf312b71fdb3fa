// Executors for tests of the analyses: one that plays the items last to
// first on several threads (on one where there are none), to show that neither order nor threads change
// a result.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "pachisim/analysis/executor.hpp"

namespace pachisim::testsupport {

class BackwardsExecutor final : public analysis::Executor {
public:
    void forEach(std::size_t count, const std::function<void(std::size_t)>& body) override {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
        // The WebAssembly build has no threads: last to first on this one.
        for (std::size_t i = count; i-- > 0;) body(i);
#else
        std::vector<std::thread> threads;
        std::atomic<std::int64_t> next{static_cast<std::int64_t>(count) - 1};
        for (int t = 0; t < 3; ++t) {
            threads.emplace_back([&] {
                for (std::int64_t i; (i = next.fetch_sub(1)) >= 0;) body(static_cast<std::size_t>(i));
            });
        }
        for (std::thread& t : threads) t.join();
#endif
    }
};

}  // namespace pachisim::testsupport
