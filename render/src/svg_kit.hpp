// The pieces every SVG plot of the renderers is drawn with (defined in
// svg_kit.cpp): the picture's size, the frame that maps data to it, numbers
// written as coordinates, text and lines, the header with the titles, the
// axes with their ticks, the legend rows and the line of conditions.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pachisim/parameters.hpp"
#include "pachisim/render/messages.hpp"
#include "pachisim/render/svg.hpp"

namespace pachisim::render::detail {

inline constexpr double kWidth = 960;
inline constexpr double kHeight = 560;
inline constexpr double kLeft = 104, kRight = 32, kTop = 76, kBottom = 72;

// The data ranges and the plot area they map onto.
struct Frame {
    double xMin = 0, xMax = 1, yMin = 0, yMax = 1;
    double left = kLeft, right = kWidth - kRight, top = kTop, bottom = kHeight - kBottom;

    double px(double x) const { return left + (x - xMin) / (xMax - xMin) * (right - left); }
    double py(double y) const { return bottom - (y - yMin) / (yMax - yMin) * (bottom - top); }
};

// Picture coordinate with two decimals ("-0.00" shows as "0.00").
std::string coordinate(double v);

// `text` for XML (xmlText): &, <, > and " as entities, U+FFFD for what XML
// cannot hold.
std::string escaped(std::string_view text);

// The range [lo, hi] (with 0 in it when `withZero`), widened by a margin, never empty.
std::pair<double, double> paddedRange(double lo, double hi, bool withZero);

// "x,y x,y ..." of the data points in picture coordinates.
std::string points(const Frame& f, const std::vector<double>& xs, const std::vector<double>& ys);

std::string textElement(double x, double y, std::string_view text, std::string_view attributes);
std::string line(double x1, double y1, double x2, double y2, std::string_view attributes);

// The document's start: size, the language's fonts, title element, white
// background, title and subtitle.
std::string header(std::string_view title, std::string_view subtitle, Language language);

// Grid lines, tick labels, the frame and the two axis titles.
std::string axes(const Frame& f, const Ticks& xTicks, const Ticks& yTicks, std::string_view xTitle,
                 std::string_view yTitle);

// The dashed line at 0 across the frame, labelled at its right end.
std::string zeroLine(const Frame& f, Language language);

// A legend row: a swatch drawn by `swatch` at (x, y) and its text.
std::string legendRow(double x, double y, const std::string& swatch, std::string_view text);

// The conditions on one line for a plot's subtitle. Short (the balance
// graph): the catalogue's line, "3 yen/ball, 20 spins/1000 yen, ...", with
// readable numbers. Labelled (the fan chart): in Japanese the form's labels
// and units, "換金率 3 円 · 回転率 20 回／千円 · ...", in English the same
// catalogue line with the numbers in full.
enum class ConditionsWording { Short, Labelled };
std::string conditionsLine(const RunParameters& parameters, Language language, ConditionsWording wording);

}  // namespace pachisim::render::detail
