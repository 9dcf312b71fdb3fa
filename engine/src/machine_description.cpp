// Checking and compiling machine descriptions; ミラクシオ, the default.

#include "pachisim/machine_description.hpp"

#include <cmath>
#include <string>

#include "pachisim/builtin_machines.hpp"
#include "pachisim/machine_expectation.hpp"

namespace pachisim {
namespace {

// A power of two, so a 32-bit output times it is exact in a double; the only rounding in a draw
// comes from the products that follow.
constexpr double kTwoToMinus32 = 1.0 / 4294967296.0;
constexpr std::uint64_t kOutputs = std::uint64_t{1} << 32;

MachineProblem problem(std::string key, std::string messageKey, std::vector<std::string> arguments,
                       std::string english) {
    return MachineProblem{std::move(key), std::move(messageKey), std::move(arguments), std::move(english)};
}

std::optional<MachineProblem> checkWhole(const std::string& key, std::int64_t value, const WholeLimit& limit) {
    if (value >= limit.least && value <= limit.most) return std::nullopt;
    const std::string least = std::to_string(limit.least);
    const std::string most = std::to_string(limit.most);
    return problem(key, "machine.error.range", {least, most}, "must be a whole number from " + least + " to " + most);
}

// Code points of valid UTF-8 text, or -1 when it is not valid UTF-8 or has
// a control character (other than a line feed where `lines` allows it).
std::int64_t plainCharacters(std::string_view text, bool lines) {
    std::int64_t count = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::uint32_t code = 0;
        std::size_t length = 0;
        // The gaps between these ranges are refused: 0x80 to 0xbf are continuation bytes, 0xc0 and
        // 0xc1 could only start an overlong pair, and from 0xf5 on the code would pass U+10FFFF.
        if (lead < 0x80) {
            code = lead;
            length = 1;
        } else if (lead >= 0xc2 && lead < 0xe0) {
            code = lead & 0x1fu;
            length = 2;
        } else if (lead >= 0xe0 && lead < 0xf0) {
            code = lead & 0x0fu;
            length = 3;
        } else if (lead >= 0xf0 && lead < 0xf5) {
            code = lead & 0x07u;
            length = 4;
        } else {
            return -1;
        }
        if (i + length > text.size()) return -1;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xc0u) != 0x80u) return -1;
            // Each continuation byte adds six bits. ミ is e3 83 9f: the lead leaves 3, then 3 * 64
            // + 3 = 195, then 195 * 64 + 31 = 12511, which is U+30DF.
            code = (code << 6) | (next & 0x3fu);
        }
        const bool overlong = (length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10ffff));
        if (overlong || (code >= 0xd800 && code < 0xe000)) return -1;
        const bool control = code < 0x20 || (code >= 0x7f && code < 0xa0) || code == 0x2028 || code == 0x2029;
        if (control && !(lines && code == '\n')) return -1;
        ++count;
        i += length;
    }
    return count;
}

std::optional<MachineProblem> checkText(const std::string& key, std::string_view text, const WholeLimit& limit,
                                        bool lines) {
    const std::int64_t characters = plainCharacters(text, lines);
    if (characters >= limit.least && characters <= limit.most) return std::nullopt;
    const std::string least = std::to_string(limit.least);
    const std::string most = std::to_string(limit.most);
    return problem(key, lines ? "machine.error.lines" : "machine.error.text", {least, most},
                   "must be " + least + " to " + most + " characters of UTF-8 text without control characters");
}

