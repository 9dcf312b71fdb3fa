// Hostile input and a hostile system: control bytes and broken UTF-8 in
// every echoed text, values read in part, plots that cannot be written or
// replaced, and writers racing for one plot file.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <iconv.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli.hpp"
#include "cli_runner.hpp"
#include "codeset.hpp"
#include "options.hpp"
#include "output_file.hpp"
#include "program_runner.hpp"

namespace pachisim::cli {
namespace {

namespace fs = std::filesystem;
using testing::Outcome;
using testing::runArgs;
using testing::ScratchDirectory;
using testing::with;

// ESC [ 3 1 m (colour), CR, BEL, the C1 control CSI (U+009B), a stray byte, 円.
const std::string kHostile = "\x1b[31m\r\x07\xC2\x9B\xFF円";
const std::string kShown = "\\x1b[31m\\r\\x07\\u009b\\xff円";
const std::string kSmall = "--days=1 --play-hours=0.1";

// Every byte of `text` is printable ASCII, a line feed or part of a
// well-formed UTF-8 character that is not a C1 control.
::testing::AssertionResult plainLines(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\n' || (byte >= 0x20 && byte < 0x7F)) {
            ++i;
            continue;
        }
        std::size_t length = byte >= 0xF0 && byte <= 0xF4 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC2 && byte <= 0xDF ? 2 : 0;
        if (length == 0 || i + length > text.size())
            return ::testing::AssertionFailure() << "byte " << int(byte) << " at " << i << " in: " << text;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return ::testing::AssertionFailure() << "broken UTF-8 at " << i << " in: " << text;
        if (byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0)
            return ::testing::AssertionFailure() << "C1 control at " << i << " in: " << text;
        i += length;
    }
    return ::testing::AssertionSuccess();
}

// The words of `line`, with H standing for the hostile text.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::string word;
    for (std::size_t i = 0; i <= line.size(); ++i) {
        if (i == line.size() || line[i] == ' ') {
            if (!word.empty()) out.push_back(word);
            word.clear();
        } else if (line[i] == 'H' && (i + 1 == line.size() || line[i + 1] == ' ' || line[i + 1] == '=' ||
                                      line[i + 1] == ':' || line[i + 1] == '/')) {
            word += kHostile;
        } else {
            word += line[i];
        }
    }
    return out;
}

