// The drawing kit of the SVG plots: numbers written as coordinates, text
// and lines, the header with the titles, the axes with their ticks, the
// legend rows and the line of conditions. Coordinates are written with two
// decimals, so the same data always gives the same text.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "pachisim/fields.hpp"
#include "pachisim/render/escape.hpp"
#include "pachisim/render/format.hpp"
#include "pachisim/render/svg.hpp"
#include "svg_kit.hpp"

namespace pachisim::render {
namespace detail {
namespace {

// `pieces` added to `text` one after another.
void append(std::string& text, std::initializer_list<std::string_view> pieces) {
    for (std::string_view piece : pieces) text += piece;
}

}  // namespace

// Picture coordinate with two decimals ("-0.00" shows as "0.00").
std::string coordinate(double v) { return formatFixed(v, 2); }

std::string escaped(std::string_view text) { return xmlText(text); }

// The range [lo, hi] with 0 in it, widened by a margin, never empty. A
// range narrower than a billionth of its values (two values a rounding
// apart) is widened as a single value is: its ticks could not be told apart.
std::pair<double, double> paddedRange(double lo, double hi, bool withZero) {
    if (withZero) {
        lo = std::min(lo, 0.0);
        hi = std::max(hi, 0.0);
    }
    if (!(hi - lo > std::max(std::abs(lo), std::abs(hi)) * 1e-9)) {
        const double half = lo == 0 ? 1 : std::abs(lo) * 0.1;
        return {lo - half, hi + half};
    }
    const double margin = (hi - lo) * 0.06;
    return {lo - margin, hi + margin};
}

std::string points(const Frame& f, const std::vector<double>& xs, const std::vector<double>& ys) {
    std::string text;
    for (std::size_t i = 0; i < xs.size(); ++i)
        text += (i ? " " : "") + coordinate(f.px(xs[i])) + "," + coordinate(f.py(ys[i]));
    return text;
}

std::string textElement(double x, double y, std::string_view text, std::string_view attributes) {
    std::string svg;
    append(svg, {"<text x=\"", coordinate(x), "\" y=\"", coordinate(y), "\" ", attributes, ">", escaped(text), "</text>\n"});
    return svg;
}

std::string line(double x1, double y1, double x2, double y2, std::string_view attributes) {
    std::string svg;
    append(svg, {"<line x1=\"", coordinate(x1), "\" y1=\"", coordinate(y1), "\" x2=\"", coordinate(x2), "\" y2=\"",
                 coordinate(y2), "\" ", attributes, "/>\n"});
    return svg;
}

// The picture's frame, fonts (the language's, from the catalogue), title and subtitle.
std::string header(std::string_view title, std::string_view subtitle, Language language) {
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    const std::string width = std::to_string(static_cast<int>(kWidth));
    const std::string height = std::to_string(static_cast<int>(kHeight));
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width + "\" height=\"" + height +
           "\" viewBox=\"0 0 " + width + " " + height + "\" font-family=\"" + escaped(message(language, "plot.font")) + "\">\n";
    svg += "<title>" + escaped(title) + "</title>\n";
    svg += "<rect x=\"0\" y=\"0\" width=\"" + coordinate(kWidth) + "\" height=\"" + coordinate(kHeight) +
           "\" fill=\"#ffffff\"/>\n";
    svg += textElement(kLeft, 30, title, "font-size=\"18\" font-weight=\"bold\" fill=\"#222222\"");
    svg += textElement(kLeft, 52, subtitle, "font-size=\"13\" fill=\"#555555\"");
    return svg;
}

// Grid lines, tick labels, the frame and the two axis titles.
std::string axes(const Frame& f, const Ticks& xTicks, const Ticks& yTicks, std::string_view xTitle,
                 std::string_view yTitle) {
    std::string svg;
    for (double y : yTicks.values) {
        svg += line(f.left, f.py(y), f.right, f.py(y), "stroke=\"#e4e4e4\" stroke-width=\"1\"");
        svg += textElement(f.left - 8, f.py(y) + 4, groupedNumber(y, yTicks.decimals),
                           "font-size=\"12\" text-anchor=\"end\" fill=\"#333333\"");
    }
    for (double x : xTicks.values) {
        svg += line(f.px(x), f.top, f.px(x), f.bottom, "stroke=\"#eeeeee\" stroke-width=\"1\"");
        svg += line(f.px(x), f.bottom, f.px(x), f.bottom + 5, "stroke=\"#333333\" stroke-width=\"1\"");
        svg += textElement(f.px(x), f.bottom + 20, groupedNumber(x, xTicks.decimals),
                           "font-size=\"12\" text-anchor=\"middle\" fill=\"#333333\"");
    }
    svg += "<rect x=\"" + coordinate(f.left) + "\" y=\"" + coordinate(f.top) + "\" width=\"" +
           coordinate(f.right - f.left) + "\" height=\"" + coordinate(f.bottom - f.top) +
           "\" fill=\"none\" stroke=\"#333333\" stroke-width=\"1\"/>\n";
    svg += textElement((f.left + f.right) / 2, kHeight - 22, xTitle,
                       "font-size=\"14\" text-anchor=\"middle\" fill=\"#222222\"");
    const double yMid = (f.top + f.bottom) / 2;
    svg += "<text x=\"22\" y=\"" + coordinate(yMid) + "\" font-size=\"14\" text-anchor=\"middle\" fill=\"#222222\" "
           "transform=\"rotate(-90 22 " + coordinate(yMid) + ")\">" + escaped(yTitle) + "</text>\n";
    return svg;
}

// The dashed line at 0 and its label.
std::string zeroLine(const Frame& f, Language language) {
    return line(f.left, f.py(0), f.right, f.py(0), "stroke=\"#000000\" stroke-width=\"1.2\" stroke-dasharray=\"6 4\"") +
           textElement(f.right - 4, f.py(0) - 5, message(language, "plot.zero"),
                       "font-size=\"11\" text-anchor=\"end\" fill=\"#000000\"");
}

// A legend row: a swatch drawn by `swatch` at (x, y) and its text.
std::string legendRow(double x, double y, const std::string& swatch, std::string_view text) {
    return swatch + textElement(x + 30, y + 4, text, "font-size=\"12\" fill=\"#222222\"");
}

// The conditions on one line for a plot's subtitle.
std::string conditionsLine(const RunParameters& p, Language language, ConditionsWording wording) {
    if (wording == ConditionsWording::Page) {
        std::string line;
        for (std::size_t i = 0; i < conditionCount; ++i) {
            if (i == indexOf(Condition::DayCount)) continue;
            const std::string field = "page.fields." + std::string(conditionFields[i].key);
            const std::string value =
                i == indexOf(Condition::CarryOver)
                    ? std::string(message(language, field + (p.carryOver != 0 ? ".playedOut" : ".stopped")))
                    : readableNumber(decimalValue(p, i)) + " " + std::string(message(language, field + ".unit"));
            line += (line.empty() ? "" : " · ") + std::string(message(language, field + ".label")) + " " + value;
        }
        return line;
    }
    if (wording == ConditionsWording::Short || language == Language::English) {
        const auto number = wording == ConditionsWording::Short ? readableNumber : formatNumber;
        return message(language, "plot.conditions",
                       {number(p.exchangeRate), number(p.spinRate), number(p.ballsPerRound),
                        number(p.supportBallDelta), number(p.playHours), number(p.savedBalls),
                        std::to_string(p.carryOver)});
    }
    std::string line;
    for (std::size_t i = 0; i < conditionCount; ++i) {
        if (i == indexOf(Condition::DayCount)) continue;
        const std::string value = i < decimalConditionCount ? formatNumber(decimalValue(p, i)) : std::to_string(p.carryOver);
        const std::string unit = i == indexOf(Condition::CarryOver) ? "" : " " + std::string(conditionFields[i].unit);
        line += (line.empty() ? "" : " · ") + std::string(conditionFields[i].label) + " " + value + unit;
    }
    return line;
}


// ---- Fitted pictures

namespace {

constexpr double kPad = 10;               // around the picture
constexpr double kTitleSize = 15, kTitleLine = 19;
constexpr double kTextSize = 12, kTextLine = 16;  // every other text
constexpr double kPlotRatio = 0.6;        // the frame's height to the picture's width
constexpr double kLowestFrame = 150, kHighestFrame = 320;

bool isWideAt(std::string_view text, std::size_t at, std::size_t length) {
    return displayWidth(text.substr(at, length)) > 1;
}

// Japanese characters a line may not start with, and ones it may not end with.
bool closing(std::string_view c) { return std::string_view("、。）」，；：・～％ー』").find(c) != std::string_view::npos; }
bool opening(std::string_view c) { return std::string_view("（「『").find(c) != std::string_view::npos; }

std::size_t sequenceLength(std::string_view text, std::size_t at) {
    char32_t c = 0;
    const std::size_t n = utf8SequenceAt(text, at, c);
    return n == 0 ? 1 : n;
}

// Tick labels: grouped with the ticks' decimals; amounts from 100,000 up
// shortened to ten-thousands (万) in Japanese and thousands (k) or, from a
// million up, millions (M) in English; 0 as "0".
std::vector<std::string> tickTexts(const Ticks& ticks, Labels labels, Language language) {
    double largest = 0;
    for (double v : ticks.values) largest = std::max(largest, std::abs(v));
    std::vector<std::string> texts;
    for (double v : ticks.values) {
        if (labels == Labels::Yen && largest >= 100000 && v != 0) {
            const bool millions = language == Language::English && largest >= 1000000;
            texts.push_back(language == Language::Japanese ? formatNumber(v / 10000) + "万"
                            : millions                     ? formatNumber(v / 1000000) + "M"
                                                           : formatNumber(v / 1000) + "k");
        } else
            texts.push_back(groupedNumber(v, ticks.decimals));
    }
    return texts;
}

// Writes `lines` one below another from the baseline `y`, which ends below the last.
void writeLines(std::string& svg, double x, double& y, double step, const std::vector<std::string>& lines,
                std::string_view attributes) {
    for (const std::string& l : lines) {
        svg += textElement(x, y, l, attributes);
        y += step;
    }
}

}  // namespace

double textWidth(std::string_view text, double fontSize) {
    double em = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = sequenceLength(text, i);
        em += isWideAt(text, i, n) ? 1.0 : 0.64;
        i += n;
    }
    return em * fontSize;
}

std::vector<std::string> wrapped(std::string_view text, double fontSize, double width) {
    std::vector<std::string> lines;
    std::size_t start = 0;        // of the line being filled
    std::size_t cut = 0, resume = 0;  // where it may end last, and where the next one then starts
    // Japanese characters since the last digit (a number's counter: 日, 日目,
    // 回中), or more than 2 when no number comes just before.
    int afterNumber = 3;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = sequenceLength(text, i), next = i + n;
        if (text[i] >= '0' && text[i] <= '9') afterNumber = 0;
        else if (isWideAt(text, i, n)) afterNumber = afterNumber < 3 ? afterNumber + 1 : 3;
        else if (text[i] != ',' && text[i] != '.') afterNumber = 3;
        if (text[i] == ' ') cut = i, resume = next;  // a space ends a line and is dropped
        if (cut > start && textWidth(text.substr(start, next - start), fontSize) > width) {
            lines.emplace_back(text.substr(start, cut - start));
            start = resume;
        }
        // A line may end between two characters when one is Japanese, but
        // not before a closing mark nor after an opening one, nor inside a
        // number with its counter ("317日目", "200回中").
        if (next < text.size() && text[next] != ' ') {
            const std::size_t m = sequenceLength(text, next);
            if ((isWideAt(text, i, n) || isWideAt(text, next, m)) && !closing(text.substr(next, m)) &&
                !opening(text.substr(i, n)) && afterNumber >= 2)
                cut = next, resume = next;
        }
        i = next;
    }
    lines.emplace_back(text.substr(std::min(start, text.size())));
    return lines;
}