// Takes a scale that has already passed its own check. The comparisons are negated so that a NaN,
// for which every comparison is false, is refused too. The product with the scale matters because
// it sets how high the result of lotteryNumberAt can go, and that is a 32-bit integer.
std::optional<MachineProblem> checkOdds(const std::string& key, double odds, std::int32_t scale) {
    if (!(odds > machineLimits::leastOdds) || !(odds * static_cast<double>(scale) < machineLimits::oddsTimesScaleBelow)) {
        return problem(key, "machine.error.odds", {},
                       "must be a number above 1 whose product with lottery-scale is below 2147483648");
    }
    // So close to 1 that no draw misses: a support mode would never end.
    if (outputBoundOf(scale, odds, static_cast<double>(scale)) >= kOutputs) {
        // compileMachine relies on this as well: it stores the bound in 32 bits, where 2^32 would
        // become 0 and turn a mode that always hits into one without hits.
        return problem(key, "machine.error.oddsAllHit", {}, "is so close to 1 that every draw would hit");
    }
    return std::nullopt;
}

// Rows are named from 1, as in normal-outcome[2].share. The file reader records its lines under
// the same spelling, so the two must change together.
std::optional<MachineProblem> checkTable(const std::string& name, const std::vector<OutcomeRow>& rows,
                                         std::int32_t scale) {
    if (auto p = checkWhole(name, static_cast<std::int64_t>(rows.size()), machineLimits::rows)) {
        const std::string least = std::to_string(machineLimits::rows.least);
        const std::string most = std::to_string(machineLimits::rows.most);
        return problem(name, "machine.error.rows", {least, most}, "must have " + least + " to " + most + " rows");
    }
    // Wider than a share, so that adding up the rows does not overflow before the total is
    // compared.
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const OutcomeRow& row = rows[i];
        const std::string at = name + "[" + std::to_string(i + 1) + "].";
        if (auto p = checkWhole(at + "share", row.share, machineLimits::share)) return p;
        if (auto p = checkWhole(at + "rounds", row.rounds, machineLimits::rounds)) return p;
        if (row.next == PlayMode::Normal) {
            return problem(at + "next", "machine.error.next", {}, "must be \"high\" or \"short\"");
        }
        if (row.next == PlayMode::TimeShortening && row.highSpins) {
            return problem(at + "high-spins", "machine.error.misplaced", {"high-spins", "high"},
                           "high-spins belongs only on a row whose next is \"high\"");
        }
        if (row.next == PlayMode::ProbabilityChange && row.shortSpins) {
            return problem(at + "short-spins", "machine.error.misplaced", {"short-spins", "short"},
                           "short-spins belongs only on a row whose next is \"short\"");
        }
        if (row.highSpins) {
            if (auto p = checkWhole(at + "high-spins", *row.highSpins, machineLimits::highSpins)) return p;
        }
        if (row.shortSpins) {
            if (auto p = checkWhole(at + "short-spins", *row.shortSpins, machineLimits::shortSpins)) return p;
        }
        sum += row.share;
    }
    // resolveRows gives each row the next `share` lottery numbers, so only a total equal to the
    // scale gives every winning number from 1 to the scale exactly one row.
    if (sum != scale) {
        return problem(name, "machine.error.shares", {std::to_string(sum), std::to_string(scale)},
                       "shares add up to " + std::to_string(sum) + ", not lottery-scale " + std::to_string(scale));
    }
    return std::nullopt;
}

bool leadsHigh(const std::vector<OutcomeRow>& rows) {
    for (const OutcomeRow& row : rows) {
        if (row.next == PlayMode::ProbabilityChange) return true;
    }
    return false;
}

// Turns shares into ranges: `last` is the running total, the highest lottery number of the row.
// Shares of 100, 50 and 50 give 100, 150 and 200, so the second row wins on 101 to 150. Expects
// rows that passed checkTable.
std::vector<MachineRow> resolveRows(const MachineDescription& d, const std::vector<OutcomeRow>& rows) {
    std::vector<MachineRow> resolved;
    std::int32_t last = 0;
    for (const OutcomeRow& row : rows) {
        MachineRow r;
        last += row.share;
        r.last = last;
        r.rounds = static_cast<double>(row.rounds);
        r.next = row.next;
        r.stretchSpins = row.next == PlayMode::ProbabilityChange
                             ? static_cast<double>(row.highSpins.value_or(d.highSpinCap))
                             : static_cast<double>(row.shortSpins.value_or(d.shortSpins));
        resolved.push_back(r);
    }
    return resolved;
}

}  // namespace

