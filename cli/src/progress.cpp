// The progress bar, its drawing thread and its Ctrl-C.

#include "progress.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cmath>
#include <initializer_list>
#include <iterator>
#include <system_error>
#include <ostream>
#include <vector>

#include "pachisim/render/format.hpp"
#include "pachisim/render/messages.hpp"

namespace pachisim::cli {
namespace {

constexpr std::size_t kBarColumns = 24;
constexpr std::size_t kNarrowestBar = 5;
// Columns left free at the end of the line: the last one, which would make
// some terminals wrap, and two for the "^C" that the terminal echoes on
// Ctrl-C.
constexpr std::size_t kKeptFree = 3;
constexpr int kRedrawMs = 200;
// The terminal's "erase to the end of the line".
constexpr const char* kEraseToEnd = "\033[K";
// Without a width from the terminal.
constexpr std::size_t kDefaultColumns = 80;

// The write end of the pipe that wakes the live progress bar: the number of
// a signal that came, 's' to stop. -1 while no bar shows.
std::atomic<int> wakePipe{-1};

void onSignal(int signal) {
    const int fd = wakePipe.load();
    const char byte = static_cast<char>(signal);
    if (fd >= 0) static_cast<void>(::write(fd, &byte, 1));
}

std::string clockText(double seconds) {
    const auto s = static_cast<std::uint64_t>(std::ceil(seconds));
    const std::uint64_t h = s / 3600, m = s / 60 % 60, sec = s % 60;
    const std::string mm = (h > 0 && m < 10 ? "0" : "") + std::to_string(m);
    return (h > 0 ? std::to_string(h) + ":" : "") + mm + ":" + (sec < 10 ? "0" : "") + std::to_string(sec);
}

std::string bar(std::uint64_t done, std::uint64_t total, std::size_t columns) {
    const std::uint64_t filled = total == 0 ? columns : done * columns / total;
    const auto f = static_cast<std::size_t>(std::min<std::uint64_t>(filled, columns));
    return "[" + std::string(f, '#') + std::string(columns - f, '.') + "]";
}

std::string joined(std::initializer_list<const std::string*> pieces) {
    std::string line;
    for (const std::string* p : pieces) {
        if (p->empty()) continue;
        if (!line.empty()) line += "  ";
        line += *p;
    }
    return line;
}

// The width of the terminal on stderr, read afresh each time.
std::size_t terminalColumns() {
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return kDefaultColumns;
}

}  // namespace

std::string progressLine(std::uint64_t done, std::uint64_t total, double seconds, render::Language language,
                         std::size_t columns) {
    const std::string count = std::to_string(done) + "/" + std::to_string(total);
    const std::string counted = render::message(language, "progress.runs", {count});
    std::string rate, left = render::message(language, "progress.left", {"--:--"});
    if (done > 0 && seconds > 0) {
        const double perSecond = static_cast<double>(done) / seconds;
        rate = render::message(language, "progress.rate",
                               {render::formatFixed(perSecond, perSecond < 10 ? 2 : perSecond < 100 ? 1 : 0)});
        left = render::message(language, "progress.left", {clockText(static_cast<double>(total - done) / perSecond)});
    }
    // From the fullest line down: the bar narrows to kNarrowestBar, then the
    // rate, the unit, the bar and the time left are left out.
    struct Choice {
        bool withBar;
        std::string text;
    };
    const Choice choices[] = {
        {true, joined({&counted, &rate, &left})},
        {true, joined({&counted, &left})},
        {true, joined({&count, &left})},
        {false, joined({&count, &left})},
        {true, count},
        {false, count},
    };
    if (columns == 0) return bar(done, total, kBarColumns) + "  " + choices[0].text;
    const std::size_t limit = columns < kKeptFree ? 0 : columns - kKeptFree;
    for (const Choice& c : choices) {
        const std::size_t width = render::displayWidth(c.text);
        if (!c.withBar && width <= limit) return c.text;
        if (c.withBar && width + 2 + 2 + kNarrowestBar <= limit)
            return bar(done, total, std::min(kBarColumns, limit - width - 2 - 2)) + "  " + c.text;
    }
    return std::to_string(done).substr(0, limit);
}

Progress::Progress(std::ostream& err, std::uint64_t total, render::Language language, bool enabled, bool plain)
    : err_(err), total_(total), language_(language), plain_(plain) {
    if (!enabled) return;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        wakeRead_ = fds[0];
        wakeWrite_ = fds[1];
        // One bar at a time takes the signals, each only where it is not ignored.
        int expected = -1;
        if (wakePipe.compare_exchange_strong(expected, wakeWrite_)) {
            handlesSignals_ = true;
            struct sigaction action = {};
            action.sa_handler = onSignal;
            action.sa_flags = SA_RESTART;
            sigemptyset(&action.sa_mask);
            for (std::size_t k = 0; k < std::size(kSignals); ++k)
                taken_[k] = ::sigaction(kSignals[k], nullptr, &previous_[k]) == 0 &&
                            previous_[k].sa_handler != SIG_IGN && ::sigaction(kSignals[k], &action, nullptr) == 0;
        }
    }
    draw();
    try {
        reporter_ = std::thread([this] {
            for (;;) {
                pollfd p{wakeRead_, POLLIN, 0};
                if (wakeRead_ >= 0) {
                    ::poll(&p, 1, kRedrawMs);
                } else {
                    std::this_thread::sleep_for(std::chrono::milliseconds(kRedrawMs));
                }
                if (const int signal = signalPending()) ended(signal);
                if (stop_.load()) return;
                draw();
            }
        });
    } catch (const std::system_error&) {
        // No thread for the bar (the system is short of threads or memory):
        // the command goes on without it.
        release();
        erase();
        err_ << std::flush;
    }
}

