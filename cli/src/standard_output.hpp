// Standard output through a buffer that keeps the first write error, and
// the standard descriptors held open.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>

#include "output_buffer.hpp"
#include "pachisim/render/messages.hpp"

namespace pachisim::cli {

// Writes all `size` bytes at `data` to `fd`, retried after interruptions and
// partial writes (and waiting on a descriptor someone set non-blocking);
// false with the errno value in `error` on failure.
bool writeAllTo(int fd, const char* data, std::size_t size, int& error);

// An output buffer over a file descriptor: write(2) in large pieces, retried
// after interruptions and partial writes. After the first failure it writes
// nothing more and every further output fails, so a stream over it goes bad.
class DescriptorOutput : public OutputBuffer {
public:
    explicit DescriptorOutput(int fd);
    ~DescriptorOutput() override;

    // Writes what is buffered and closes the descriptor; false on any
    // failure of a write, of this flush or of close(2).
    bool close();
    // The errno value of the first failure; 0 if none.
    int error() const { return error_; }

protected:
    std::optional<std::size_t> pass(char* data, std::size_t size, bool whole) override;

private:
    int fd_;
    int error_ = 0;
};

// The reason why `out` failed: the error of its DescriptorOutput if it has
// one, else a general text.
std::string outputFailureReason(const std::ostream& out, render::Language language = render::Language::English);

// Descriptors 0, 1 and 2 that are closed are opened on /dev/null, read only,
// so that no file the program opens takes their place and a write to a
// closed standard output still fails (EBADF).
void holdClosedStandardDescriptors();

}  // namespace pachisim::cli
