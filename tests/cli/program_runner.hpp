// Runs the built pachisim program as a child process for tests: with its
// standard output on a pipe, /dev/full, closed, or a full file system, and
// with its standard error on a pipe or a pseudo-terminal.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace pachisim::cli::testing {

inline const std::string kProgram = PACHISIM_PROGRAM;

// Where the child's standard output goes.
enum class Stdout {
    Pipe,       // read back by the test
    DevFull,    // every write fails with ENOSPC
    Closed,     // descriptor 1 is not open
    FullTmpfs,  // a file on a private 16 KiB tmpfs mounted on the directory `place`
    File,       // the file `place`, created or emptied
};

struct Finished {
    int status = 0;  // as waitpid gives it
    std::string out;
    std::string err;
    std::string setupFailure;  // the child could not set up its output (a reason to skip)

    bool exited(int code) const { return WIFEXITED(status) && WEXITSTATUS(status) == code; }
};

// The child's exit code for a failed set-up; its stderr says which step.
inline constexpr int kSetupFailed = 125;

namespace detail {

// Only async-signal-safe calls between fork and exec.
inline void say(const char* text) {
    std::size_t n = 0;
    while (text[n] != '\0') ++n;
    static_cast<void>(::write(STDERR_FILENO, text, n));
}

[[noreturn]] inline void setupFailed(const char* step) {
    say("setup: ");
    say(step);
    say(" failed\n");
    ::_exit(kSetupFailed);
}

// Reads both pipes until both are closed.
inline void drain(int outFd, int errFd, std::string& out, std::string& err) {
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* sinks[2] = {&out, &err};
    int open = (outFd >= 0) + (errFd >= 0);
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        for (int k = 0; k < 2; ++k) {
            if (fds[k].fd < 0 || fds[k].revents == 0) continue;
            char buffer[65536];
            const ssize_t got = ::read(fds[k].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[k]->append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                ::close(fds[k].fd);
                fds[k].fd = -1;
                --open;
            }
        }
    }
}

}  // namespace detail

// Runs the program with `args` and waits for it.
inline Finished runProgram(const std::vector<std::string>& args, Stdout kind = Stdout::Pipe,
                           const std::string& place = {}) {
    std::vector<std::string> words{kProgram};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const std::string outputFile = kind == Stdout::File ? place : place + "/output";
    // The C locale, so that the program's texts are English whatever the developer's locale.
    std::vector<std::string> variables{"LC_ALL=C"};
    for (char** v = environ; *v != nullptr; ++v) {
        const std::string_view variable = *v;
        if (variable.rfind("LC_ALL=", 0) != 0 && variable.rfind("LC_MESSAGES=", 0) != 0 && variable.rfind("LANG=", 0) != 0)
            variables.emplace_back(variable);
    }
    std::vector<char*> envp;
    for (std::string& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);

    int outPipe[2] = {-1, -1}, errPipe[2] = {-1, -1};
    if (kind == Stdout::Pipe && ::pipe2(outPipe, O_CLOEXEC) != 0) return {-1, {}, {}, "pipe"};
    if (::pipe2(errPipe, O_CLOEXEC) != 0) return {-1, {}, {}, "pipe"};
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(errPipe[1], STDERR_FILENO);
        switch (kind) {
            case Stdout::Pipe: ::dup2(outPipe[1], STDOUT_FILENO); break;
            case Stdout::DevFull: {
                const int fd = ::open("/dev/full", O_WRONLY);
                if (fd < 0 || ::dup2(fd, STDOUT_FILENO) < 0) detail::setupFailed("open /dev/full");
                break;
            }
            case Stdout::Closed: ::close(STDOUT_FILENO); break;
            case Stdout::FullTmpfs: {
                // A mount namespace of its own: the tmpfs goes when the child ends.
                if (::unshare(CLONE_NEWNS) != 0) detail::setupFailed("unshare(CLONE_NEWNS) (needs root)");
                if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                    detail::setupFailed("making the mounts private");
                if (::mount("tmpfs", place.c_str(), "tmpfs", 0, "size=16k") != 0)
                    detail::setupFailed("mounting a 16 KiB tmpfs");
                const int fd = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                if (fd < 0 || ::dup2(fd, STDOUT_FILENO) < 0) detail::setupFailed("creating a file on the tmpfs");
                break;
            }
            case Stdout::File: {
                const int fd = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                if (fd < 0 || ::dup2(fd, STDOUT_FILENO) < 0) detail::setupFailed("creating the output file");
                break;
            }
        }
        ::execve(argv[0], argv.data(), envp.data());
        detail::setupFailed("exec");
    }
    if (outPipe[1] >= 0) ::close(outPipe[1]);
    ::close(errPipe[1]);
    Finished f;
    detail::drain(outPipe[0], errPipe[0], f.out, f.err);
    if (child < 0) return {-1, {}, {}, "fork"};
    ::waitpid(child, &f.status, 0);
    if (f.exited(kSetupFailed) && f.err.rfind("setup: ", 0) == 0) f.setupFailure = f.err;
    return f;
}

}  // namespace pachisim::cli::testing
