// Plot files: checked before any work, written whole through a temporary
// file, and failures reported as usage errors that leave nothing behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_runner.hpp"
#include "options.hpp"
#include "output_file.hpp"
#include "support/files.hpp"

namespace pachisim::cli {
namespace {

using testing::ScratchDirectory;
using testsupport::contentsOf;

TEST(OutputFile, WrittenWholeWithNothingLeftBeside) {
    ScratchDirectory dir;
    const std::string path = (dir.path / "plot.svg").string();
    checkWritable(path);
    EXPECT_TRUE(dir.names().empty());  // the check leaves nothing
    writeFileAtomically(path, "first");
    writeFileAtomically(path, "second, longer");
    EXPECT_EQ(contentsOf(path), "second, longer");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"plot.svg"});
}

// Refused up front as usage errors; at the time of writing, write errors.
TEST(OutputFile, FailuresAreUsageOrWriteErrorsAndLeaveNothing) {
    ScratchDirectory dir;
    const std::string missing = (dir.path / "no" / "plot.svg").string();
    EXPECT_THROW(checkWritable(missing), UsageError);
    EXPECT_THROW(writeFileAtomically(missing, "x"), WriteError);
    EXPECT_THROW(checkWritable(dir.path.string()), UsageError);  // a directory
    EXPECT_THROW(writeFileAtomically(dir.path.string(), "x"), WriteError);
    EXPECT_THROW(checkWritable(""), UsageError);
    EXPECT_TRUE(dir.names().empty());
}

}  // namespace
}  // namespace pachisim::cli
