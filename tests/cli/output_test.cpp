// Output that cannot be written: the program as a process with a standard
// output that fails, and plot files on every kind of path.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "cli_runner.hpp"
#include "options.hpp"
#include "output_file.hpp"
#include "program_runner.hpp"

namespace pachisim::cli {
namespace {

namespace fs = std::filesystem;
using testing::Finished;
using testing::runProgram;
using testing::ScratchDirectory;
using testing::Stdout;

// Every command and format, each small but with output to write.
const std::vector<std::vector<std::string>> kCommands = {
    {"run", "--seed=1", "--days=2"},
    {"run", "--seed=1", "--days=2", "--format=json"},
    {"days", "--seed=1", "--days=3", "--play-hours=0.1"},
    {"days", "--seed=1", "--days=3", "--play-hours=0.1", "--format=csv"},
    {"days", "--seed=1", "--days=3", "--play-hours=0.1", "--format=json"},
    {"sweep", "--seed=1", "--vary=spin-rate=16:17:1", "--runs=2", "--days=2", "--play-hours=0.1"},
    {"sweep", "--seed=1", "--vary=spin-rate=16:17:1", "--runs=2", "--days=2", "--play-hours=0.1", "--format=csv"},
    {"sweep", "--seed=1", "--vary=spin-rate=16:17:1", "--runs=2", "--days=2", "--play-hours=0.1", "--format=json"},
    {"--help"},
    {"--version"},
    {"sweep", "--help"},
};

// The arguments as one line for SCOPED_TRACE, so that a failure names its command. The separator
// is left out while the text is still empty, which avoids a leading space.
std::string joined(const std::vector<std::string>& args) {
    std::string text;
    for (const std::string& a : args) text += (text.empty() ? "" : " ") + a;
    return text;
}

// The baseline for the failure tests below: with a working standard output the same commands exit
// with 0 and keep standard error empty.
TEST(StandardOutput, EveryCommandWritesItsOutputAndExits0) {
    for (const auto& args : kCommands) {
        SCOPED_TRACE(joined(args));
        const Finished f = runProgram(args);
        EXPECT_TRUE(f.exited(0)) << f.status << " " << f.err;
        EXPECT_FALSE(f.out.empty());
        EXPECT_EQ(f.err, "");
    }
}

// Tries eleven commands against two broken outputs. /dev/full can be opened but refuses writes
// with ENOSPC; a closed descriptor gives EBADF. Help and version texts are in the list, so they
// must notice a failed write as well.
TEST(StandardOutput, AFailedWriteIsReportedWithExitCode3) {
    struct Kind {
        Stdout stdoutKind;
        const char* message;
    };
    const Kind kinds[] = {
        {Stdout::DevFull, "pachisim: cannot write standard output: No space left on device\n"},
        {Stdout::Closed, "pachisim: cannot write standard output: Bad file descriptor\n"},
    };
    for (const Kind& k : kinds) {
        for (const auto& args : kCommands) {
            SCOPED_TRACE(joined(args) + (k.stdoutKind == Stdout::Closed ? " >&-" : " >/dev/full"));
            const Finished f = runProgram(args, k.stdoutKind);
            // If the child's output could not be set up as asked, its exit code would say nothing
            // about write errors.
            ASSERT_EQ(f.setupFailure, "");
            EXPECT_TRUE(f.exited(kExitWriteFailed)) << f.status;
            // Compared whole, so the message must appear once and with nothing around it.
            EXPECT_EQ(f.err, k.message);
        }
    }
    // In Japanese, the reason too.
    const Finished japanese = runProgram({"run", "--lang=ja", "--seed=1", "--days=2"}, Stdout::DevFull);
    EXPECT_TRUE(japanese.exited(kExitWriteFailed)) << japanese.status;
    EXPECT_EQ(japanese.err, "pachisim: 標準出力に書き込めません：デバイスに空き領域がありません\n");
}

// A plot path refused before the work, in the language of the texts.
TEST(PlotFile, RefusalsAreWordedInTheChosenLanguage) {
    ScratchDirectory dir;
    const std::string where = dir.path.string();
    const std::string missing = (dir.path / "no" / "plot.svg").string();
    struct Case {
        std::string plot, language, message;
    };
    // The first and last cases name the same directory, but the trailing slash changes the reason:
    // the ending of the name is reported before what the path turns out to be.
    const Case cases[] = {
        {where, "en", "pachisim: cannot write '" + where + "': it is a directory"},
        {where, "ja", "pachisim: '" + where + "' に書き込めません：ディレクトリです"},
        {missing, "ja", "pachisim: '" + missing + "' に書き込めません：そのようなファイルやディレクトリはありません"},
        {where + "/", "ja", "pachisim: '" + where + "/' に書き込めません：/ で終わる名前はディレクトリです"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plot + " " + c.language);
        const Finished f = runProgram({"days", "--lang=" + c.language, "--seed=1", "--days=2", "--plot=" + c.plot});
        EXPECT_TRUE(f.exited(2)) << f.status;
        // Only the first line is compared, so more text may follow it. Without a newline, find
        // gives npos and substr takes the whole message.
        EXPECT_EQ(f.err.substr(0, f.err.find('\n')), c.message);
    }
}

// Outputs larger than the file system, cut off part way: the kernel takes
// what fits, then refuses the rest.
TEST(StandardOutput, AFullFileSystemIsReportedWithExitCode3) {
    // These have to stay larger than the small file system. If one came to fit, its write would
    // succeed and the expected exit code 3 would not come.
    const std::vector<std::vector<std::string>> cases = {
        {"days", "--seed=1", "--format=csv"},  // about 50 KB
        {"days", "--seed=1"},
        {"sweep", "--seed=1", "--vary=spin-rate=16:40:0.5", "--runs=2", "--days=2", "--play-hours=0.1",
         "--format=json"},  // about 30 KB
    };
    ScratchDirectory mountPoint;
    for (const auto& args : cases) {
        SCOPED_TRACE(joined(args));
        const Finished f = runProgram(args, Stdout::FullTmpfs, mountPoint.path.string());
        // Mounting a tmpfs may not be permitted where the tests run, and that is a skip rather
        // than a failure. It ends the whole test, not just this case.
        if (!f.setupFailure.empty()) GTEST_SKIP() << "no private tmpfs for this test: " << f.setupFailure;
        EXPECT_TRUE(f.exited(kExitWriteFailed)) << f.status << " " << f.err;
        EXPECT_EQ(f.err, "pachisim: cannot write standard output: No space left on device\n");
    }
}

// The same failure without a child process: runCli writes to a stream over /dev/full and must find
// the error itself. Code and message are checked before close, so runCli cannot leave the flushing
// to its caller.
TEST(StandardOutput, AFailingStreamMakesRunCliReturn3) {
    const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    DescriptorOutput buffer(fd);
    std::ostream out(&buffer);
    std::ostringstream err;
    EXPECT_EQ(runCli({"run", "--seed=1", "--days=2"}, out, err, false, render::Language::English), kExitWriteFailed);
    EXPECT_EQ(err.str(), "pachisim: cannot write standard output: No space left on device\n");
    // The buffer keeps the errno of the failed write, which a plain ostream would reduce to a bad
    // state.
    EXPECT_EQ(buffer.error(), ENOSPC);
    // close still answers false after the error has been reported, so a caller that looks only at
    // its result learns of the loss.
    EXPECT_FALSE(buffer.close());
}

// Output far larger than the buffer, in pieces of every size, reaches the
// descriptor whole and in order.
TEST(StandardOutput, LargeOutputArrivesWholeAndInOrder) {
    ScratchDirectory dir;
    const fs::path file = dir.path / "out.txt";
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    // Grows in step with the stream and serves as the reference for the file at the end.
    std::string expected;
    {
        // The scope ends the buffer's life before the file is read back.
        DescriptorOutput buffer(fd);
        std::ostream out(&buffer);
        // Sizes run 1, 4, 13, 40 and so on up to 88573, then wrap at 100003 to 65714, 97140 and
        // 91415. The loop stops after these 14 pieces, with 387137 bytes counting the newlines.
        for (std::size_t piece = 1; expected.size() < 300000; piece = piece * 3 % 100003 + 1) {
            // The letter follows from the bytes written so far: the first piece is a's, the second
            // starts after 2 bytes and is c's. A piece lost, repeated or out of place therefore
            // shows in the comparison.
            const std::string text(piece, static_cast<char>('a' + expected.size() % 26));
            out << text;
            expected += text;
            out << '\n';
            expected += '\n';
        }
        EXPECT_TRUE(out.good());
        // The result of close belongs to the test: a write that fails at the very end would
        // otherwise go unnoticed, as out.good() above is asked earlier.
        EXPECT_TRUE(buffer.close());
        EXPECT_EQ(buffer.error(), 0);
    }
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), expected);
}