TEST(EchoedTexts, EveryMessageShowsControlsAndStrayBytesAsEscapes) {
    struct Case {
        std::string line;  // H: the hostile text
        int code;
    };
    const Case cases[] = {
        {"H", 2},                                            // unknown command
        {"help H", 2},                                       // unknown command for help
        {"run --H", 2},                                      // not an option
        {"run H", 2},                                        // an argument that is not an option
        {"run --seed=H", 2},                                 // not a whole number
        {"sweep --vary=spin-rate=16:17:1 --runs=H", 2},      // the same for --runs
        {"compare --vs=spin-rate=18 --threads=H", 2},        // and --threads
        {"run --format=H", 2},                               // not a choice
        {"run --lang=H", 2},                                 // not a language
        {"--lang=H run", 2},                                 // before the command
        {"sweep --vary=H", 2},                               // --vary's shape
        {"sweep --vary=H=1:2:1", 2},                         // its name
        {"sweep --vary=spin-rate=H:17:1", 2},                // its numbers
        {"compare --vs=H", 2},                               // --vs's shape
        {"compare --vs=H=1", 2},                             // its name
        {"compare --vs=spin-rate=1H", 2},                    // a value that breaks the rule, and its warning
        {"risk --bankroll=H", 2},                            // the bankroll list
        {"measured --spins=H --yen=1000", 2},                // counted spins
        {"measured --spins=10 --yen=H", 2},                  // counted yen
        {"measured --spins=10 --yen=1000 --break-even=H", 2},
        {"days --plot=/nonexistent-H/x.svg " + kSmall, 2},   // a plot path that cannot be written
        {"run --days=H", 1},                                 // a rule's message after the warning
        {"run --spin-rate=21H " + kSmall, 0},                // a warning: read in part
        {"run --spin-rate=H " + kSmall, 1},                  // a warning: no number
        {"compare --vs=spin-rate=21H --runs=2 " + kSmall, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const Outcome o = runArgs(words(c.line));
        EXPECT_EQ(o.code, c.code) << o.err;
        EXPECT_TRUE(plainLines(o.err));
        EXPECT_TRUE(plainLines(o.out));
        EXPECT_NE(o.err.find(kShown), std::string::npos) << o.err;
    }
    // Japanese messages too.
    const Outcome ja = runArgs({"--lang=ja", "run", "--seed=" + kHostile});
    EXPECT_TRUE(plainLines(ja.err));
    EXPECT_NE(ja.err.find(kShown), std::string::npos) << ja.err;
}

TEST(EchoedTexts, CompareShowsAChangeAsTheMessagesDo) {
    const Outcome o = runArgs({"compare", "--vs=spin-rate=21\r", "--runs=2", "--days=1", "--play-hours=0.1", "--seed=1"});
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_NE(o.out.find("B is A with spin-rate=21\\r\n"), std::string::npos) << o.out;
    EXPECT_TRUE(plainLines(o.out));
}

// A change's value is read by its condition's rule; what the rule leaves
// out is warned about as on A's side.
TEST(CompareChanges, AValueReadInPartIsWarnedAbout) {
    struct Case {
        const char* vs;
        const char* warning;  // empty: none
    };
    const Case cases[] = {
        {"spin-rate=22,5", "pachisim: warning: --vs=spin-rate=22,5 is read as 22; the rest ',5' is ignored\n"},
        {"carry-over=0.5", "pachisim: warning: --vs=carry-over=0.5 is read as 0; the rest '.5' is ignored\n"},
        {"play-hours=12xyz", "pachisim: warning: --vs=play-hours=12xyz is read as 12; the rest 'xyz' is ignored\n"},
        {"exchange-rate=x2", "pachisim: warning: --vs=exchange-rate=x2 has no number at its start and is read as 0\n"},
        {"spin-rate=21.5", ""},
        {"spin-rate=21 ", ""},  // white space after the number is not a rest
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vs);
        const Outcome o = runArgs({"compare", std::string("--vs=") + c.vs, "--runs=2", "--days=1", "--play-hours=0.1", "--seed=1"});
        EXPECT_EQ(o.err.substr(0, o.err.find('\n') + 1), c.warning);
        if (*c.warning == '\0') {
            EXPECT_EQ(o.err, "");
        }
    }
    // The warning comes before the refusal of a value that breaks its rule.
    const Outcome broken = runArgs({"compare", "--vs=spin-rate=1,5"});
    EXPECT_EQ(broken.code, 2);
    EXPECT_EQ(broken.err.rfind("pachisim: warning: --vs=spin-rate=1,5 is read as 1; the rest ',5' is ignored\n", 0), 0u)
        << broken.err;
}

// A plot that holds a hostile --vs value is still a well-formed document
// that an SVG reader draws.
TEST(PlotTexts, AHostileChangeGivesAWellFormedPlot) {
    ScratchDirectory dir;
    const fs::path plot = dir.path / "compare.svg";
    const Outcome o = runArgs({"compare", "--vs=spin-rate=21" + kHostile + std::string("\x01\x7f", 2), "--runs=2",
                               "--days=1", "--play-hours=0.1", "--seed=1", "--plot=" + plot.string()});
    ASSERT_EQ(o.code, 0) << o.err;
    const std::string svg = testsupport::contentsOf(plot);
    EXPECT_TRUE(plainLines(svg));
    EXPECT_NE(svg.find("spin-rate=21\xEF\xBF\xBD[31m"), std::string::npos);
    if (std::string(PACHISIM_RSVG_CONVERT).empty()) GTEST_SKIP() << "rsvg-convert is not installed";
    const std::string command = std::string(PACHISIM_RSVG_CONVERT) + " --format=png --output " +
                                (dir.path / "compare.png").string() + " " + plot.string() + " 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << "rsvg-convert refuses the plot";
}

// ----------------------------------------------------------------------------
// A plot that fails once the work is done: the output is written all the same.

