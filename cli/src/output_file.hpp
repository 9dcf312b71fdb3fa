// What the commands write: standard output through a buffer that keeps the
// first write error, and files besides it (plots), checked before any work
// starts and written so that a plot file is the old one or the whole new one.
#pragma once

#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "pachisim/render/messages.hpp"

namespace pachisim::cli {

// Exit code of a command whose output could not be written: standard output,
// or a file once the work is done.
inline constexpr int kExitWriteFailed = 3;

// A write that failed after the work was done; reported with exit code 3.
struct WriteError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The text of `error` (an errno value): the catalogue's for the errors a
// write commonly meets, the system's for others.
std::string errorText(int error, render::Language language = render::Language::English);

// "cannot write WHAT: REASON", REASON the text of `error`.
std::string cannotWrite(std::string_view what, int error, render::Language language = render::Language::English);

// An output buffer over a file descriptor: write(2) in large pieces, retried
// after interruptions and partial writes. After the first failure it writes
// nothing more and every further output fails, so a stream over it goes bad.
class DescriptorOutput : public std::streambuf {
public:
    explicit DescriptorOutput(int fd);
    ~DescriptorOutput() override;
    DescriptorOutput(const DescriptorOutput&) = delete;
    DescriptorOutput& operator=(const DescriptorOutput&) = delete;

    // Writes what is buffered and closes the descriptor; false on any
    // failure of a write, of this flush or of close(2).
    bool close();
    // The errno value of the first failure; 0 if none.
    int error() const { return error_; }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* data, std::streamsize size) override;
    int sync() override;

private:
    bool flushBuffer();
    bool writeAll(const char* data, std::size_t size);

    int fd_;
    int error_ = 0;
    std::vector<char> buffer_;
};

// The reason why `out` failed: the error of its DescriptorOutput if it has
// one, else a general text.
std::string outputFailureReason(const std::ostream& out, render::Language language = render::Language::English);

// Descriptors 0, 1 and 2 that are closed are opened on /dev/null, read only,
// so that no file the program opens takes their place and a write to a
// closed standard output still fails (EBADF).
void holdClosedStandardDescriptors();

// Throws UsageError unless `path` can be written as a plot: a missing or
// regular file in a writable directory (followed through symbolic links),
// a FIFO or character device that can be opened for writing, or the file
// that standard output goes to. Anything else (a directory, a block device,
// a socket) is refused. Leaves nothing behind.
void checkWritable(const std::string& path, render::Language language = render::Language::English);

// Writes `content` to `path` whole. A missing or regular file is written to
// a temporary file in its directory and renamed over it (for a symbolic link:
// over the file at the end of the link, which stays), keeping an existing
// file's permissions; a FIFO or character device is opened and written
// directly; the file that standard output goes to (`--plot=/dev/stdout
// > file`) is written through descriptor 1, ahead of what is still
// buffered for it. Throws WriteError with the reason; a replaced file is
// then unchanged and no temporary file remains.
void writeFileAtomically(const std::string& path, std::string_view content,
                         render::Language language = render::Language::English);

// writeFileAtomically for a command's plot: its failure is returned rather
// than thrown, so that the command still writes its output (the finished
// table) before it reports the failure with exit code 3.
std::optional<WriteError> writePlotFile(const std::string& path, std::string_view content,
                                        render::Language language = render::Language::English);

}  // namespace pachisim::cli
