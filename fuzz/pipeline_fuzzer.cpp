// Fuzz target: the whole pipeline from eight arbitrary texts. The input is
// split at NUL bytes into the eight field texts (missing ones keep their
// defaults); they are parsed and validated, and valid parameters play a
// short run whose results must hold the run's invariants. Days and hours
// are capped here so that every input finishes quickly.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>

#include "fuzz_support.hpp"
#include "pachisim/simulation.hpp"
#include "pachisim/parameters.hpp"
#include "pachisim/replay.hpp"
#include "pachisim/run.hpp"

namespace {

using namespace pachisim;

// Caps of the work one input may cause; the capped values stay valid.
constexpr std::int32_t kMaxDays = 3;
constexpr double kMaxPlayHours = 2;

// Compares bit patterns instead of values, so 0.0 and -0.0 count as different, while a NaN would
// equal another NaN with the same bits.
bool sameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// True only if all seven figures agree bit for bit. No tolerance is allowed, because the paths
// compared here must do the same floating-point additions in the same order.
bool sameTally(const RunTally& a, const RunTally& b) {
    return sameBits(a.firstHits, b.firstHits) && sameBits(a.totalPayoutBalls, b.totalPayoutBalls) &&
           sameBits(a.longestChain, b.longestChain) && sameBits(a.bestWin, b.bestWin) &&
           sameBits(a.maxInvestment, b.maxInvestment) && sameBits(a.sumInvestment, b.sumInvestment) &&
           sameBits(a.sumNetGain, b.sumNetGain);
}

// The eight rules as written in the form's messages, checked independently.
int firstBrokenRule(const RunParameters& p) {
    // The position in this array is the rule's number, which checkValidation compares with
    // firstFailingRule, so the order must not change. A NaN fails its range, since every
    // comparison with it is false. The spin rate's bound is exclusive: exactly 15 breaks rule 1.
    const bool passes[8] = {
        p.exchangeRate > 0 && p.exchangeRate <= 4,
        p.spinRate > 15,
        p.ballsPerRound >= 0 && p.ballsPerRound <= 200,
        p.supportBallDelta >= -10 && p.supportBallDelta <= 10,
        p.playHours > 0 && p.playHours <= 20,
        p.savedBalls >= 0,
        p.carryOver == 0 || p.carryOver == 1,
        p.dayCount >= 1 && p.dayCount <= 1000,
    };
    // The lowest broken rule wins: a spin rate of 15 together with a day count of 0 gives 1, not
    // 7.
    for (int i = 0; i < 8; ++i)
        if (!passes[i]) return i;
    return -1;
}

// Reads each text again on its own and compares it with the parsed field, which catches a text
// assigned to the wrong field. The first six texts must be in the order of `decimals`.
void checkParsing(const ParameterTexts& texts, const RunParameters& p, std::string_view input) {
    const double decimals[6] = {p.exchangeRate, p.spinRate, p.ballsPerRound,
                                p.supportBallDelta, p.playHours, p.savedBalls};
    for (int i = 0; i < 6; ++i) {
        if (std::isnan(decimals[i])) fuzz::fail("a parsed field is NaN", input);
        if (!sameBits(decimals[i], parseDecimalText(texts.texts[static_cast<std::size_t>(i)])))
            fuzz::fail("a decimal field differs from its text's reading", input);
    }
    if (p.carryOver != parseIntegerText(texts[Condition::CarryOver]) ||
        p.dayCount != parseIntegerText(texts[Condition::DayCount]))
        fuzz::fail("an integer field differs from its text's reading", input);
}

void checkValidation(const RunParameters& p, std::string_view input) {
    const int broken = firstBrokenRule(p);
    const auto rule = firstFailingRule(p);
    const auto message = validateRunParameters(p);
    // An empty optional becomes -1, the value firstBrokenRule returns when all eight rules pass.
    if ((rule ? *rule : -1) != broken) fuzz::fail("first failing rule differs from the rules", input);
    if (message.has_value() != rule.has_value()) fuzz::fail("message and failing rule disagree", input);
    // Dereferencing `rule` is fine here: the check above has shown that it is set whenever
    // `message` is, and fail does not return.
    if (message && *message != ruleMessage(*rule)) fuzz::fail("message is not the rule's message", input);
}

// Checks one day's report by itself; checkRun calls it from the run's observer with the day number
// it expects.
void checkDay(const DayReport& report, const RunParameters& p, std::int32_t expectedDay, std::string_view input) {
    const DayOutcome& o = report.outcome;
    if (report.day != expectedDay) fuzz::fail("days out of order", input);
    if (!std::isfinite(o.ballBalance) || !std::isfinite(o.lowestBalance) || !std::isfinite(o.dayInvestment) ||
        !std::isfinite(o.dayNetGain))
        fuzz::fail("a day's outcome is not finite", input);
    if (!(o.lowestBalance <= 0)) fuzz::fail("lowest balance above 0", input);
    if (!(o.dayInvestment >= 0)) fuzz::fail("negative investment", input);
    // How far the balance fell below 0 at its lowest. With 2500 saved balls, a lowest balance of
    // -3000 exceeds the savings by 500, so at least one cash unit must have been paid.
    const double shortfall = -o.lowestBalance;
    if (shortfall > p.savedBalls && !(o.dayInvestment >= cashUnitYen))
        fuzz::fail("cash was needed but less than one unit paid", input);
    // Each spin lowers the balance by at most a Normal spin's cost or 10 balls.
    const double perSpin = std::max(ballsPer1000Yen / p.spinRate, 10.0);
    // The factor 1 + 1e-9 leaves room for rounding that builds up over many subtractions.
    if (shortfall > report.spins * perSpin * (1 + 1e-9)) fuzz::fail("shortfall deeper than the spins allow", input);
    const double budget = spinsPerHour * p.playHours;
    if (!(report.spins >= 1)) fuzz::fail("a day played no spin", input);
    // Only a day without carry-over has an upper bound: a budget of 600.5 spins allows at most
    // 602. With carry-over the day may run past its hours.
    if (p.carryOver == 0 && report.spins > std::ceil(budget) + 1) fuzz::fail("a cut day overran its budget", input);
    if (report.firstHits > 0 && !(report.longestChain >= 1)) fuzz::fail("a first hit without a chain", input);
}

// Plays the same parameters from the same seed in several ways and requires equal results. Each
// way gets its own freshly seeded source, as a shared one would have moved on. `p` must already be
// valid and capped.
void checkRun(const RunParameters& p, std::uint32_t seed, std::string_view input) {
    RandomSource source;
    source.seed(seed);
    std::int32_t expectedDay = 0;
    double longestDayChain = 0;
    const RunTally tally = referencePlayRun(p, source, [&](const DayReport& report) {
        // Days are numbered from 1, hence the increment before the call.
        checkDay(report, p, ++expectedDay, input);
        longestDayChain = std::max(longestDayChain, report.longestChain);
    });
    if (expectedDay != p.dayCount) fuzz::fail("not every day was played", input);
    if (tally.longestChain != longestDayChain) fuzz::fail("longest chain differs from the days' chains", input);
    // Both figures must be zero or both nonzero.
    if ((tally.firstHits == 0) != (tally.longestChain == 0)) fuzz::fail("chains without first hits", input);

    const RunResults r = summarizeRun(tally, p.dayCount);
    if (r.longestChain < 0) fuzz::fail("negative longest chain", input);
    if (r.averageInvestment < 0) fuzz::fail("negative average investment", input);
    if (r.maxInvestment < r.averageInvestment) fuzz::fail("largest investment below the average", input);
    if (r.bestWin < 0 || r.bestWin < r.averageNetGain) fuzz::fail("best win below 0 or the average", input);
    if (tally.firstHits == 0 && r.averagePayout != 0) fuzz::fail("payout without a first hit", input);

    // The plain run from the same seed gives the same figures.
    RandomSource again;
    again.seed(seed);
    if (referenceRunSimulation(p, again) != r) fuzz::fail("referenceRunSimulation differs from the observed run", input);

    // The fast path leaves the same tally, bit for bit, and the same source.
    RandomSource fast;
    fast.seed(seed);
    const RunTally fastTally = simulateRun(p, fast);
    if (!sameTally(fastTally, tally)) fuzz::fail("the fast path's tally differs from the reference", input);
    // Equal tallies are not enough: the source must also end in the same state, or whatever draws
    // from it next would diverge.
    if (fast.position != source.position || fast.words != source.words)
        fuzz::fail("the fast path leaves the source elsewhere", input);

    // A record of the same seed under the default money conditions replays
    // this run's tally and day reports, bit for bit.
    RunParameters recorded = p;
    // Only these five fields are replaced; machine, hours, carry-over and day count stay those of
    // `p`. The recording must therefore draw the same random numbers as the reference run, which
    // the source comparison below confirms.
    recorded.exchangeRate = 3;
    recorded.spinRate = 20;
    recorded.ballsPerRound = 71;
    recorded.supportBallDelta = 0;
    recorded.savedBalls = 2500;
    RandomSource recording;
    recording.seed(seed);
    const RunRecord record = recordRun(recorded, recording);
    if (recording.position != source.position || recording.words != source.words)
        fuzz::fail("the recorder leaves the source elsewhere", input);
    RunTally replayed;
    std::int32_t replayedDays = 0;
    double replayedNetGain = 0;
    // One parameter set and one tally, passed as spans of length 1, so the callback can ignore its
    // index.
    replayRun(record, std::span(&p, 1), std::span(&replayed, 1), [&](std::size_t, const DayReport& report) {
        ++replayedDays;
        replayedNetGain += report.outcome.dayNetGain;
    });
    if (!sameTally(replayed, tally)) fuzz::fail("the replay's tally differs from the reference", input);
    // The gains are added up in the order the days are reported, so the sum can be compared by
    // bits with the tally's.
    if (replayedDays != p.dayCount || !sameBits(replayedNetGain, tally.sumNetGain))
        fuzz::fail("the replay's days differ from the reference", input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz::asText(data, size);
    ParameterTexts texts = defaultParameterTexts();
    const auto pieces = fuzz::splitAtNul(input);
    // Pieces after the eighth are ignored. An empty piece still replaces its default with an empty
    // text, so an input starting with NUL empties the first field; only fields without a piece
    // keep their defaults.
    for (std::size_t i = 0; i < pieces.size() && i < texts.texts.size(); ++i) texts.texts[i] = pieces[i];

    RunParameters p = parseRunParameters(texts);
    checkParsing(texts, p, input);
    checkValidation(p, input);
    // Parameters that break a rule end here, after the parsing and validation checks but before
    // any run.
    if (validateRunParameters(p)) return 0;

    // The caps must come after validation: capped earlier, a day count of 5000 would become 3 and
    // hide the broken rule.
    p.dayCount = std::min(p.dayCount, kMaxDays);
    p.playHours = std::min(p.playHours, kMaxPlayHours);
    // The seed comes from the input alone, so a kept input replays the same run.
    checkRun(p, fuzz::inputHash(input), input);
    return 0;
}
