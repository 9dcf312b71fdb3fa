// The drawing kit of the SVG plots: numbers written as coordinates, text
// and lines, the header with the titles, the axes with their ticks, the
// legend rows and the line of conditions. Coordinates are written with two
// decimals, so the same data always gives the same text.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "pachisim/fields.hpp"
#include "pachisim/render/escape.hpp"
#include "pachisim/render/format.hpp"
#include "svg_kit.hpp"

namespace pachisim::render {
namespace detail {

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
    return "<text x=\"" + coordinate(x) + "\" y=\"" + coordinate(y) + "\" " + std::string(attributes) + ">" +
           escaped(text) + "</text>\n";
}

std::string line(double x1, double y1, double x2, double y2, std::string_view attributes) {
    return "<line x1=\"" + coordinate(x1) + "\" y1=\"" + coordinate(y1) + "\" x2=\"" + coordinate(x2) +
           "\" y2=\"" + coordinate(y2) + "\" " + std::string(attributes) + "/>\n";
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
