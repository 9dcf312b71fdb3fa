// A progress bar on stderr for long commands: items done, the rate and the
// time left, redrawn a few times a second on one line that fits the
// terminal's width, and erased at the end. Ctrl-C while it shows erases it,
// says "interrupted" and ends the program as SIGINT does; SIGTERM and SIGHUP
// erase it and end the program as they do.
#pragma once

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <thread>

#include "pachisim/render/messages.hpp"

namespace pachisim::cli {

// The bar's line for `done` of `total` runs after `seconds`, in `language`:
// "[#####.....]  12/40 runs  3.5 runs/s  0:08 left". With `columns` (the
// terminal's width; 0 for no limit) it takes at most columns - 3 columns, so
// that the terminal never wraps it, nor the "^C" it echoes after it: the bar
// narrows, then the rate, the unit, the bar and the time left are left out,
// in that order.
std::string progressLine(std::uint64_t done, std::uint64_t total, double seconds, render::Language language,
                         std::size_t columns = 0);

// Draws progressLine to `err` from a thread of its own while it lives, when
// `enabled` (stderr is a terminal, whose width is read at every redraw);
// otherwise does nothing at all. On a `plain` terminal (TERM=dumb) it sends
// no escape sequence: a shorter line is padded with spaces over the longer
// one before it, and the bar is erased with spaces.
class Progress {
public:
    Progress(std::ostream& err, std::uint64_t total, render::Language language, bool enabled, bool plain = false);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // One run done; safe from any thread.
    void advance() { done_.fetch_add(1, std::memory_order_relaxed); }

private:
    void draw();
    // `echoed`: columns the terminal has echoed after the line (the "^C").
    void erase(std::size_t echoed = 0);
    // Gives back the signals and closes the wake-up pipe.
    void release();
    // Reads the wake-up pipe empty; the signal it held (0: none).
    int signalPending();
    [[noreturn]] void ended(int signal);

    std::ostream& err_;
    const std::uint64_t total_;
    const render::Language language_;
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::atomic<std::uint64_t> done_{0};
    const bool plain_;
    std::size_t shownWidth_ = 0;  // columns of the line on the terminal now
    int wakeRead_ = -1;           // the reporter thread's wake-up pipe
    int wakeWrite_ = -1;
    bool handlesSignals_ = false;
    // SIGINT, SIGTERM and SIGHUP, and what they did before the bar took them.
    static constexpr int kSignals[3] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction previous_[3] = {};
    bool taken_[3] = {};
    std::atomic<bool> stop_{false};
    std::thread reporter_;
};

}  // namespace pachisim::cli
