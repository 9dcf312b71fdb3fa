// The buffer under the program's output streams: what is written gathers in
// a fixed buffer and is passed on in pieces by the kind of output (a file
// descriptor, a codeset converter). After the first failure nothing more is
// passed on and every further output fails, so a stream over it goes bad.
#pragma once

#include <cstddef>
#include <optional>
#include <streambuf>
#include <vector>

namespace pachisim::cli {

class OutputBuffer : public std::streambuf {
public:
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;

    // Whether everything written so far was passed on.
    bool good() const { return !failed_; }

protected:
    explicit OutputBuffer(std::size_t bytes);

    // Passes on the `size` bytes at `data`: how many bytes from the front
    // were taken (all of them when `whole`; otherwise the last few may wait
    // for the bytes written after them, such as a character cut off), or
    // none on a failure.
    virtual std::optional<std::size_t> pass(char* data, std::size_t size, bool whole) = 0;

    // Passes on what is buffered, all of it when `whole`; false once anything failed.
    // (A derived buffer calls flush(true) in its destructor, as pass is its own.)
    bool flush(bool whole);

    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* data, std::streamsize size) override;
    int sync() override;

private:
    // Room for at least one more byte; false on a failure.
    bool makeRoom();

    std::vector<char> buffer_;
    bool failed_ = false;
};

}  // namespace pachisim::cli
