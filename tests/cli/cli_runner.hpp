// Runs the command line in-process for tests, and a scratch directory.
#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli.hpp"
#include "support/files.hpp"

namespace pachisim::cli::testing {

struct Outcome {
    int code;
    std::string out;
    std::string err;
};

// Runs the command line with English texts unless --lang says otherwise,
// whatever the locale of the machine.
inline Outcome runArgs(const std::vector<std::string>& args, bool errIsTerminal = false,
                       std::optional<render::Language> language = render::Language::English) {
    std::ostringstream out, err;
    const int code = runCli(args, out, err, errIsTerminal, language);
    return {code, out.str(), err.str()};
}

// `args` followed by `more`.
inline std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// `args` print the same bytes in every format with 1, 3, 4 threads and all cores.
inline void expectSameOutputForAnyThreadCount(const std::vector<std::string>& args) {
    for (const char* format : {"--format=text", "--format=json", "--format=csv"}) {
        SCOPED_TRACE(format);
        const Outcome one = runArgs(with(args, {format, "--threads=1"}));
        ASSERT_EQ(one.code, 0) << one.err;
        for (const char* threads : {"--threads=4", "--threads=3"}) {
            EXPECT_EQ(runArgs(with(args, {format, threads})).out, one.out) << threads;
        }
        EXPECT_EQ(runArgs(with(args, {format})).out, one.out);  // all cores
    }
}

// The same bytes in every format for each of the given thread counts.
inline void expectSameOutputForThreads(const std::vector<std::string>& args, const std::vector<std::string>& threads) {
    for (const char* format : {"--format=text", "--format=json", "--format=csv"}) {
        SCOPED_TRACE(format);
        const Outcome first = runArgs(with(args, {format, "--threads=" + threads.front()}));
        ASSERT_EQ(first.code, 0) << first.err;
        for (const std::string& t : threads) EXPECT_EQ(runArgs(with(args, {format, "--threads=" + t})).out, first.out) << t;
    }
}

// The JSON a successful call prints.
inline nlohmann::json jsonOf(const std::vector<std::string>& args) {
    const Outcome o = runArgs(args);
    EXPECT_EQ(o.code, 0) << o.err;
    return nlohmann::json::parse(o.out);
}

// The cells of a CSV a successful call prints (no quoted cells), one row a line.
inline std::vector<std::vector<std::string>> csvOf(const std::vector<std::string>& args) {
    const Outcome o = runArgs(args);
    EXPECT_EQ(o.code, 0) << o.err;
    std::vector<std::vector<std::string>> table;
    std::size_t start = 0;
    for (std::size_t end; (end = o.out.find('\n', start)) != std::string::npos; start = end + 1) {
        std::vector<std::string>& row = table.emplace_back();
        const std::string line = o.out.substr(start, end - start);
        for (std::size_t a = 0, b;; a = b + 1) {
            b = line.find(',', a);
            row.push_back(line.substr(a, b == std::string::npos ? b : b - a));
            if (b == std::string::npos) break;
        }
    }
    return table;
}

// The whitespace-separated cells of each line of the text block that
// follows the line holding `heading`, up to the first blank line (the
// block's column headings included).
inline std::vector<std::vector<std::string>> textBlockAfter(const std::string& text, const std::string& heading) {
    std::vector<std::vector<std::string>> lines;
    const std::size_t at = text.find(heading);
    if (at == std::string::npos) return lines;
    std::istringstream in(text.substr(text.find('\n', at) + 1));
    for (std::string line; std::getline(in, line) && !line.empty();) {
        std::istringstream cells(line);
        std::vector<std::string>& row = lines.emplace_back();
        for (std::string cell; cells >> cell;) row.push_back(cell);
    }
    return lines;
}

// A text table of percentiles' 95 % intervals (after `heading`): per first
// cell its row of lows ("16 low -8,454 ...") and the row of highs below it
// ("high 1,711 ..."), each without its labels; a withheld percentile is "-"
// among the lows and has no cell among the highs.
struct IntervalRows {
    std::string label;
    std::vector<std::string> lows, highs;
};
inline std::vector<IntervalRows> intervalTable(const std::string& text, const std::string& heading) {
    std::vector<IntervalRows> table;
    for (const std::vector<std::string>& cells : textBlockAfter(text, heading)) {
        if (cells.size() >= 2 && cells[1] == "low")
            table.push_back({cells[0], {cells.begin() + 2, cells.end()}, {}});
        else if (!table.empty() && !cells.empty() && cells[0] == "high")
            table.back().highs.assign(cells.begin() + 1, cells.end());
    }
    return table;
}

// A fresh empty directory under the system's temporary directory, removed with its contents.
struct ScratchDirectory {
    std::filesystem::path path;
    ScratchDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "pachisim-test-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~ScratchDirectory() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    // The names of the files in the directory, sorted.
    std::vector<std::string> names() const {
        std::vector<std::string> n;
        for (const auto& entry : std::filesystem::directory_iterator(path)) n.push_back(entry.path().filename().string());
        std::sort(n.begin(), n.end());
        return n;
    }
};

// `args` (a command and its options) are refused as a usage error: exit
// code 2, nothing on standard output, and on stderr `reason` and the hint to
// the command's help.
inline void expectUsageError(const std::vector<std::string>& args, const std::string& reason) {
    SCOPED_TRACE(reason);
    const Outcome o = runArgs(args);
    EXPECT_EQ(o.code, 2);
    EXPECT_EQ(o.out, "");
    EXPECT_NE(o.err.find(reason), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("pachisim " + args.front() + " --help"), std::string::npos) << o.err;
}

// `args` with --plot=FILE write FILE alone in its directory, an SVG
// document with each of `pieces` in it.
inline void expectPlotWritten(const std::vector<std::string>& args, const std::vector<std::string>& pieces) {
    ScratchDirectory dir;
    const std::filesystem::path plot = dir.path / "plot.svg";
    const Outcome o = runArgs(with(args, {"--plot=" + plot.string()}));
    ASSERT_EQ(o.code, 0) << o.err;
    const std::string svg = testsupport::contentsOf(plot);
    for (const std::string& piece : with({"<svg", "</svg>"}, pieces))
        EXPECT_NE(svg.find(piece), std::string::npos) << piece;
    EXPECT_EQ(dir.names(), std::vector<std::string>{"plot.svg"});
}

// `args` show a progress bar that counts `count` ("/30 runs") and is erased
// at the end when stderr is a terminal, nothing on stderr otherwise, and the
// same output either way.
inline void expectProgressOnlyOnATerminal(const std::vector<std::string>& args, const std::string& count) {
    const Outcome quiet = runArgs(args, false);
    ASSERT_EQ(quiet.code, 0) << quiet.err;
    EXPECT_EQ(quiet.err, "");
    const Outcome shown = runArgs(args, true);
    EXPECT_EQ(shown.out, quiet.out);
    EXPECT_NE(shown.err.find(count), std::string::npos) << shown.err;
    ASSERT_GE(shown.err.size(), 4u);
    EXPECT_EQ(shown.err.substr(shown.err.size() - 4), "\r\033[K");
}

}  // namespace pachisim::cli::testing