// Reads to the end of file. A path that cannot be opened gives an empty string, so callers compare
// with text that is not empty. On a FIFO it waits for a writer and returns once the writing side
// is closed.
std::string contentsOf(const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// On a pipe (a FIFO) and into a file: the picture first, then the table.
TEST(StandardOutput, ThePlotCanGoToStandardOutput) {
    const std::vector<std::string> args{"days",      "--seed=1",           "--days=3", "--play-hours=0.1",
                                        "--format=csv", "--plot=/dev/stdout"};
    ScratchDirectory dir;
    const fs::path file = dir.path / "all.txt";
    const Finished piped = runProgram(args);
    const Finished filed = runProgram(args, Stdout::File, file.string());
    // Both results go through the same checks: the piped text comes from runProgram, the other
    // from the file that was the child's standard output.
    for (const auto& [what, code, out] : {std::tuple{"pipe", piped.status, piped.out},
                                          std::tuple{"file", filed.status, contentsOf(file)}}) {
        SCOPED_TRACE(what);
        // status is the raw wait status, so WEXITSTATUS has a meaning only once WIFEXITED holds.
        EXPECT_TRUE(WIFEXITED(code) && WEXITSTATUS(code) == 0) << code;
        EXPECT_EQ(out.rfind("<?xml", 0), 0u);
        const std::size_t end = out.find("</svg>\n");
        ASSERT_NE(end, std::string::npos);
        // "</svg>\n" is 7 bytes long, so end + 7 is the first byte after the picture.
        EXPECT_EQ(out.substr(end + 7, 4), "day,");  // then the table
        // Newlines from end onwards: one closes the </svg> line, one the header and three the rows
        // of --days=3, which makes 5.
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n') - std::count(out.begin(), out.begin() + end, '\n'), 5);
    }
    // The plot must go into the open output, leaving no temporary file beside it.
    EXPECT_EQ(dir.names(), std::vector<std::string>{"all.txt"});
}

// ----------------------------------------------------------------------------
// Plot files

mode_t modeOf(const fs::path& path) {
    // lstat describes a link itself, not its target. The result holds the file type as well as the
    // permissions, which is why callers compare with S_IFREG | mode.
    struct stat s {};
    EXPECT_EQ(::lstat(path.c_str(), &s), 0) << path;
    return s.st_mode;
}

// The mask can be read with umask only by setting it, so it is set to 0 and put back at once. It
// belongs to the whole process: a file created by another thread in between would miss the mask.
mode_t currentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// The mode is set after the text is written. This way the umask takes nothing from it, and a
// read-only 0444 file can still be filled.
void writeText(const fs::path& path, const std::string& text, mode_t mode) {
    std::ofstream(path) << text;
    fs::permissions(path, static_cast<fs::perms>(mode));
}

// The names in `dir` and below it, sorted, directories with a trailing /.
std::vector<std::string> tree(const fs::path& dir) {
    std::vector<std::string> names;
    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
        // symlink_status does not follow links, so a link to a directory is listed without a
        // slash: "dir/" but "link".
        const bool directory = fs::is_directory(it->symlink_status());
        names.push_back(it->path().lexically_relative(dir).string() + (directory ? "/" : ""));
    }
    // Directory order is unspecified; sorting makes the list comparable with a literal.
    std::sort(names.begin(), names.end());
    return names;
}

