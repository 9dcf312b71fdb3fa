// The texts of write errors: the catalogue's words for the common ones.

#include "write_errors.hpp"

#include <cerrno>
#include <system_error>

namespace pachisim::cli {
namespace {

// The catalogue's name of the errors a write commonly meets; others are
// told in the system's words.
const char* errorName(int error) {
    switch (error) {
        case ENOSPC: return "ENOSPC";
        case EDQUOT: return "EDQUOT";
        case EACCES: return "EACCES";
        case EPERM: return "EPERM";
        case ENOENT: return "ENOENT";
        case ENOTDIR: return "ENOTDIR";
        case EROFS: return "EROFS";
        case EBADF: return "EBADF";
        case EPIPE: return "EPIPE";
        case EIO: return "EIO";
        case EISDIR: return "EISDIR";
        case ELOOP: return "ELOOP";
        case ENAMETOOLONG: return "ENAMETOOLONG";
        case EFBIG: return "EFBIG";
        case ENXIO: return "ENXIO";
        case EEXIST: return "EEXIST";
        case EXDEV: return "EXDEV";
        case EAGAIN: return "EAGAIN";
        case ENOMEM: return "ENOMEM";
        default: return nullptr;
    }
}

}  // namespace

std::string errorText(int error, render::Language language) {
    const char* name = errorName(error);
    if (name == nullptr) return std::generic_category().message(error);
    return std::string(render::message(language, std::string("error.reason.") + name));
}

std::string cannotWrite(std::string_view what, int error, render::Language language) {
    return render::message(language, "error.write.cannot", {what, errorText(error, language)});
}

}  // namespace pachisim::cli