Progress::~Progress() {
    if (!reporter_.joinable()) return;
    stop_.store(true);
    const char byte = 's';
    if (wakeWrite_ >= 0) static_cast<void>(::write(wakeWrite_, &byte, 1));
    reporter_.join();
    // A signal after the thread's last look still counts.
    if (const int signal = signalPending()) ended(signal);
    release();
    erase();
    err_ << std::flush;
}

void Progress::release() {
    if (handlesSignals_) {
        wakePipe.store(-1);
        for (std::size_t k = 0; k < std::size(kSignals); ++k)
            if (taken_[k]) ::sigaction(kSignals[k], &previous_[k], nullptr);
        handlesSignals_ = false;
    }
    if (wakeRead_ >= 0) ::close(wakeRead_);
    if (wakeWrite_ >= 0) ::close(wakeWrite_);
    wakeRead_ = wakeWrite_ = -1;
}

int Progress::signalPending() {
    int signal = 0;
    char bytes[16];
    ssize_t got = 0;
    while (wakeRead_ >= 0 && (got = ::read(wakeRead_, bytes, sizeof bytes)) > 0)
        for (ssize_t k = 0; k < got; ++k)
            if (signal == 0 && bytes[k] != 's' && handlesSignals_) signal = static_cast<unsigned char>(bytes[k]);
    return signal;
}

void Progress::draw() {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    const std::string line =
        progressLine(done_.load(std::memory_order_relaxed), total_, seconds, language_, terminalColumns());
    const std::size_t width = render::displayWidth(line);
    // Erasing to the end of the line clears what a longer line before left,
    // and what a wider terminal left before it was narrowed; a plain
    // terminal gets spaces over what the line before had beyond this one.
    // One write: stderr is unbuffered, and a terminal that is resized
    // between a lone '\r' and its line would wrap the line.
    if (plain_) {
        err_ << ("\r" + line + std::string(shownWidth_ > width ? shownWidth_ - width : 0, ' ')) << std::flush;
    } else {
        err_ << ("\r" + line + kEraseToEnd) << std::flush;
    }
    shownWidth_ = width;
}

void Progress::erase(std::size_t echoed) {
    if (plain_) {
        if (shownWidth_ + echoed > 0) err_ << ("\r" + std::string(shownWidth_ + echoed, ' ') + "\r");
    } else {
        err_ << (std::string("\r") + kEraseToEnd);
    }
    shownWidth_ = 0;
}

void Progress::ended(int signal) {
    // Also erases the "^C" that the terminal has echoed after the bar.
    erase(signal == SIGINT ? 2 : 0);
    // The shell says nothing of a program that Ctrl-C ended; it does of the others ("Terminated").
    if (signal == SIGINT) err_ << "pachisim: " << render::message(language_, "progress.interrupted") << '\n';
    err_ << std::flush;
    // End as the signal ends a program, so that the shell sees it (exit status 128 + the signal).
    struct sigaction end = {};
    end.sa_handler = SIG_DFL;
    sigemptyset(&end.sa_mask);
    ::sigaction(signal, &end, nullptr);
    std::raise(signal);
    ::_exit(128 + signal);
}

}  // namespace pachisim::cli