TEST(PlotFailure, TheOutputIsWrittenAndTheFailureReported) {
    const std::vector<std::vector<std::string>> commands = {
        {"days", "--seed=1", "--days=3", "--play-hours=0.1"},
        {"sweep", "--seed=1", "--vary=spin-rate=16:17:1", "--runs=2", "--days=2", "--play-hours=0.1"},
        {"risk", "--seed=1", "--runs=3", "--days=2", "--play-hours=0.1", "--format=csv"},
        {"compare", "--seed=1", "--vs=spin-rate=18", "--runs=2", "--days=2", "--play-hours=0.1", "--format=json"},
        {"measured", "--seed=1", "--spins=95", "--yen=5000", "--runs=2", "--days=2", "--play-hours=0.1"},
    };
    for (const auto& args : commands) {
        SCOPED_TRACE(args.front());
        const Outcome without = runArgs(args);
        ASSERT_EQ(without.code, 0) << without.err;
        // /dev/full passes the check before the run and refuses the write.
        const Outcome o = runArgs(with(args, {"--plot=/dev/full"}));
        EXPECT_EQ(o.code, kExitWriteFailed);
        EXPECT_EQ(o.out, without.out);
        EXPECT_EQ(o.err, "pachisim: cannot write '/dev/full': No space left on device\n");
    }
}

// ----------------------------------------------------------------------------
// A file that the rename could not replace is refused before the run.

// Runs the program with `args` and only the environment `variables`, after
// `setup` in the child (which calls only system calls); its exit status,
// stdout and stderr.
testing::Finished runChild(const std::vector<std::string>& args, std::vector<std::string> variables,
                           const std::function<bool()>& setup = [] { return true; }) {
    std::vector<std::string> all{testing::kProgram};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv, envp;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return {-1, {}, {}, "pipe"};
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        if (!setup()) testing::detail::setupFailed("the child's set-up");
        ::execve(argv[0], argv.data(), envp.data());
        testing::detail::setupFailed("exec");
    }
    ::close(out[1]);
    ::close(err[1]);
    testing::Finished f;
    testing::detail::drain(out[0], err[0], f.out, f.err);
    ::waitpid(child, &f.status, 0);
    if (f.exited(testing::kSetupFailed) && f.err.rfind("setup: ", 0) == 0) f.setupFailure = f.err;
    return f;
}

// As user `uid` (and group `uid`), in the C locale.
testing::Finished runAs(uid_t uid, const std::vector<std::string>& args) {
    return runChild(args, {"LC_ALL=C"},
                    [uid] { return ::setgroups(0, nullptr) == 0 && ::setgid(uid) == 0 && ::setuid(uid) == 0; });
}

TEST(PlotFile, AnotherUsersFileInAStickyDirectoryIsRefusedBeforeTheRun) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make files of other users";
    constexpr uid_t kRunner = 65534, kOther = 65533;
    ScratchDirectory dir;
    fs::permissions(dir.path, fs::perms(0755));
    const fs::path sticky = dir.path / "sticky";
    fs::create_directory(sticky);
    fs::permissions(sticky, fs::perms(01777));
    const fs::path others = sticky / "others.svg", own = sticky / "own.svg";
    for (const auto& [path, owner] : {std::pair{others, kOther}, std::pair{own, kRunner}}) {
        std::ofstream(path) << "old";
        fs::permissions(path, fs::perms(0666));  // writable by anyone, but not replaceable by anyone
        ASSERT_EQ(::chown(path.c_str(), owner, owner), 0);
    }
    const std::vector<std::string> sweep = {"sweep", "--seed=1", "--vary=spin-rate=16:17:1", "--runs=2", "--days=2",
                                            "--play-hours=0.1"};
    const testing::Finished refused = runAs(kRunner, with(sweep, {"--plot=" + others.string()}));
    if (!refused.setupFailure.empty()) GTEST_SKIP() << refused.setupFailure;
    EXPECT_TRUE(refused.exited(kExitUsage)) << refused.status << refused.err;
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err.rfind("pachisim: cannot write '" + others.string() +
                                    "': it belongs to another user, and the directory it is in (sticky, like /tmp) "
                                    "lets only its owner replace it\n",
                                0),
              0u)
        << refused.err;
    EXPECT_EQ(testsupport::contentsOf(others), "old");
    // The runner's own file there is replaced.
    const testing::Finished written = runAs(kRunner, with(sweep, {"--plot=" + own.string()}));
    EXPECT_TRUE(written.exited(0)) << written.err;
    EXPECT_EQ(testsupport::contentsOf(own).rfind("<?xml", 0), 0u);
    // And root may replace any of them.
    EXPECT_NO_THROW(checkWritable(others.string()));
}