FittedPicture::FittedPicture(int width, std::string_view title, std::string_view subtitle, std::string_view xTitle,
                             std::string_view yTitle)
    : width_(plotWidthFor(width)), titleText_(title), subtitleText_(subtitle) {
    const double inner = width_ - 2 * kPad;
    title_ = wrapped(title, kTitleSize, inner);
    subtitle_ = wrapped(subtitle, kTextSize, inner);
    yTitle_ = wrapped(yTitle, kTextSize, inner);
    xTitle_ = wrapped(xTitle, kTextSize, inner);
}

FittedPicture::~FittedPicture() = default;

void FittedPicture::row(Swatch swatch, const char* attributes, std::string_view text, const char* colour) {
    legend_.push_back({swatch, attributes, colour, std::string(text), wrapped(text, kTextSize, width_ - 2 * kPad - 30)});
}

void FittedPicture::place(Frame& f, bool wholeX, Labels xLabels, bool wholeY, Labels yLabels, Language language) {
    // Baselines from the top: the title's lines, the subtitle's, the y
    // axis's title; the frame; its tick labels, the x axis's title and the legend.
    double y = kPad + kTitleSize;
    y += kTitleLine * static_cast<double>(title_.size() - 1);
    y += 6 + kTextLine * static_cast<double>(subtitle_.size());
    y += 6 + kTextLine * static_cast<double>(yTitle_.size());
    frame_.top = y + 10;
    frame_.bottom = frame_.top + std::clamp(std::round(width_ * kPlotRatio), kLowestFrame, kHighestFrame);
    frame_.right = width_ - kPad - 14;  // half of a last tick label
    // As end() writes them: the x axis's title under the tick labels, then the legend.
    y = frame_.bottom + 36 + kTextLine * static_cast<double>(xTitle_.size());
    for (const Row& row : legend_) y += 4 + kTextLine * static_cast<double>(row.lines.size());
    height_ = std::ceil(y - kTextLine + 4 + kPad);

    f.top = frame_.top;
    f.bottom = frame_.bottom;
    f.right = frame_.right;
    const auto widest = [](const std::vector<std::string>& texts) {
        double w = 0;
        for (const std::string& t : texts) w = std::max(w, textWidth(t, kTextSize));
        return w;
    };
    // As many y ticks as rows of about 36 px, and the frame's left after their labels.
    yTicks_ = niceTicks(f.yMin, f.yMax, std::max(2, static_cast<int>((f.bottom - f.top) / 36)), wholeY);
    yTexts_ = tickTexts(yTicks_, yLabels, language);
    f.left = kPad + widest(yTexts_) + 6;
    // As many x ticks as leave a gap between their labels.
    for (int target = std::max(2, static_cast<int>((f.right - f.left) / 60));; --target) {
        xTicks_ = niceTicks(f.xMin, f.xMax, target, wholeX);
        xTexts_ = tickTexts(xTicks_, xLabels, language);
        const double gap = xTicks_.values.size() >= 2 ? f.px(xTicks_.values[1]) - f.px(xTicks_.values[0]) : f.right - f.left;
        if (gap >= widest(xTexts_) + 16 || target <= 1) break;
    }
    frame_ = f;
}

