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
// catalogue line with the numbers in full. Page (the page's charts): the
// page's own labels and units in either language, "1R出玉 71 玉 · 稼働時間
// 2 時間／日 · ... · 閉店時の連チャン 最後まで消化".
enum class ConditionsWording { Short, Labelled, Page };
std::string conditionsLine(const RunParameters& parameters, Language language, ConditionsWording wording);


// ---- A picture drawn for a page box narrower than the command line's

// How the labels of an axis are written. Yen: an axis of amounts, whose
// labels are shortened when they reach 100,000 ("-12万" in Japanese,
// "-120k" or from a million "2M" in English); the command line's picture writes them in full.
enum class Labels { Numbers, Yen };

// The swatch of a legend row: a line, a box or an upright line, or none.
enum class Swatch { None, Line, Box, Upright };

// A picture `width` CSS px wide (narrowestPlot to plotWidth) whose texts are
// never smaller than 11 px: the title, the subtitle and the y axis's title
// wrapped above the frame, as many ticks as their labels leave room for,
// the x axis's title and the legend wrapped below it. What the command
// line's picture writes inside the frame (the labels of lines and marks)
// is a legend row here, so that nothing is drawn over the data.
class FittedPicture {
public:
    FittedPicture(int width, std::string_view title, std::string_view subtitle, std::string_view xTitle,
                  std::string_view yTitle);
    ~FittedPicture();

    // Adds a row to the legend: its swatch drawn with `attributes` (literal
    // text), and its text, wrapped to the width, in `colour`.
    void row(Swatch swatch, const char* attributes, std::string_view text, const char* colour = "#222222");

    // With every row added: places the frame `f` (its data ranges set) in
    // the picture and chooses the ticks of both axes, the frame's left edge
    // after the y labels.
    void place(Frame& f, bool wholeX, Labels xLabels, bool wholeY, Labels yLabels, Language language);

    // The document's start (size, fonts, title and a description of the
    // subtitle and the legend, the white background, the titles) and the
    // axes; then the legend rows, and the document's end.
    std::string start(Language language) const;
    std::string end() const;

private:
    struct Row {
        Swatch swatch;
        const char* attributes;
        const char* colour;
        std::string text;
        std::vector<std::string> lines;
    };
    double width_;
    double height_ = 0;
    std::vector<std::string> title_, subtitle_, yTitle_, xTitle_;
    std::string titleText_, subtitleText_;
    std::vector<Row> legend_;
    Frame frame_;
    Ticks xTicks_, yTicks_;
    std::vector<std::string> xTexts_, yTexts_;  // their labels
};

// The lines of `text` at `fontSize` that fit in `width` px (estimated),
// broken at spaces and between Japanese characters.
std::vector<std::string> wrapped(std::string_view text, double fontSize, double width);

// The estimated width in px of `text` at `fontSize`.
double textWidth(std::string_view text, double fontSize);

}  // namespace pachisim::render::detail
