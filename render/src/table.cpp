// Right-aligned text tables.

#include "pachisim/render/table.hpp"

#include <algorithm>

#include "pachisim/render/format.hpp"

namespace pachisim::render {

std::string textTable(const std::vector<std::string>& headings, const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::size_t> widths;
    for (const std::string& h : headings) widths.push_back(displayWidth(h));
    for (const auto& row : rows)
        for (std::size_t k = 0; k < row.size() && k < widths.size(); ++k)
            widths[k] = std::max(widths[k], displayWidth(row[k]));
    std::string text;
    const auto line = [&](const std::vector<std::string>& cells) {
        for (std::size_t k = 0; k < cells.size() && k < widths.size(); ++k) text += "  " + padLeft(cells[k], widths[k]);
        text += '\n';
    };
    line(headings);
    for (const auto& row : rows) line(row);
    return text;
}

}  // namespace pachisim::render
