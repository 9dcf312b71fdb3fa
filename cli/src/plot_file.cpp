// Plot files: checked before any work and written whole, by the kind of path.

#include "plot_file.hpp"

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "options.hpp"
#include "pachisim/render/escape.hpp"
#include "pachisim/render/messages.hpp"
#include "standard_output.hpp"

namespace pachisim::cli {
namespace {

// As many symbolic links as the system itself follows in one path.
constexpr int kMaxLinks = 40;
// Looks at a path of links before its end is taken for another file.
constexpr int kLooks = 5;

// A path as a message shows it: in quotes, escaped as every echoed text is.
std::string quoted(const std::string& path) { return "'" + render::shownText(path) + "'"; }

// The directory part of a path: "." for a bare name, "/" for a name in the root.
std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Where a plot goes, found before anything is written.
enum class Kind {
    NewFile,      // nothing there yet: a new file by that name
    RegularFile,  // replaced whole
    Direct,       // a FIFO or character device, opened and written as it is
    Standard,     // the very file standard output goes to (such as /dev/stdout): written through it
};

struct Destination {
    Kind kind = Kind::NewFile;
    std::string path;            // the name at the end of any symbolic links (Direct: the name given)
    struct stat existing = {};   // the regular file that is replaced
    std::string problem;         // why the path cannot take a plot; empty when it can
};

// The text of the symbolic link `path`; errno on failure.
bool readLink(const std::string& path, std::string& target, int& error) {
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
        if (length < 0) {
            error = errno;
            return false;
        }
        if (static_cast<std::size_t>(length) < buffer.size()) {
            target.assign(buffer.data(), static_cast<std::size_t>(length));
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// Follows symbolic links from `path` to the first name that is not one
// (which may not exist yet); errno on failure.
bool followLinks(std::string& path, int& error) {
    for (int hops = 0;; ++hops) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0) {
            if (errno == ENOENT) return true;
            error = errno;
            return false;
        }
        if (!S_ISLNK(status.st_mode)) return true;
        if (hops == kMaxLinks) {
            error = ELOOP;
            return false;
        }
        std::string target;
        if (!readLink(path, target, error)) return false;
        if (target.empty()) {
            error = ENOENT;
            return false;
        }
        path = target.front() == '/' ? target : directoryOf(path) + "/" + target;
    }
}

// Whether the process has the capability `capability` in effect (glibc has
// no call for capget).
bool hasCapability(int capability) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, data) != 0) return false;
    return (data[capability / 32].effective & (1u << (capability % 32))) != 0;
}

// The immutable and append-only attributes of `path` (not followed if a link).
bool fixedByAttributes(const std::string& path) {
    struct statx attributes {};
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &attributes) != 0) return false;
    const auto fixed = static_cast<std::uint64_t>(STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND);
    return (attributes.stx_attributes & attributes.stx_attributes_mask & fixed) != 0;
}

// Why the rename that replaces the regular file `file` (status `status`)
// would be refused, as a catalogue key; null when it would not. A sticky
// directory (such as /tmp) lets only the owner of a file, the owner of the
// directory, or a process with CAP_FOWNER replace it; an immutable or
// append-only file or directory lets no one.
const char* replacementRefusal(const std::string& file, const struct stat& status) {
    const std::string directory = directoryOf(file);
    struct stat folder {};
    if (::stat(directory.c_str(), &folder) != 0) return nullptr;  // the write will tell why
    if (fixedByAttributes(file) || fixedByAttributes(directory)) return "error.write.fixed";
    const uid_t user = ::geteuid();
    if ((folder.st_mode & S_ISVTX) != 0 && status.st_uid != user && folder.st_uid != user &&
        !hasCapability(CAP_FOWNER))
        return "error.write.sticky";
    return nullptr;
}

Destination destinationOf(const std::string& path, render::Language language) {
    Destination d;
    d.path = path;
    if (path.empty()) {
        d.problem = render::message(language, "error.write.noName");
        return d;
    }
    auto refuse = [&](const std::string& why) {
        d.problem = render::message(language, "error.write.cannot", {quoted(path), why});
        return d;
    };
    auto refuseWith = [&](const char* key) { return refuse(std::string(render::message(language, key))); };
    if (path.back() == '/') return refuseWith("error.write.endsInSlash");
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) {
        if (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode)) {
            d.kind = Kind::Direct;
            return d;
        }
        if (S_ISDIR(status.st_mode)) return refuseWith("error.write.directory");
        if (!S_ISREG(status.st_mode)) return refuseWith("error.write.notAFile");
        // Replacing it would lose what the program writes to standard output.
        struct stat out {};
        if (::fstat(STDOUT_FILENO, &out) == 0 && out.st_dev == status.st_dev && out.st_ino == status.st_ino) {
            d.kind = Kind::Standard;
            return d;
        }
        struct stat own {};
        if (::lstat(path.c_str(), &own) == 0 && S_ISREG(own.st_mode)) {
            // No link: the name is the file. (Its status is lstat's, as
            // another writer may have renamed a new file over it since.)
            status = own;
        } else {
            // The name the links lead to must be the file itself; a link
            // the system resolves in its own way (such as /proc/self/fd/N)
            // may not. Another writer's rename can come between the two
            // looks, so a mismatch is looked at again a few times.
            bool same = false;
            for (int look = 0; look < kLooks && !same; ++look) {
                d.path = path;
                int error = 0;
                if (!followLinks(d.path, error)) return refuse(errorText(error, language));
                struct stat end {};
                same = ::lstat(d.path.c_str(), &end) == 0 && S_ISREG(end.st_mode) &&
                       ::stat(path.c_str(), &status) == 0 && end.st_dev == status.st_dev && end.st_ino == status.st_ino;
            }
            if (!same) return refuseWith("error.write.links");
        }
        if (const char* refusal = replacementRefusal(d.path, status)) return refuseWith(refusal);
        d.kind = Kind::RegularFile;
        d.existing = status;
        return d;
    }
    if (errno != ENOENT) return refuse(errorText(errno, language));
    int error = 0;
    if (!followLinks(d.path, error)) return refuse(errorText(error, language));
    d.kind = Kind::NewFile;
    return d;
}