// ----------------------------------------------------------------------------
// Writers of one plot file at once: each rename replaces the file whole, and
// none is refused because the file changed between two looks at it.

TEST(PlotFile, ConcurrentWritersOfOneFileAreNotRefused) {
    ScratchDirectory dir;
    const std::string plot = (dir.path / "plot.svg").string();
    std::ofstream(plot) << "old";
    constexpr int kWriters = 4, kWrites = 400;
    std::atomic<int> refused{0};
    std::string firstRefusal;
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&, w] {
            const std::string content = "<svg>" + std::to_string(w) + "</svg>\n";
            for (int k = 0; k < kWrites; ++k) {
                try {
                    checkWritable(plot);
                    writeFileAtomically(plot, content);
                } catch (const std::exception& e) {
                    if (refused.fetch_add(1) == 0) firstRefusal = e.what();
                }
            }
        });
    }
    for (std::thread& t : writers) t.join();
    EXPECT_EQ(refused.load(), 0) << firstRefusal;
    const std::string last = testsupport::contentsOf(plot);
    EXPECT_EQ(last.rfind("<svg>", 0), 0u) << last;
    EXPECT_EQ(dir.names(), std::vector<std::string>{"plot.svg"});
}

// ----------------------------------------------------------------------------
// Short of memory: fewer threads where that is enough, else exit code 4 and
// one line.

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;  // the sanitizer's own reservations exceed any such limit
#else
constexpr bool kSanitized = false;
#endif

// Limits the child's address space to `bytes`.
std::function<bool()> addressSpaceOf(rlim_t bytes) {
    return [bytes] {
        const rlimit limit{bytes, bytes};
        return ::setrlimit(RLIMIT_AS, &limit) == 0;
    };
}

TEST(ResourceFailure, ThreadsThatCannotStartAreDoneWithout) {
    if (kSanitized) GTEST_SKIP() << "no address-space limit under the sanitizers";
    const std::vector<std::string> sweep = {"sweep", "--seed=1", "--vary=spin-rate=16:17:1", "--runs=20", "--days=2",
                                            "--play-hours=0.1"};
    const testing::Finished one = runChild(with(sweep, {"--threads=1"}), {"LC_ALL=C"});
    ASSERT_TRUE(one.exited(0)) << one.err;
    // Thread stacks of 256 MB (the stack limit) do not fit in 64 MB of
    // address space, which the sweep on the calling thread alone does.
    const auto shortOfMemory = [] {
        const rlimit stack{256u << 20, 256u << 20}, space{64u << 20, 64u << 20};
        return ::setrlimit(RLIMIT_STACK, &stack) == 0 && ::setrlimit(RLIMIT_AS, &space) == 0;
    };
    const testing::Finished many = runChild(with(sweep, {"--threads=1024"}), {"LC_ALL=C"}, shortOfMemory);
    EXPECT_TRUE(many.exited(0)) << many.status << " " << many.err;
    EXPECT_EQ(many.out, one.out);
    EXPECT_EQ(many.err, "");
}

TEST(ResourceFailure, MemoryThatRunsOutIsExitCode4AndOneLine) {
    if (kSanitized) GTEST_SKIP() << "no address-space limit under the sanitizers";
    // 5 million days of records do not fit in 48 MB; the program itself does.
    const std::vector<std::string> risk = {"risk", "--runs=5000", "--days=1000", "--play-hours=0.1", "--threads=1"};
    const testing::Finished small = runChild({"run", "--days=1", "--seed=1"}, {"LC_ALL=C"}, addressSpaceOf(48u << 20));
    ASSERT_TRUE(small.exited(0)) << small.err;
    for (const auto& [language, line] :
         {std::pair{"--lang=en", "pachisim: not enough memory to go on\n"},
          std::pair{"--lang=ja", "pachisim: メモリが足りず、続けられません\n"}}) {
        const testing::Finished f = runChild(with(risk, {language}), {"LC_ALL=C"}, addressSpaceOf(48u << 20));
        EXPECT_TRUE(f.exited(kExitResource)) << f.status << " " << f.err;
        EXPECT_EQ(f.out, "");
        EXPECT_EQ(f.err, line);
    }
}

