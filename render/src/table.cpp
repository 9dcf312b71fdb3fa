// Right-aligned text tables.

#include "pachisim/render/table.hpp"

#include <algorithm>

#include "pachisim/render/format.hpp"

namespace pachisim::render {

namespace {

// The lines of a heading ("first\nhits"), the last one beside the rows.
std::vector<std::string> linesOf(const std::string& heading) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = heading.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(heading.substr(start, end - start));
    lines.push_back(heading.substr(start));
    return lines;
}

}  // namespace

std::string textTable(const std::vector<std::string>& headings, const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::vector<std::string>> headingLines;
    std::size_t depth = 1;
    for (const std::string& h : headings) {
        headingLines.push_back(linesOf(h));
        depth = std::max(depth, headingLines.back().size());
    }
    std::vector<std::size_t> widths;
    for (const auto& lines : headingLines) {
        std::size_t w = 0;
        for (const std::string& l : lines) w = std::max(w, displayWidth(l));
        widths.push_back(w);
    }
    for (const auto& row : rows)
        for (std::size_t k = 0; k < row.size() && k < widths.size(); ++k)
            widths[k] = std::max(widths[k], displayWidth(row[k]));
    std::string text;
    const auto line = [&](const std::vector<std::string>& cells) {
        for (std::size_t k = 0; k < cells.size() && k < widths.size(); ++k) text += "  " + padLeft(cells[k], widths[k]);
        // A heading line whose last cells are empty ends without their spaces.
        while (!text.empty() && text.back() == ' ') text.pop_back();
        text += '\n';
    };
    // A heading of fewer lines than the others sits on the last ones.
    for (std::size_t k = 0; k < depth; ++k) {
        std::vector<std::string> cells;
        for (const auto& lines : headingLines) {
            const std::size_t skip = depth - lines.size();
            cells.push_back(k < skip ? std::string() : lines[k - skip]);
        }
        line(cells);
    }
    for (const auto& row : rows) line(row);
    return text;
}

}  // namespace pachisim::render
