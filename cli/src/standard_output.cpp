// Standard output with its errors kept.

#include "standard_output.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <ostream>

#include "write_errors.hpp"

namespace pachisim::cli {
namespace {

// Sends buffered stream output to a file descriptor and remembers why it failed. pass hands the
// bytes to writeAllTo and keeps the errno value of a failure in error_, which outputFailureReason
// later turns into text. Separately, holdClosedStandardDescriptors fills gaps among descriptors 0
// to 2, so it has to run before other files are opened.
constexpr std::size_t kBufferBytes = 64 * 1024;

}  // namespace

bool writeAllTo(int fd, const char* data, std::size_t size, int& error) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                // A descriptor set non-blocking by someone else: wait until it takes more.
                pollfd p{fd, POLLOUT, 0};
                // Waits without a time limit; an error on the descriptor also ends the wait, and
                // the next write reports it.
                if (::poll(&p, 1, -1) >= 0 || errno == EINTR) continue;
            }
            error = errno;
            return false;
        }
        // A zero return sets no errno, and retrying it could loop forever.
        if (written == 0) {
            error = EIO;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

DescriptorOutput::DescriptorOutput(int fd) : OutputBuffer(kBufferBytes), fd_(fd) {}

DescriptorOutput::~DescriptorOutput() {
    if (fd_ >= 0) flush(true);
}

std::optional<std::size_t> DescriptorOutput::pass(char* data, std::size_t size, bool) {
    if (fd_ < 0) return std::nullopt;
    int error = 0;
    if (writeAllTo(fd_, data, size, error)) return size;
    error_ = error;
    return std::nullopt;
}

bool DescriptorOutput::close() {
    // Flushed before the descriptor goes; a second call finds fd_ at -1 and returns false.
    const bool flushed = fd_ >= 0 && flush(true);
    if (fd_ >= 0) {
        // An earlier write error is kept over that of close.
        if (::close(fd_) != 0 && error_ == 0) error_ = errno;
        fd_ = -1;
    }
    return flushed && error_ == 0;
}

std::string outputFailureReason(const std::ostream& out, render::Language language) {
    const auto* buffer = dynamic_cast<const DescriptorOutput*>(out.rdbuf());
    if (buffer != nullptr && buffer->error() != 0) return errorText(buffer->error(), language);
    return std::string(render::message(language, "error.write.streamFailed"));
}

void holdClosedStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int held = ::open("/dev/null", O_RDONLY);
        // open takes the lowest free number, so with 0 open and 1 closed it returns 1 itself,
        // already in place.
        if (held < 0 || held == fd) continue;
        ::dup2(held, fd);
        ::close(held);
    }
}

}  // namespace pachisim::cli
