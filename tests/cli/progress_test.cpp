// The progress bar: its line at every terminal width, and the program on a
// pseudo-terminal that is resized and then gets Ctrl-C.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "pachisim/render/format.hpp"
#include "program_runner.hpp"
#include "progress.hpp"

namespace pachisim::cli {
namespace {

using render::Language;

// The line leaves the last column free, and two more for the echoed "^C",
// in either language (a kanji takes two columns).
TEST(ProgressLine, FitsEveryWidthWithRoomToSpare) {
    struct State {
        std::uint64_t done, total;
        double seconds;
    };
    const State states[] = {{0, 40, 0}, {10, 40, 5}, {300, 3000, 2}, {1, 4000, 1}, {12345, 200000, 7.5}, {40, 40, 8}};
    for (const Language language : {Language::English, Language::Japanese})
    for (std::size_t columns : {1, 2, 8, 12, 20, 29, 30, 31, 40, 50, 80, 120}) {
        for (const State& s : states) {
            const std::string line = progressLine(s.done, s.total, s.seconds, language, columns);
            SCOPED_TRACE(std::to_string(columns) + " columns: \"" + line + "\"");
            EXPECT_LE(render::displayWidth(line) + 3, std::max<std::size_t>(columns, 3));
            // The count goes last, cut only where nothing else fits.
            const std::string count = std::to_string(s.done) + "/" + std::to_string(s.total);
            if (count.size() + 3 <= columns) {
                EXPECT_NE(line.find(count), std::string::npos);
            }
            // Where the whole line fits, it is the whole line.
            const std::string whole = progressLine(s.done, s.total, s.seconds, language);
            if (render::displayWidth(whole) + 3 <= columns) {
                EXPECT_EQ(line, whole);
            }
        }
    }
}

TEST(ProgressLine, NarrowTerminalsKeepTheCountAndTheTimeLeftFirst) {
    struct Case {
        Language language;
        std::uint64_t done, total;
        double seconds;
        std::size_t columns;
        const char* line;
    };
    const Case cases[] = {
        {Language::English, 10, 40, 5, 50, "[##.......]  10/40 runs  2.00 runs/s  0:15 left"},
        {Language::English, 10, 40, 5, 40, "[###.........]  10/40 runs  0:15 left"},
        {Language::English, 10, 40, 5, 30, "[#......]  10/40  0:15 left"},
        {Language::English, 12345, 200000, 7.5, 30, "12345/200000  1:55 left"},
        {Language::English, 12345, 200000, 7.5, 20, "12345/200000"},
        {Language::English, 12345, 200000, 7.5, 8, "12345"},
        // 残り is four columns wide, 回 and 秒 two each.
        {Language::Japanese, 10, 40, 5, 50, "[###.........]  10/40 回  2.00 回/秒  残り 0:15"},
        {Language::Japanese, 10, 40, 5, 40, "[###...........]  10/40 回  残り 0:15"},
        {Language::Japanese, 12345, 200000, 7.5, 26, "12345/200000  残り 1:55"},  // 23 columns, 25 bytes
        {Language::Japanese, 12345, 200000, 7.5, 25, "[......]  12345/200000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(progressLine(c.done, c.total, c.seconds, c.language, c.columns), c.line) << c.columns << " columns";
    }
}

// What a terminal `width` columns wide shows of a byte stream: carriage
// return, line feed, "erase to the end of the line" (ESC [ K) and printable
// characters (the program writes nothing else). A character after the last
// column goes to a new line, as in xterm; a narrower terminal cuts its
// lines. Records how far each stretch of characters between returns reaches.
struct Screen {
    std::size_t width;
    std::vector<std::string> lines{""};
    std::size_t column = 0;
    std::vector<std::size_t> stretches{0};  // widest column reached since each return
    std::string escape;                     // an escape sequence being read
    std::size_t pendingWidth = 0;           // a width that applies from stretch pendingFrom on
    std::size_t pendingFrom = 0;

    void feed(const std::string& bytes) {
        for (char c : bytes) {
            if (!escape.empty() || c == '\033') {
                escape += c;
                if (escape.size() > 1 && c >= 0x40 && c <= 0x7E && c != '[') {
                    if (escape == "\033[K") lines.back().resize(std::min(lines.back().size(), column));
                    escape.clear();
                }
                continue;
            }
            if (c == '\r' || c == '\n') {
                if (c == '\n') lines.emplace_back();
                column = 0;
                stretches.push_back(0);
                applyPendingWidth();
                continue;
            }
            if (column == width) {
                lines.emplace_back();
                column = 0;
            }
            std::string& line = lines.back();
            if (column < line.size()) {
                line[column] = c;
            } else {
                line += c;
            }
            ++column;
            stretches.back() = std::max(stretches.back(), column);
        }
    }
    // The terminal takes the new width from the stretch `from` on; the
    // stretch before it may be drawn for either width (a redraw that read the
    // width just before the resize arrives just after it; on a real terminal
    // that one line could still wrap when the terminal narrows, and the next
    // one fits), so it gets the wider of the two.
    void resize(std::size_t columns, std::size_t from) {
        width = std::max(width, columns);
        pendingWidth = columns;
        pendingFrom = from;
        applyPendingWidth();
    }
    void applyPendingWidth() {
        if (pendingWidth == 0 || stretches.size() <= pendingFrom) return;
        width = pendingWidth;
        pendingWidth = 0;
        for (std::string& line : lines) line.resize(std::min(line.size(), width));
        column = std::min(column, width);
    }
    std::size_t widest(std::size_t from, std::size_t to) const {
        std::size_t w = 0;
        for (std::size_t k = from; k < to && k < stretches.size(); ++k) w = std::max(w, stretches[k]);
        return w;
    }
    // The lines without trailing blanks.
    std::vector<std::string> shown() const {
        std::vector<std::string> out;
        for (std::string line : lines) {
            line.erase(line.find_last_not_of(' ') + 1);
            out.push_back(line);
        }
        return out;
    }
};

// A long sweep whose progress bar goes to a pseudo-terminal.
class TerminalSweep {
public:
    explicit TerminalSweep(unsigned short columns) : screen{columns, {""}, 0, {0}, {}, 0, 0} {
        winsize size{};
        size.ws_row = 24;
        size.ws_col = columns;
        int slave = -1;
        if (::openpty(&master_, &slave, nullptr, nullptr, &size) != 0) return;
        // The largest sweep there is (10^11 budgeted spins, minutes of work):
        // the test keeps it stopped but while it waits for redraws, so that
        // it is still running when the test types Ctrl-C, however slowly the
        // test itself runs (under valgrind, on a loaded machine).
        std::vector<std::string> words{testing::kProgram, "sweep", "--lang=en", "--vary=spin-rate=16:17:1", "--runs=100000",
                                       "--days=1000", "--play-hours=2", "--threads=1", "--seed=1"};
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        child_ = ::fork();
        if (child_ == 0) {
            // The terminal's own session, so that Ctrl-C on it reaches the program.
            ::setsid();
            ::ioctl(slave, TIOCSCTTY, 0);
            ::dup2(slave, STDIN_FILENO);
            ::dup2(slave, STDERR_FILENO);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDOUT_FILENO);
            ::close(master_);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(slave);
    }
    ~TerminalSweep() {
        if (child_ > 0 && !finished_) {
            ::kill(child_, SIGKILL);
            ::waitpid(child_, &status_, 0);
        }
        if (master_ >= 0) ::close(master_);
    }
    TerminalSweep(const TerminalSweep&) = delete;
    TerminalSweep& operator=(const TerminalSweep&) = delete;

    bool started() const { return master_ >= 0 && child_ > 0; }

    // Reads what the program writes until `done` holds or the terminal
    // closes, at most a minute; whether `done` held.
    template <typename Condition>
    bool readUntil(Condition done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!done()) {
            if (closed_ || std::chrono::steady_clock::now() > deadline) return false;
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            char buffer[4096];
            const ssize_t got = ::read(master_, buffer, sizeof buffer);
            if (got <= 0) {
                closed_ = true;  // EIO: the program has closed the terminal
                continue;
            }
            screen.feed(std::string(buffer, static_cast<std::size_t>(got)));
        }
        return true;
    }

    // Reads what has arrived so far, without waiting.
    void drain() {
        for (;;) {
            pollfd p{master_, POLLIN, 0};
            if (closed_ || ::poll(&p, 1, 0) <= 0) return;
            char buffer[4096];
            const ssize_t got = ::read(master_, buffer, sizeof buffer);
            if (got <= 0) {
                closed_ = true;
                return;
            }
            screen.feed(std::string(buffer, static_cast<std::size_t>(got)));
        }
    }

    void resize(unsigned short columns) {
        screen.resize(columns, screen.stretches.size() + 1);
        winsize size{};
        size.ws_row = 24;
        size.ws_col = columns;
        ::ioctl(master_, TIOCSWINSZ, &size);
    }

    // Stops the program (SIGSTOP) and waits until it has stopped; false if
    // it had ended instead (then its wait status is kept for wait()).
    bool pause() {
        ::kill(child_, SIGSTOP);
        int status = 0;
        while (::waitpid(child_, &status, WUNTRACED) < 0) {
            if (errno != EINTR) return false;
        }
        if (WIFSTOPPED(status)) return true;
        status_ = status;
        finished_ = true;
        return false;
    }

    void resume() const { ::kill(child_, SIGCONT); }

    // Types Ctrl-C on the stopped program's terminal, waits until the
    // terminal has raised SIGINT for it (pending while it is stopped), and
    // lets it go on; whether the signal arrived, at most a minute.
    bool interrupt() {
        const char ctrlC = '\x03';
        static_cast<void>(::write(master_, &ctrlC, 1));
        bool pending = false;
        for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
             !pending && std::chrono::steady_clock::now() < deadline;) {
            pending = interruptPending();
            if (!pending) ::poll(nullptr, 0, 10);
        }
        resume();
        return pending;
    }

