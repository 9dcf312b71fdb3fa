// Files the commands write besides stdout (plots): checked before any work
// starts, then written to a temporary file beside the target and renamed
// over it, so the target is either the old file or the whole new one.
#pragma once

#include <string>
#include <string_view>

namespace pachisim::cli {

// Throws UsageError unless a new file can be created beside `path` and
// `path` itself is not a directory. Leaves nothing behind.
void checkWritable(const std::string& path);

// Writes `content` to `path` whole; throws UsageError with the reason, in
// which case `path` is unchanged and no temporary file remains.
void writeFileAtomically(const std::string& path, std::string_view content);

}  // namespace pachisim::cli