// ----------------------------------------------------------------------------
// The progress bar on a terminal: SIGTERM and SIGHUP erase it as Ctrl-C
// does, and a terminal that takes no escape sequences gets none.

// A long sweep with its stderr on a pseudo-terminal and TERM=`term`;
// `signal` is sent once the bar has been drawn twice. Everything written to
// the terminal and the wait status.
struct TerminalRun {
    std::string written;
    int status = 0;
    bool started = false;
};

TerminalRun sweepOnTerminal(const std::string& term, int signal) {
    TerminalRun run;
    int master = -1, slave = -1;
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 80;
    if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0) return run;
    std::vector<std::string> words{testing::kProgram, "sweep", "--lang=en", "--vary=spin-rate=16:17:1", "--runs=100000",
                                   "--days=1000", "--play-hours=1", "--threads=1", "--seed=1"};
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    std::string termVariable = "TERM=" + term, locale = "LC_ALL=C";
    std::vector<char*> envp{locale.data()};
    if (!term.empty()) envp.push_back(termVariable.data());
    envp.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        ::ioctl(slave, TIOCSCTTY, 0);
        ::dup2(slave, STDERR_FILENO);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        ::close(master);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(slave);
    run.started = child > 0;
    bool sent = false, closed = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!closed && std::chrono::steady_clock::now() < deadline) {
        // Two redraws: the bar's thread is running and owns the signals.
        if (!sent && std::count(run.written.begin(), run.written.end(), '\r') >= 2) {
            ::kill(child, signal);
            sent = true;
        }
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        char buffer[4096];
        const ssize_t got = ::read(master, buffer, sizeof buffer);
        if (got <= 0) {
            closed = true;  // EIO: the program has ended
        } else {
            run.written.append(buffer, static_cast<std::size_t>(got));
        }
    }
    if (!closed) ::kill(child, SIGKILL);
    ::waitpid(child, &run.status, 0);
    ::close(master);
    return run;
}

// What stays on the terminal's line: `written` played as a terminal plays
// carriage returns, "erase to the end of the line" and text (one line).
std::string lineLeft(const std::string& written) {
    std::string line;
    std::size_t column = 0;
    for (std::size_t i = 0; i < written.size(); ++i) {
        if (written[i] == '\r') {
            column = 0;
        } else if (written.compare(i, 3, "\033[K") == 0) {
            line.resize(column);
            i += 2;
        } else {
            if (column < line.size()) line[column] = written[i];
            else line += written[i];
            ++column;
        }
    }
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
}

TEST(ProgressBar, TerminateAndHangUpEraseItAndEndTheProgramBySignal) {
    for (const int signal : {SIGTERM, SIGHUP}) {
        for (const std::string term : {"xterm", "dumb", ""}) {
            SCOPED_TRACE(std::string(strsignal(signal)) + " with TERM=" + term);
            const TerminalRun run = sweepOnTerminal(term, signal);
            ASSERT_TRUE(run.started);
            EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == signal) << "wait status " << run.status;
            EXPECT_NE(run.written.find("runs"), std::string::npos) << run.written;
            EXPECT_EQ(lineLeft(run.written), "") << run.written;
            // A terminal without escape sequences (TERM=dumb, or none) gets none.
            EXPECT_EQ(run.written.find('\033') == std::string::npos, term != "xterm") << run.written;
        }
    }
}

// ----------------------------------------------------------------------------
// A locale that is not UTF-8: the texts in its codeset, CSV and JSON in UTF-8.