    // Waits for the program to end (at most a minute); its wait status.
    int wait() {
        readUntil([] { return false; });
        if (finished_) return status_;
        for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
             std::chrono::steady_clock::now() < deadline;) {
            if (::waitpid(child_, &status_, WNOHANG) == child_) {
                finished_ = true;
                break;
            }
            ::poll(nullptr, 0, 20);
        }
        return status_;
    }

    Screen screen;

private:
    // Whether SIGINT is pending for the program: the shared pending set in
    // /proc/PID/status, a hexadecimal mask in which signal n is bit n - 1.
    bool interruptPending() const {
        std::ifstream status("/proc/" + std::to_string(child_) + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("ShdPnd:", 0) == 0) {
                return (std::stoull(line.substr(7), nullptr, 16) & (1ull << (SIGINT - 1))) != 0;
            }
        }
        return false;
    }

    int master_ = -1;
    pid_t child_ = -1;
    bool closed_ = false;
    bool finished_ = false;
    int status_ = 0;
};

TEST(ProgressBar, FitsTheTerminalAsItIsResizedAndCtrlCClearsIt) {
    struct Case {
        unsigned short first, then;
    };
    for (const Case c : {Case{30, 50}, Case{50, 30}}) {
        SCOPED_TRACE(std::to_string(c.first) + " then " + std::to_string(c.then) + " columns");
        TerminalSweep sweep(c.first);
        ASSERT_TRUE(sweep.started());
        // A few redraws at the first width. The program runs only while the
        // test waits for its redraws.
        ASSERT_TRUE(sweep.readUntil([&] { return sweep.screen.stretches.size() > 3; }));
        ASSERT_TRUE(sweep.pause()) << "the sweep ended by itself";
        sweep.drain();
        sweep.resize(c.then);
        // Stretches from here on were drawn after the resize, but for the
        // one being drawn (or sent) while it happened.
        const std::size_t resized = sweep.screen.stretches.size();
        sweep.resume();
        ASSERT_TRUE(sweep.readUntil([&] { return sweep.screen.stretches.size() > resized + 3; }));
        ASSERT_TRUE(sweep.pause()) << "the sweep ended by itself";
        const std::size_t seen = sweep.screen.stretches.size() - 1;  // complete stretches
        const std::size_t before = sweep.screen.widest(0, resized - 1), after = sweep.screen.widest(resized + 1, seen);
        EXPECT_LT(before, c.first);
        EXPECT_LT(after, c.then);
        // The bar uses the room it gets: wider at 50 columns than 30 allow.
        EXPECT_GE(std::max(before, after), 30u);

        EXPECT_TRUE(sweep.interrupt()) << "Ctrl-C raised SIGINT";
        const int status = sweep.wait();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << "wait status " << status;
        // Nothing wrapped, the echoed ^C included; the bar and the ^C are
        // gone, and one line says why the program ended.
        EXPECT_EQ(sweep.screen.shown(), (std::vector<std::string>{"pachisim: interrupted", ""}));
    }
}

}  // namespace
}  // namespace pachisim::cli