std::string FittedPicture::start(Language language) const {
    const Frame& f = frame_;
    std::string svg;
    const std::string width = coordinate(width_), height = coordinate(height_);
    std::string description = subtitleText_;
    for (const Row& row : legend_) description += "; " + row.text;
    append(svg, {"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"", width,
                 "\" height=\"", height, "\" viewBox=\"0 0 ", width, " ", height, "\" font-family=\"",
                 escaped(message(language, "plot.font")), "\">\n<title>", escaped(titleText_), "</title>\n<desc>",
                 escaped(description), "</desc>\n<rect x=\"0\" y=\"0\" width=\"", width, "\" height=\"", height,
                 "\" fill=\"#ffffff\"/>\n"});
    double y = kPad + kTitleSize;
    writeLines(svg, kPad, y, kTitleLine, title_, "font-size=\"15\" font-weight=\"bold\" fill=\"#222222\"");
    y += 6 - kTitleLine + kTextLine;
    writeLines(svg, kPad, y, kTextLine, subtitle_, "font-size=\"12\" fill=\"#555555\"");
    writeLines(svg, kPad, y += 6, kTextLine, yTitle_, "font-size=\"12\" fill=\"#222222\"");
    // Grid, tick labels and the frame.
    for (std::size_t i = 0; i < yTicks_.values.size(); ++i) {
        const double v = f.py(yTicks_.values[i]);
        svg += line(f.left, v, f.right, v, "stroke=\"#e4e4e4\" stroke-width=\"1\"");
        svg += textElement(f.left - 6, v + 4, yTexts_[i], "font-size=\"12\" text-anchor=\"end\" fill=\"#333333\"");
    }
    for (std::size_t i = 0; i < xTicks_.values.size(); ++i) {
        const double v = f.px(xTicks_.values[i]);
        svg += line(v, f.top, v, f.bottom, "stroke=\"#eeeeee\" stroke-width=\"1\"");
        svg += line(v, f.bottom, v, f.bottom + 4, "stroke=\"#333333\" stroke-width=\"1\"");
        svg += textElement(v, f.bottom + 17, xTexts_[i], "font-size=\"12\" text-anchor=\"middle\" fill=\"#333333\"");
    }
    append(svg, {"<rect x=\"", coordinate(f.left), "\" y=\"", coordinate(f.top), "\" width=\"", coordinate(f.right - f.left),
                 "\" height=\"", coordinate(f.bottom - f.top), "\" fill=\"none\" stroke=\"#333333\" stroke-width=\"1\"/>\n"});
    return svg;
}