// A hit is a number from 1 to the scale. With odds 4 and scale 100, an output of 2^29 gives u =
// 0.125, x = 50 and number 51, a hit; 2^31 gives 201, a miss. The order of the two products fixes
// the rounding, so changing it can move the bounds of outputBoundOf.
std::int32_t lotteryNumberAt(std::uint32_t k, double odds, double scale) {
    const double u = static_cast<double>(k) * kTwoToMinus32;
    const double x = (u * odds) * scale;
    return static_cast<std::int32_t>(std::floor(x) + 1.0);
}

// Binary search for how many outputs give `number` or less, from 0 to 2^32. It asks
// lotteryNumberAt itself instead of inverting the formula, so the bound agrees with the rounding
// of a draw. With odds 4, scale 100 and number 100 it ends at 2^30, a quarter of the outputs.
std::uint64_t outputBoundOf(std::int32_t number, double odds, double scale) {
    // The lottery number never falls as the output grows: each step of the
    // formula is a rounded product by a positive constant, then a floor.
    std::uint64_t low = 0;           // every output below `low` gives `number` or less
    std::uint64_t high = kOutputs;   // the output `high` (if any) gives more
    while (low < high) {
        const std::uint64_t middle = low + (high - low) / 2;
        if (lotteryNumberAt(static_cast<std::uint32_t>(middle), odds, scale) > number) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return low;
}

// Returns only the first problem found. The scale comes before the odds and the tables, which are
// checked against it, and everything comes before the last step, which compiles the description
// and so needs its values in range.
std::optional<MachineProblem> checkMachineDescription(const MachineDescription& d) {
    if (auto p = checkText("name", d.name, machineLimits::nameLength, false)) return p;
    if (auto p = checkText("description", d.description, machineLimits::descriptionLength, true)) return p;
    if (auto p = checkWhole("lottery-scale", d.lotteryScale, machineLimits::lotteryScale)) return p;
    if (auto p = checkOdds("normal-odds", d.normalOdds, d.lotteryScale)) return p;
    // Either table can lead to high. If the odds were missing then, compileMachine would fill in
    // the normal odds without a word.
    const bool high = leadsHigh(d.normalOutcome) || (d.supportOutcome && leadsHigh(*d.supportOutcome));
    if (d.highOdds) {
        if (auto p = checkOdds("high-odds", *d.highOdds, d.lotteryScale)) return p;
    } else if (high) {
        return problem("high-odds", "machine.error.required", {}, "is required: a row leads to \"high\"");
    }
    if (d.shortOdds) {
        if (auto p = checkOdds("short-odds", *d.shortOdds, d.lotteryScale)) return p;
    }
    if (auto p = checkTable("normal-outcome", d.normalOutcome, d.lotteryScale)) return p;
    if (d.supportOutcome) {
        if (auto p = checkTable("support-outcome", *d.supportOutcome, d.lotteryScale)) return p;
    }
    if (auto p = checkWhole("high-spin-cap", d.highSpinCap, machineLimits::highSpinCap)) return p;
    if (auto p = checkWhole("short-spins", d.shortSpins, machineLimits::shortSpins)) return p;
    if (d.shortSpinsAfterCap) {
        if (auto p = checkWhole("short-spins-after-cap", *d.shortSpinsAfterCap, machineLimits::shortSpinsAfterCap)) {
            return p;
        }
    }
    if (d.timeTrigger) {
        if (auto p = checkWhole("time-trigger.normal-spins", d.timeTrigger->normalSpins,
                                machineLimits::triggerNormalSpins)) {
            return p;
        }
        if (auto p = checkWhole("time-trigger.short-spins", d.timeTrigger->shortSpins,
                                machineLimits::triggerShortSpins)) {
            return p;
        }
    }
    // Negated for the same reason as in checkOdds: a NaN fails both comparisons.
    if (!(d.ballsPerRound >= machineLimits::leastBallsPerRound && d.ballsPerRound <= machineLimits::mostBallsPerRound)) {
        return problem("balls-per-round", "machine.error.number", {"0", "200"}, "must be a number from 0 to 200");
    }
    // A chain must end: with carry-over a day plays it out.
    if (!expectedValues(*compileMachine(d), 1.0, 0.0)) {
        // The arguments passed above, 1.0 balls per round and a ball change of 0.0, enter only the
        // payout; the support spins compared with the limit do not depend on them.
        const std::string most = std::to_string(static_cast<int>(mostSupportSpinsPerNormalSpin));
        return problem(d.supportOutcome ? "support-outcome" : "normal-outcome", "machine.error.endless", {most},
                       "chains would hardly ever end: more than " + most +
                           " support spins per Normal spin on average");
    }
    return std::nullopt;
}

// Checks nothing itself and expects a description that passes checkMachineDescription. The bounds
// it stores sort raw outputs: one below hitBound is a hit in that mode, and rowBounds divide the
// hits among the rows.
std::shared_ptr<const Machine> compileMachine(const MachineDescription& d, std::string id) {
    auto machine = std::make_shared<Machine>();
    machine->description = d;
    machine->id = std::move(id);
    const double normal = d.normalOdds;
    // In the order of PlayMode's values, which index this array below. Missing high or short odds
    // fall back on the normal odds.
    machine->odds = {normal, d.highOdds.value_or(normal), d.shortOdds.value_or(normal)};
    machine->scale = static_cast<double>(d.lotteryScale);
    machine->normalRows = resolveRows(d, d.normalOutcome);
    machine->supportRows = resolveRows(d, d.supportOutcome ? *d.supportOutcome : d.normalOutcome);
    machine->shortSpinsAfterCap = static_cast<double>(d.shortSpinsAfterCap.value_or(d.shortSpins));
    if (d.timeTrigger) {
        machine->hasTimeTrigger = true;
        machine->triggerNormalSpins = static_cast<double>(d.timeTrigger->normalSpins);
        machine->triggerShortSpins = static_cast<double>(d.timeTrigger->shortSpins);
    }
    for (const PlayMode mode : {PlayMode::Normal, PlayMode::ProbabilityChange, PlayMode::TimeShortening}) {
        const auto m = static_cast<std::size_t>(mode);
        const double odds = machine->odds[m];
        machine->hitBound[m] = static_cast<std::uint32_t>(outputBoundOf(d.lotteryScale, odds, machine->scale));
        const std::vector<MachineRow>& rows = machine->rowsOf(mode);
        // The last row gets no bound: its `last` is the scale, so its bound would equal hitBound.
        // With scale 200, odds 2 and two shares of 100, the one row bound is 2^30 and hitBound is
        // 2^31.
        for (std::size_t r = 0; r + 1 < rows.size(); ++r) {
            machine->rowBounds[m].push_back(static_cast<std::uint32_t>(outputBoundOf(rows[r].last, odds, machine->scale)));
        }
    }
    return machine;
}

// Compiled once, on the first call; other threads that arrive meanwhile wait, as C++ requires for
// a local static. Needs builtinMachines() not to be empty, since its first entry is the default.
const std::shared_ptr<const Machine>& defaultMachinePointer() {
    static const std::shared_ptr<const Machine> machine = [] {
        const BuiltinMachine& miraxio = builtinMachines().front();
        return compileMachine(miraxio.description(), std::string(miraxio.id));
    }();
    return machine;
}

const Machine& defaultMachine() { return *defaultMachinePointer(); }

// Leaves the id out: equal descriptions compile to the same numbers. The address test spares
// comparing a machine with itself.
bool sameMachine(const Machine& a, const Machine& b) { return &a == &b || a.description == b.description; }

}  // namespace pachisim
