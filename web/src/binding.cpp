// The page's requests to the engine, answered as JSON text.

#include "binding.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "pachisim/fields.hpp"
#include "pachisim/simulation.hpp"

namespace pachisim::web {
namespace {

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A JSON string literal of UTF-8 text.
void appendString(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
            out += escape;
        } else {
            out += c;
        }
    }
    out += '"';
}

// A double as JSON: 17 significant digits, which read back as the same
// double; both C libraries in use print them correctly rounded, so the
// texts are equal wherever the values are. Infinities become strings.
void appendDouble(std::string& out, double value) {
    if (std::isnan(value)) return out.append("\"NaN\""), void();
    if (std::isinf(value)) return out.append(value > 0 ? "\"Infinity\"" : "\"-Infinity\""), void();
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    out += text;
}

void appendKey(std::string& out, std::string_view key) {
    appendString(out, key);
    out += ':';
}

// FNV-1a over 64-bit words.
struct Digest {
    std::uint64_t state = 0xcbf29ce484222325u;
    void add(std::uint64_t word) {
        for (int i = 0; i < 8; ++i) {
            state ^= (word >> (8 * i)) & 0xffu;
            state *= 0x100000001b3u;
        }
    }
    void add(double value) {
        std::uint64_t word;
        std::memcpy(&word, &value, sizeof word);
        add(word);
    }
};

}  // namespace

std::string_view parameterKey(int field) { return conditionFields[static_cast<std::size_t>(field)].key; }

bool parseSeedText(std::string_view text, std::uint32_t& seed) {
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    if (text.empty() || text.size() > 10) return false;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (value > 0xffffffffu) return false;
    seed = static_cast<std::uint32_t>(value);
    return true;
}

std::string runJson(const ParameterTexts& texts, std::string_view seedText, const Progress& progress) {
    std::string out = "{";
    const RunParameters parameters = parseRunParameters(texts);
    if (const auto rule = firstFailingRule(parameters)) {
        out += "\"error\":{";
        appendKey(out, "field");
        appendString(out, parameterKey(*rule));
        out += ",\"rule\":" + std::to_string(*rule) + ',';
        appendKey(out, "message");
        appendString(out, ruleMessage(*rule));
        return out + "}}";
    }
    std::uint32_t seed = 0;
    if (!parseSeedText(seedText, seed)) return out + "\"error\":{\"field\":\"seed\"}}";

    RandomSource source;
    source.seed(seed);
    Digest digest;
    const RunTally tally = simulateRun(parameters, source, [&](const DayReport& d) {
        digest.add(static_cast<std::uint64_t>(d.day));
        for (const double value : {d.spins, d.firstHits, d.longestChain, d.outcome.ballBalance,
                                   d.outcome.lowestBalance, d.outcome.dayInvestment, d.outcome.dayNetGain}) {
            digest.add(value);
        }
        if (progress) progress(d.day, parameters.dayCount);
    });
    for (const std::uint32_t word : source.words) digest.add(std::uint64_t{word});
    digest.add(static_cast<std::uint64_t>(source.position));
    const RunResults r = summarizeRun(tally, parameters.dayCount);

    out += "\"seed\":" + std::to_string(seed) + ",\"results\":{";
    const auto figures = figuresInOrder(r);
    for (std::size_t i = 0; i < figureCount; ++i) {
        if (i) out += ',';
        appendKey(out, figureFields[i].key);
        out += std::to_string(figures[i]);
    }
    out += "},\"tally\":{";
    const std::pair<std::string_view, double> sums[] = {
        {"firstHits", tally.firstHits},         {"totalPayoutBalls", tally.totalPayoutBalls},
        {"longestChain", tally.longestChain},   {"bestWin", tally.bestWin},
        {"maxInvestment", tally.maxInvestment}, {"sumInvestment", tally.sumInvestment},
        {"sumNetGain", tally.sumNetGain},
    };
    for (std::size_t i = 0; i < std::size(sums); ++i) {
        if (i) out += ',';
        appendKey(out, sums[i].first);
        appendDouble(out, sums[i].second);
    }
    char check[24];
    std::snprintf(check, sizeof check, "%016llx", static_cast<unsigned long long>(digest.state));
    out += "},\"check\":\"";
    out += check;
    return out + "\"}";
}

}  // namespace pachisim::web
