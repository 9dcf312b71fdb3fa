// A progress bar on stderr for long commands: items done, the rate and the
// time left, redrawn a few times a second on one line and erased at the end.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <iosfwd>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace pachisim::cli {

// The bar's line for `done` of `total` items after `seconds`:
// "[#####.....]  12/40 runs  3.5 runs/s  0:08 left".
std::string progressLine(std::uint64_t done, std::uint64_t total, double seconds, std::string_view unit);

// Draws progressLine to `err` from a thread of its own while it lives, when
// `enabled` (stderr is a terminal); otherwise does nothing at all.
class Progress {
public:
    Progress(std::ostream& err, std::uint64_t total, std::string_view unit, bool enabled);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // One item done; safe from any thread.
    void advance() { done_.fetch_add(1, std::memory_order_relaxed); }

private:
    void draw();

    std::ostream& err_;
    const std::uint64_t total_;
    const std::string unit_;
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::atomic<std::uint64_t> done_{0};
    std::size_t width_ = 0;  // columns of the last line drawn
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread reporter_;
};

}  // namespace pachisim::cli
