// The one text-table writer: a heading row and rows of cells, each column
// right-aligned to its widest cell, two spaces before every cell. A heading
// may have several lines ("first\nhits"); the shorter ones sit at the bottom.
#pragma once

#include <string>
#include <vector>

namespace pachisim::render {

std::string textTable(const std::vector<std::string>& headings, const std::vector<std::vector<std::string>>& rows);

}  // namespace pachisim::render
