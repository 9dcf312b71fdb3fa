// Whole-or-nothing file output through a temporary file and rename(2).

#include "output_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "options.hpp"

namespace pachisim::cli {
namespace {

std::string reason(int error) { return std::generic_category().message(error); }

// The error number comes by value, so later calls that change errno cannot alter the reason
// reported.
[[noreturn]] void fail(const std::string& path, int error) {
    throw UsageError("cannot write '" + path + "': " + reason(error));
}

// A temporary file beside its target, removed again unless renamed.
struct TemporaryFile {
    std::string path;
    int fd = -1;

    // Creates a new, empty temporary file beside `target`; errno on failure.
    explicit TemporaryFile(const std::string& target) {
        // Process number and counter keep names apart between processes and between threads:
        // "out.svg" may get ".out.svg.tmp4711-0".
        static std::atomic<unsigned> counter{0};
        const std::filesystem::path t(target);
        const std::filesystem::path dir = t.parent_path();
        const std::string name = "." + t.filename().string() + ".tmp" + std::to_string(::getpid()) + "-" +
                                 std::to_string(counter++);
        // The file lies in the target's own directory because rename cannot cross file systems. A
        // bare file name has an empty parent path and is used alone.
        path = (dir.empty() ? std::filesystem::path(name) : dir / name).string();
        // 0666 so that the finished file gets the usual permissions under the umask.
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    }
    ~TemporaryFile() {
        // An fd of -1 and an empty path mark what is already dealt with, so writeFileAtomically
        // sets them once it has closed and renamed the file.
        if (fd >= 0) ::close(fd);
        if (!path.empty()) ::unlink(path.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
};

void refuseDirectory(const std::string& path) {
    std::error_code ec;
    // With the error code nothing is thrown for a path that cannot be examined; it counts as no
    // directory.
    if (std::filesystem::is_directory(path, ec)) throw UsageError("cannot write '" + path + "': it is a directory");
}

}  // namespace

void checkWritable(const std::string& path) {
    if (path.empty()) throw UsageError("the plot needs a file name");
    refuseDirectory(path);
    // Creating a file beside the target tests the directory without touching the target; the probe
    // is removed on return.
    TemporaryFile probe(path);
    if (probe.fd < 0) fail(path, errno);
}

void writeFileAtomically(const std::string& path, std::string_view content) {
    refuseDirectory(path);
    TemporaryFile temporary(path);
    if (temporary.fd < 0) fail(path, errno);
    while (!content.empty()) {
        const ssize_t written = ::write(temporary.fd, content.data(), content.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            fail(path, errno);
        }
        // write may take only part of the bytes, so the loop goes on with the remainder.
        content.remove_prefix(static_cast<std::size_t>(written));
    }
    const int closed = ::close(temporary.fd);
    // Cleared before the result is checked, so that the destructor does not close the descriptor a
    // second time when fail throws.
    temporary.fd = -1;
    if (closed != 0) fail(path, errno);
    if (std::rename(temporary.path.c_str(), path.c_str()) != 0) fail(path, errno);
    temporary.path.clear();
}

}  // namespace pachisim::cli
