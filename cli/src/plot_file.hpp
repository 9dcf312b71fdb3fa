// Plot files beside standard output: checked before any work starts and
// written so that a plot file is the old one or the whole new one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pachisim/render/messages.hpp"
#include "write_errors.hpp"

namespace pachisim::cli {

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