// Differs from the "old" that scenes write beforehand, so finding it proves that the file was
// replaced.
constexpr const char* kNew = "<svg>new</svg>\n";

enum class Outcome {
    Written,     // the check passes and the plot is written
    Refused,     // the check refuses the path (UsageError) and the write fails too
    WriteFails,  // the check passes, the write fails (WriteError)
};

// One row of the table in EveryKindOfPath. scene runs first and yields the path, outcome picks the
// calls and what they must throw, and after inspects the directory. reason is read only for
// Refused and WriteFails.
struct PlotCase {
    const char* name;
    // Makes the scene in the scratch directory; returns the --plot path.
    std::function<std::string(const fs::path& dir)> scene;
    Outcome outcome;
    // What must hold afterwards.
    std::function<void(const fs::path& dir)> after;
    const char* reason = "";  // part of the message for a refusal or a failed write
};

TEST(PlotFile, EveryKindOfPath) {
    // The mode an ordinary new file gets: with a umask of 022, 0666 becomes 0644. Worked out at
    // run time, as the umask depends on who runs the tests.
    const mode_t fresh = 0666 & ~currentUmask();
    // Usual Linux file systems take names of up to 255 bytes. At 255 the plot name is valid, but a
    // temporary name made by adding to it would be too long; at 256 the name itself is refused.
    const std::string name244(244, 'p'), name255(255, 'q'), name256(256, 'r');
    const PlotCase cases[] = {
        {"a missing file is created with the usual mode",
         [](const fs::path& d) { return (d / "new.svg").string(); }, Outcome::Written,
         [&](const fs::path& d) {
             EXPECT_EQ(contentsOf(d / "new.svg"), kNew);
             EXPECT_EQ(modeOf(d / "new.svg"), S_IFREG | fresh);
             EXPECT_EQ(tree(d), std::vector<std::string>{"new.svg"});
         }},
        {"a regular file keeps its mode",
         [](const fs::path& d) {
             // Under a umask of 022 a new file would get 0644, so finding 0640 afterwards shows
             // that the mode was taken from the old file.
             writeText(d / "old.svg", "old", 0640);
             return (d / "old.svg").string();
         },
         Outcome::Written,
         [](const fs::path& d) {
             EXPECT_EQ(contentsOf(d / "old.svg"), kNew);
             EXPECT_EQ(modeOf(d / "old.svg"), S_IFREG | 0640);
             EXPECT_EQ(tree(d), std::vector<std::string>{"old.svg"});
         }},
        {"a read-only file in a writable directory is replaced and stays read-only",
         [](const fs::path& d) {
             // Renaming over a file needs write permission on the directory, not on the file, so
             // 0444 does not stop the replacement.
             writeText(d / "ro.svg", "old", 0444);
             return (d / "ro.svg").string();
         },
         Outcome::Written,
         [](const fs::path& d) {
             EXPECT_EQ(contentsOf(d / "ro.svg"), kNew);
             EXPECT_EQ(modeOf(d / "ro.svg"), S_IFREG | 0444);
         }},
        {"a symbolic link stays; its target in another directory is replaced",
         [](const fs::path& d) {
             fs::create_directory(d / "plots");
             writeText(d / "plots" / "target.svg", "old", 0600);
             // The target is relative and is resolved from the directory that holds the link.
             fs::create_symlink("plots/target.svg", d / "link.svg");
             return (d / "link.svg").string();
         },
         Outcome::Written,
         [](const fs::path& d) {
             EXPECT_TRUE(fs::is_symlink(d / "link.svg"));
             EXPECT_EQ(fs::read_symlink(d / "link.svg"), "plots/target.svg");
             EXPECT_EQ(contentsOf(d / "plots" / "target.svg"), kNew);
             EXPECT_EQ(modeOf(d / "plots" / "target.svg"), S_IFREG | 0600);
             // The whole tree is listed, so a temporary left in either directory would show.
             EXPECT_EQ(tree(d), (std::vector<std::string>{"link.svg", "plots/", "plots/target.svg"}));
         }},
        {"a chain of an absolute and a relative link",
         [](const fs::path& d) {
             fs::create_directory(d / "a");
             writeText(d / "a" / "end.svg", "old", 0644);
             // This relative target counts from a/, although the path given is first.svg one level
             // up. Resolved from the wrong directory, the plot would land in a new end.svg at the
             // top, which the tree below would reveal.
             fs::create_symlink("end.svg", d / "a" / "second.svg");
             fs::create_symlink(d / "a" / "second.svg", d / "first.svg");
             return (d / "first.svg").string();
         },
         Outcome::Written,
         [](const fs::path& d) {
             EXPECT_TRUE(fs::is_symlink(d / "first.svg"));
             EXPECT_TRUE(fs::is_symlink(d / "a" / "second.svg"));
             EXPECT_EQ(contentsOf(d / "a" / "end.svg"), kNew);
             EXPECT_EQ(tree(d), (std::vector<std::string>{"a/", "a/end.svg", "a/second.svg", "first.svg"}));
         }},
        {"a dangling link: the file it names is created",
         [](const fs::path& d) {
             // made.svg does not exist yet. The write has to create it through the link rather
             // than put a file in the link's place.
             fs::create_symlink("made.svg", d / "dangling.svg");
             return (d / "dangling.svg").string();
         },
         Outcome::Written,
         [](const fs::path& d) {
             EXPECT_TRUE(fs::is_symlink(d / "dangling.svg"));
             EXPECT_EQ(contentsOf(d / "made.svg"), kNew);
         }},
        {"a 244-byte file name", [&](const fs::path& d) { return (d / name244).string(); }, Outcome::Written,
         [&](const fs::path& d) { EXPECT_EQ(tree(d), std::vector<std::string>{name244}); }},
        {"a 255-byte file name", [&](const fs::path& d) { return (d / name255).string(); }, Outcome::Written,
         [&](const fs::path& d) { EXPECT_EQ(contentsOf(d / name255), kNew); }},
        {"a character device is written as it is", [](const fs::path&) { return std::string("/dev/null"); },
         Outcome::Written, [](const fs::path&) { EXPECT_TRUE(fs::is_character_file("/dev/null")); }},
        {"a character device that refuses the write", [](const fs::path&) { return std::string("/dev/full"); },
         Outcome::WriteFails, [](const fs::path&) { EXPECT_TRUE(fs::is_character_file("/dev/full")); },
         "No space left on device"},
        {"a directory", [](const fs::path& d) { return d.string(); }, Outcome::Refused,
         [](const fs::path& d) { EXPECT_TRUE(tree(d).empty()); }, "it is a directory"},
        {"a link to a directory",
         [](const fs::path& d) {
             fs::create_directory(d / "dir");
             fs::create_directory_symlink("dir", d / "link");
             return (d / "link").string();
         },
         Outcome::Refused, [](const fs::path& d) { EXPECT_EQ(tree(d), (std::vector<std::string>{"dir/", "link"})); },
         "it is a directory"},
        {"a name that ends in /", [](const fs::path& d) { return (d / "x.svg").string() + "/"; }, Outcome::Refused,
         [](const fs::path& d) { EXPECT_TRUE(tree(d).empty()); }, "ends in /"},
        {"a socket",
         [](const fs::path& d) {
             const std::string path = (d / "socket").string();
             const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             // copy adds no terminator. The address is zeroed and the copy stops one byte short of
             // the array, so a zero byte remains at the end.
             path.copy(address.sun_path, sizeof address.sun_path - 1);
             // bind creates the socket's name in the directory, and that name outlives the closing
             // of the descriptor. The case needs just the name.
             EXPECT_EQ(::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
             ::close(s);
             return path;
         },
         Outcome::Refused, [](const fs::path& d) { EXPECT_TRUE(fs::is_socket(d / "socket")); },
         "not a regular file, a FIFO or a character device"},
        {"a 256-byte file name", [&](const fs::path& d) { return (d / name256).string(); }, Outcome::Refused,
         [](const fs::path& d) { EXPECT_TRUE(tree(d).empty()); }, "File name too long"},
        {"a loop of links",
         [](const fs::path& d) {
             // a points to b and b back to a, so following the path reaches no file and the system
             // gives up with ELOOP.
             fs::create_symlink("b", d / "a");
             fs::create_symlink("a", d / "b");
             return (d / "a").string();
         },
         Outcome::Refused, [](const fs::path& d) { EXPECT_EQ(tree(d), (std::vector<std::string>{"a", "b"})); },
         "Too many levels of symbolic links"},
        {"a missing directory", [](const fs::path& d) { return (d / "no" / "x.svg").string(); }, Outcome::Refused,
         [](const fs::path& d) { EXPECT_TRUE(tree(d).empty()); }, "No such file or directory"},
    };
    for (const PlotCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new directory for each case, so the tree listings see just what its own scene and
        // writes produced.
        ScratchDirectory dir;
        const std::string path = c.scene(dir.path);
        switch (c.outcome) {
            case Outcome::Written:
                EXPECT_NO_THROW(checkWritable(path));
                EXPECT_NO_THROW(writeFileAtomically(path, kNew));
                break;
            case Outcome::Refused:
                // Written as try and catch because the text of the message matters too.
                // ADD_FAILURE is reached when nothing is thrown.
                try {
                    checkWritable(path);
                    ADD_FAILURE() << "the check lets it pass";
                } catch (const UsageError& e) {
                    EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
                }
                // The write may not rely on the check having run: given the same path, it fails by
                // itself, with its own exception type.
                EXPECT_THROW(writeFileAtomically(path, kNew), WriteError);
                break;
            case Outcome::WriteFails:
                // /dev/full passes the check because it is a character device; the lack of space
                // shows up at the write.
                EXPECT_NO_THROW(checkWritable(path));
                try {
                    writeFileAtomically(path, kNew);
                    ADD_FAILURE() << "the write succeeds";
                } catch (const WriteError& e) {
                    EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
                }
                break;
        }
        c.after(dir.path);
    }
}

TEST(PlotFile, AFifoIsWrittenAsItIs) {
    ScratchDirectory dir;
    const fs::path fifo = dir.path / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    // Opening a FIFO to write normally blocks until a reader opens it, so the reader needs a
    // thread of its own, started first.
    std::thread reader([&] { received = contentsOf(fifo); });
    // The check should not open and close the FIFO for writing: the reader could then see end of
    // file and finish before the plot is sent.
    EXPECT_NO_THROW(checkWritable(fifo.string()));
    EXPECT_NO_THROW(writeFileAtomically(fifo.string(), kNew));
    // The reader ends when the writer closes the FIFO. received may be read only after this join,
    // as the thread writes to it until then.
    reader.join();
    EXPECT_EQ(received, kNew);
    // Still a FIFO: replacing it by rename, as is done for regular files, would have left a
    // regular file here.
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(dir.names(), std::vector<std::string>{"fifo"});
}

// A block device is neither a plot file nor a stream: refused. Making one
// needs root.
TEST(PlotFile, ABlockDeviceIsRefused) {
    ScratchDirectory dir;
    const fs::path device = dir.path / "block";
    // Without the privilege mknod fails, and the test is skipped with the reason.
    if (::mknod(device.c_str(), S_IFBLK | 0600, makedev(7, 0)) != 0)
        GTEST_SKIP() << "cannot make a block device here: " << std::strerror(errno);
    // Both steps are tried, since the write must refuse the device even when no check came before
    // it.
    EXPECT_THROW(checkWritable(device.string()), UsageError);
    EXPECT_THROW(writeFileAtomically(device.string(), kNew), WriteError);
    EXPECT_TRUE(fs::is_block_file(device));
}

// A write that fails part way (here at the file size limit) leaves the old
// file as it was and no temporary file.
TEST(PlotFile, AFailedWriteLeavesTheOldFile) {
    ScratchDirectory dir;
    const fs::path plot = dir.path / "plot.svg";
    writeText(plot, "old", 0644);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail with EFBIG, which the code under test can report.
    const auto previous = ::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, so it can be raised again without privileges. Of the 1000
    // bytes below, 100 fit before the write is refused.
    small.rlim_cur = 100;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // EXPECT rather than ASSERT, so that the limit and the signal handler are put back even if
    // nothing is thrown. Both apply to the whole process and would disturb later tests.
    EXPECT_THROW(writeFileAtomically(plot.string(), std::string(1000, 'x')), WriteError);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, previous);
    EXPECT_EQ(contentsOf(plot), "old");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"plot.svg"});
}

}  // namespace
}  // namespace pachisim::cli
