// Output gathered in a buffer and passed on in pieces.

#include "output_buffer.hpp"

#include <algorithm>
#include <cstring>

namespace pachisim::cli {

// The buffer keeps this size for good; it must hold at least one byte, as makeRoom has to be able
// to free one.
OutputBuffer::OutputBuffer(std::size_t bytes) : buffer_(bytes) { setp(buffer_.data(), buffer_.data() + buffer_.size()); }

bool OutputBuffer::flush(bool whole) {
    // The size is taken before setp, which moves pptr back to the start. After a failure that
    // reset also drops what was buffered.
    const auto size = static_cast<std::size_t>(pptr() - pbase());
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    if (failed_) return false;
    const std::optional<std::size_t> taken = size == 0 ? std::optional<std::size_t>(0) : pass(buffer_.data(), size, whole);
    if (!taken) {
        failed_ = true;
        return false;
    }
    // With 10 bytes buffered and 8 taken, 2 are kept, moved to the front and stepped over by
    // pbump. They may overlap their new place, hence memmove.
    const std::size_t kept = whole ? 0 : size - std::min(*taken, size);
    std::memmove(buffer_.data(), buffer_.data() + (size - kept), kept);
    pbump(static_cast<int>(kept));
    return true;
}

bool OutputBuffer::makeRoom() {
    if (pptr() < epptr()) return !failed_;
    if (!flush(false)) return false;
    return pptr() < epptr() || flush(true);  // what waits fills the whole buffer: it is passed on as it is
}

// Called with eof, it only makes room and stores nothing; not_eof then returns a value that still
// means success.
OutputBuffer::int_type OutputBuffer::overflow(int_type c) {
    if (!makeRoom()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

std::streamsize OutputBuffer::xsputn(const char* data, std::streamsize size) {
    std::streamsize done = 0;
    while (done < size) {
        // On a failure the count so far is returned, and being short of size it tells the stream.
        if (!makeRoom()) return done;
        const auto piece = std::min<std::streamsize>(epptr() - pptr(), size - done);
        traits_type::copy(pptr(), data + done, static_cast<std::size_t>(piece));
        pbump(static_cast<int>(piece));
        done += piece;
    }
    return size;
}

int OutputBuffer::sync() { return flush(true) ? 0 : -1; }

}  // namespace pachisim::cli