// `text` (UTF-8) in `codeset`, by iconv.
std::string inCodeset(const std::string& text, const char* codeset) {
    const iconv_t converter = ::iconv_open(codeset, "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1)) return "(no converter)";
    std::string input = text, output(text.size() * 4 + 16, '\0');
    char* in = input.data();
    char* out = output.data();
    std::size_t inLeft = input.size(), outLeft = output.size();
    const bool converted = ::iconv(converter, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1);
    ::iconv_close(converter);
    if (!converted) return "(not convertible)";
    output.resize(output.size() - outLeft);
    return output;
}

TEST(Codeset, TextsAreConvertedAndDataStaysUtf8) {
    Surroundings euc;
    euc.codeset = "EUC-JP";
    const auto inEuc = [&](const std::vector<std::string>& args) {
        std::ostringstream out, err;
        const int code = runCli(args, out, err, false, render::Language::Japanese, euc);
        return Outcome{code, out.str(), err.str()};
    };
    const std::vector<std::vector<std::string>> texts = {
        {"run", "--seed=1", "--days=2"},
        {"days", "--seed=1", "--days=2", "--play-hours=0.1"},
        {"compare", "--seed=1", "--vs=spin-rate=18", "--runs=2", "--days=2", "--play-hours=0.1"},
        {"run", "--help"},
        {"run", "--spin-rate=1"},                 // a rule's message
        {"run", "--seed=円x", "--days=2"},         // a usage error that echoes Japanese
        {"run", "--spin-rate=21,5", "--days=1", "--seed=1"},  // a warning
    };
    for (const auto& args : texts) {
        SCOPED_TRACE(args.back());
        const Outcome utf8 = runArgs(args, false, render::Language::Japanese);
        const Outcome o = inEuc(args);
        EXPECT_EQ(o.code, utf8.code);
        EXPECT_EQ(o.out, inCodeset(utf8.out, "EUC-JP"));
        EXPECT_EQ(o.err, inCodeset(utf8.err, "EUC-JP"));
        EXPECT_NE(o.out + o.err, utf8.out + utf8.err);  // there is Japanese in each
    }
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"run", "--seed=1", "--days=2", "--format=json"},
             {"days", "--seed=1", "--days=2", "--play-hours=0.1", "--format=csv"}}) {
        SCOPED_TRACE(args.back());
        EXPECT_EQ(inEuc(args).out, runArgs(args, false, render::Language::Japanese).out);
    }
}

// Long texts written in odd pieces are converted as a whole: a character
// cut off at the end of the converter's buffer waits for its next bytes.
TEST(Codeset, CharactersCutOffBetweenPiecesAreKeptWhole) {
    std::string text;
    for (int k = 0; text.size() < 100000; ++k) text += k % 3 == 0 ? "収支 -3,339.2 円\n" : "回転率 20 回／千円 ";
    for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{4096}, std::size_t{70000}}) {
        SCOPED_TRACE(piece);
        std::stringbuf target;
        {
            CodesetOutput converter(target, "EUC-JP");
            ASSERT_TRUE(converter.converts());
            std::ostream out(&converter);
            for (std::size_t at = 0; at < text.size(); at += piece) out << text.substr(at, piece);
            out.flush();
            EXPECT_TRUE(converter.good());
        }
        EXPECT_EQ(target.str(), inCodeset(text, "EUC-JP"));
    }
}

// The program finds the codeset in its locale: Shift_JIS and EUC-JP
// locales made for the test with localedef, where it is installed.
TEST(Codeset, TheLocalesCodesetIsUsed) {
    ScratchDirectory locales;
    const struct {
        const char* locale;
        const char* charmap;
        const char* codeset;
    } cases[] = {{"ja_JP.eucJP", "EUC-JP", "EUC-JP"}, {"ja_JP.SJIS", "SHIFT_JIS", "SHIFT_JIS"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        const std::string make = std::string("localedef --no-warnings=ascii -i ja_JP -f ") + c.charmap + " " +
                                 (locales.path / c.locale).string() + " >/dev/null 2>&1";
        if (std::system(make.c_str()) != 0) GTEST_SKIP() << "localedef cannot make " << c.locale << " here";
        // (glibc keeps what it reads of LOCPATH to the end, which LeakSanitizer
        // would report as a leak of the program.)
        const std::vector<std::string> env = {"LOCPATH=" + locales.path.string(), std::string("LC_ALL=") + c.locale,
                                              "ASAN_OPTIONS=detect_leaks=0"};
        const std::vector<std::string> run = {"run", "--seed=1", "--days=2"};
        const testing::Finished text = runChild(run, env);
        ASSERT_TRUE(text.exited(0)) << text.err;
        EXPECT_EQ(text.out, inCodeset(runArgs(run, false, render::Language::Japanese).out, c.codeset));
        const testing::Finished json = runChild(with(run, {"--format=json"}), env);
        EXPECT_EQ(json.out, runArgs(with(run, {"--format=json"})).out);
    }
}

}  // namespace
}  // namespace pachisim::cli