std::string FittedPicture::end() const {
    const Frame& f = frame_;
    std::string svg;
    double y = f.bottom + 36;
    writeLines(svg, kPad, y, kTextLine, xTitle_, "font-size=\"12\" fill=\"#222222\"");
    for (const Row& row : legend_) {
        y += 4;
        const double mid = y - 4;
        if (row.swatch == Swatch::Line) svg += line(kPad, mid, kPad + 22, mid, row.attributes);
        if (row.swatch == Swatch::Upright) svg += line(kPad + 11, mid - 7, kPad + 11, mid + 7, row.attributes);
        if (row.swatch == Swatch::Box)
            append(svg, {"<rect x=\"", coordinate(kPad), "\" y=\"", coordinate(mid - 6), "\" width=\"22\" height=\"12\" ",
                         row.attributes, "/>\n"});
        // A row without a swatch lines up with the others' texts.
        writeLines(svg, kPad + 30, y, kTextLine, row.lines, std::string("font-size=\"12\" fill=\"") + row.colour + "\"");
    }
    svg += "</svg>\n";
    return svg;
}

}  // namespace detail

using namespace detail;

Ticks niceTicks(double lo, double hi, int target, bool wholeNumbers) {
    const double raw = (hi - lo) / target;
    int exponent = static_cast<int>(std::floor(std::log10(raw)));
    const double normal = raw / std::pow(10.0, exponent);
    std::int64_t multiple = normal < 1.5 ? 1 : normal < 3 ? 2 : normal < 7 ? 5 : 10;
    if (multiple == 10) {
        multiple = 1;
        ++exponent;
    }
    if (wholeNumbers && exponent < 0) {
        multiple = 1;
        exponent = 0;
    }
    // The step is multiple * 10^exponent; tick k is k * multiple * 10^exponent,
    // a whole number times a power of ten, divided (or multiplied) once so
    // that it rounds only once.
    const double power = std::pow(10.0, std::abs(exponent));  // exact up to 10^22
    const auto tick = [&](std::int64_t k) {
        const double units = static_cast<double>(k * multiple);
        return exponent < 0 ? units / power : units * power;
    };
    const double step = exponent < 0 ? static_cast<double>(multiple) / power : static_cast<double>(multiple) * power;
    Ticks ticks;
    ticks.decimals = std::max(0, -exponent);
    for (auto k = static_cast<std::int64_t>(std::ceil(lo / step)); tick(k) <= hi; ++k) {
        if (tick(k) >= lo) ticks.values.push_back(tick(k));
    }
    return ticks;
}

}  // namespace pachisim::render
