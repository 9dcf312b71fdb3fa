// The help wrapped to the terminal: the wrapping rule on small texts, and
// every help of every command within the width in both languages.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "cli.hpp"
#include "pachisim/render/format.hpp"
#include "wrap.hpp"

namespace pachisim::cli {
namespace {

TEST(WrapText, BreaksWhereAReaderExpects) {
    struct Case { const char* text; std::size_t width; const char* wrapped; };
    const Case cases[] = {
        {"short line\nanother", 20, "short line\nanother"},  // lines that fit stay as they are
        {"one two three four five", 10, "one two\nthree four\nfive"},
        // A labelled line goes on under its text.
        {"  --seed N    seed of the random source", 28, "  --seed N    seed of the\n              random source"},
        // An indented line without a label (an example) goes on further in.
        {"  pachisim run --seed=1 --days=2 --format=json", 30, "  pachisim run --seed=1\n      --days=2 --format=json"},
        // A label too long to hang from: squeezed to two spaces when that fits ...
        {"  pachisim days --format=csv > d.csv        rows", 42, "  pachisim days --format=csv > d.csv  rows"},
        // ... else alone, its text on the next line.
        {"  pachisim days --format=csv > d.csv  the rows for a sheet", 40,
         "  pachisim days --format=csv > d.csv\n      the rows for a sheet"},
        // A word longer than the width stays whole.
        {"a verylongwordindeed b", 8, "a\nverylongwordindeed\nb"},
        // Japanese breaks between characters, never before 、 or ）, nor inside 1000日.
        {"あいうえお、かきくけこ", 10, "あいうえ\nお、かきく\nけこ"},
        {"日数（1000日）です", 8, "日数\n（1000日）\nです"},
        {"値：exchange-rate、spin-rate", 20, "値：exchange-rate、\nspin-rate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(wrapText(c.text, c.width), c.wrapped);
    }
}

// Each line's width in terminal columns.
std::vector<std::size_t> lineWidths(const std::string& text) {
    std::vector<std::size_t> widths;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) widths.push_back(render::displayWidth(line));
    return widths;
}

TEST(Help, EveryLineFitsTheWidth) {
    for (const std::size_t width : {80u, 100u, 60u}) {
        for (const char* lang : {"--lang=en", "--lang=ja"}) {
            for (const char* command : {"", "run", "days", "sweep", "risk", "compare", "measured", "table", "machines", "completion", "help"}) {
                std::vector<std::string> args{lang, "--help"};
                if (*command != '\0') args.insert(args.begin(), command);
                SCOPED_TRACE(std::string(command) + " " + lang + " " + std::to_string(width));
                std::ostringstream out, err;
                Surroundings surroundings;
                surroundings.helpWidth = width;
                ASSERT_EQ(runCli(args, out, err, false, std::nullopt, surroundings), 0);
                const std::vector<std::size_t> widths = lineWidths(out.str());
                ASSERT_GT(widths.size(), 5u);
                for (std::size_t k = 0; k < widths.size(); ++k) EXPECT_LE(widths[k], width) << "line " << k + 1;
            }
        }
    }
}

// Off a terminal the help is 80 columns wide, or COLUMNS (as the man page
// asks for 72).
TEST(Help, WidthOffATerminalIsColumnsOr80) {
    if (::isatty(STDOUT_FILENO) == 1) GTEST_SKIP() << "standard output is a terminal";
    const char* saved = std::getenv("COLUMNS");
    const std::string before = saved != nullptr ? saved : "";
    ::unsetenv("COLUMNS");
    EXPECT_EQ(helpWidth(), 80u);
    ::setenv("COLUMNS", "72", 1);
    EXPECT_EQ(helpWidth(), 72u);
    ::setenv("COLUMNS", "junk", 1);
    EXPECT_EQ(helpWidth(), 80u);
    if (saved != nullptr) ::setenv("COLUMNS", before.c_str(), 1);
    else ::unsetenv("COLUMNS");
}

}  // namespace
}  // namespace pachisim::cli