// A new temporary file in `directory`, removed again unless renamed. Its
// name is short and does not depend on the target's, so that any name the
// directory can hold can be written.
struct TemporaryFile {
    std::string path;
    int fd = -1;
    int error = 0;

    explicit TemporaryFile(const std::string& directory) {
        static std::atomic<unsigned> counter{0};
        for (int attempt = 0; attempt < 100; ++attempt) {
            path = directory + "/.pachisim-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
            // 0666 so that a new file gets the usual permissions under the umask.
            fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
            if (fd >= 0) return;
            if (errno != EEXIST) break;
        }
        error = errno;
        path.clear();
    }
    ~TemporaryFile() {
        if (fd >= 0) ::close(fd);
        if (!path.empty()) ::unlink(path.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
};

[[noreturn]] void failWrite(const std::string& path, int error, render::Language language) {
    throw WriteError(cannotWrite(quoted(path), error, language));
}

void writeDirectly(const std::string& path, std::string_view content, render::Language language) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) failWrite(path, errno, language);
    int error = 0;
    const bool written = writeAllTo(fd, content.data(), content.size(), error);
    if (::close(fd) != 0 && written) error = errno;
    if (!written || error != 0) failWrite(path, error, language);
}

// Written before the command's own output, which is still in its buffer.
void writeToStandardOutput(const std::string& path, std::string_view content, render::Language language) {
    int error = 0;
    if (!writeAllTo(STDOUT_FILENO, content.data(), content.size(), error)) failWrite(path, error, language);
}

void replaceFile(const std::string& path, const Destination& d, std::string_view content,
                 render::Language language) {
    TemporaryFile temporary(directoryOf(d.path));
    if (temporary.fd < 0) failWrite(path, temporary.error, language);
    if (d.kind == Kind::RegularFile) {
        // The new file keeps the owner where the system allows it, and the mode.
        if (d.existing.st_uid != ::geteuid() || d.existing.st_gid != ::getegid())
            static_cast<void>(::fchown(temporary.fd, d.existing.st_uid, d.existing.st_gid));
        if (::fchmod(temporary.fd, d.existing.st_mode & 07777) != 0) failWrite(path, errno, language);
    }
    int error = 0;
    if (!writeAllTo(temporary.fd, content.data(), content.size(), error)) failWrite(path, error, language);
    if (::fsync(temporary.fd) != 0 && errno != EINVAL && errno != EROFS) failWrite(path, errno, language);
    const int closed = ::close(temporary.fd);
    temporary.fd = -1;
    if (closed != 0) failWrite(path, errno, language);
    if (std::rename(temporary.path.c_str(), d.path.c_str()) != 0) failWrite(path, errno, language);
    temporary.path.clear();
}

}  // namespace

void checkWritable(const std::string& path, render::Language language) {
    const Destination d = destinationOf(path, language);
    if (!d.problem.empty()) throw UsageError(d.problem);
    if (d.kind == Kind::Direct) {
        if (::access(path.c_str(), W_OK) != 0) throw UsageError(cannotWrite(quoted(path), errno, language));
        return;
    }
    if (d.kind == Kind::Standard) {
        const int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
        if (flags == -1 || (flags & O_ACCMODE) == O_RDONLY) throw UsageError(cannotWrite(quoted(path), EBADF, language));
        return;
    }
    TemporaryFile probe(directoryOf(d.path));
    if (probe.fd < 0) throw UsageError(cannotWrite(quoted(path), probe.error, language));
}

void writeFileAtomically(const std::string& path, std::string_view content, render::Language language) {
    const Destination d = destinationOf(path, language);
    if (!d.problem.empty()) throw WriteError(d.problem);
    if (d.kind == Kind::Direct) {
        writeDirectly(path, content, language);
    } else if (d.kind == Kind::Standard) {
        writeToStandardOutput(path, content, language);
    } else {
        replaceFile(path, d, content, language);
    }
}

std::optional<WriteError> writePlotFile(const std::string& path, std::string_view content, render::Language language) {
    try {
        writeFileAtomically(path, content, language);
    } catch (const WriteError& failure) {
        return failure;
    }
    return std::nullopt;
}

}  // namespace pachisim::cli
