// Test helpers shared by the suites that compare runs: random valid
// parameters and source states that reach every mode, edge and awkward
// value, the bit-for-bit comparisons of support/tally.hpp, and the reference
// run and the replay compared with it.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "pachisim/replay.hpp"
#include "pachisim/run.hpp"
#include "pachisim/simulation.hpp"
#include "support/tally.hpp"

namespace pachisim::testing {

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer with a macro, Clang through __has_feature. The Clang test sits in
// its own nested #if because a preprocessor without __has_feature could not parse the call, even
// after a defined() on the same line.
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

constexpr double kInf = std::numeric_limits<double>::infinity();

using testsupport::bits;

// Keeps the order of the list below and drops the levels this machine cannot run, so a suite can
// loop over the result without checking again.
inline std::vector<SimdLevel> supportedLevels() {
    std::vector<SimdLevel> levels;
    for (SimdLevel level : {SimdLevel::Scalar, SimdLevel::Avx2, SimdLevel::Avx512, SimdLevel::Simd128}) {
        if (simdLevelSupported(level)) levels.push_back(level);
    }
    return levels;
}

// Random valid parameters that reach every mode, edge and awkward value.
inline RunParameters randomParameters(std::mt19937_64& random, bool longRun) {
    // The uniform() entries of a list are all drawn, left to right, before pick chooses, so a call
    // uses up random numbers for the values it discards too. Listing an entry twice doubles its
    // chance: exchangeRate comes from a uniform draw in 2 of 9 cases.
    auto pick = [&](std::initializer_list<double> values) {
        return *(values.begin() + static_cast<std::ptrdiff_t>(random() % values.size()));
    };
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
    RunParameters p;
    p.exchangeRate = pick({3.0, 4.0, 0.1, 1.0 / 3, 2.7, 0.3, 1e-300, uniform(1e-9, 4), uniform(1e-9, 4)});
    // nextafter gives the smallest double above 15, the tightest value over that bound. The exp of
    // a uniform logarithm spreads its draws evenly over magnitudes up to 1e6, where a plain
    // uniform draw would rarely give a small rate.
    p.spinRate = pick({20.0, std::nextafter(15.0, kInf), 15.000001, 15.5, 17.3, 1e300, kInf,
                       std::numeric_limits<double>::max(), uniform(15.000001, 40), uniform(15.000001, 40),
                       std::exp(uniform(std::log(15.000001), std::log(1e6)))});
    p.ballsPerRound = pick({71.0, 0.0, -0.0, 200.0, 0.5, 1.0 / 3, 1e-310, uniform(0, 200), uniform(0, 200)});
    p.supportBallDelta = pick({0.0, -0.0, -10.0, 10.0, -0.1, 1.0 / 3, 1e-310, -1e-310, uniform(-10, 10),
                               uniform(-10, 10), uniform(-1, 1)});
    // Only the chosen list is evaluated, so longRun also changes which random numbers the later
    // fields get. The rounded entry gives whole quarters of an hour from 0.25 to 2: a draw of 4.6
    // becomes 5, then 1.25.
    p.playHours = longRun ? pick({20.0, 12.0, uniform(8, 20)})
                          : pick({0.004, 0.01, 0.2, 1.0, 2.0, 1e-300, 4.9e-324, 0.0123, uniform(1e-6, 2),
                                  uniform(1e-6, 2), std::round(uniform(1, 8)) / 4});
    p.savedBalls = pick({2500.0, 0.0, 2.5, 1e300, kInf, uniform(0, 5000), uniform(0, 50000)});
    p.carryOver = static_cast<std::int32_t>(random() % 2);
    p.dayCount = longRun ? static_cast<std::int32_t>(1 + random() % 3) : static_cast<std::int32_t>(1 + random() % 5);
    return p;
}

// A source in a random state: fresh, never seeded, or part-way into a block.
inline RandomSource randomSource(std::mt19937_64& random) {
    RandomSource source;
    const auto kind = random() % 8;
    if (kind == 0) return source;
    source.seed(static_cast<std::uint32_t>(random()));
    // Of the eight kinds, 0 has returned unseeded, 1 to 3 discard up to 1999 outputs, which is
    // more than three blocks of 624, and 4 to 7 stay freshly seeded.
    if (kind <= 3) {
        const auto skip = random() % 2000;
        for (std::uint64_t i = 0; i < skip; ++i) source.nextOutput();
    }
    return source;
}

// Seventeen significant digits read back as the same double, so a failing case can be rebuilt from
// this text. A number takes at most 24 characters, so the buffer has ample room.
inline std::string describe(const RunParameters& p) {
    char text[400];
    std::snprintf(text, sizeof text, "%.17g %.17g %.17g %.17g %.17g %.17g %d %d", p.exchangeRate, p.spinRate,
                  p.ballsPerRound, p.supportBallDelta, p.playHours, p.savedBalls, p.carryOver, p.dayCount);
    return text;
}

using testsupport::expectSameDay;
using testsupport::expectSameTally;

// What the reference run gives from one source state.
struct Played {
    RunTally tally;
    std::vector<DayReport> days;
    RandomSource source;
};

inline Played playReference(const RunParameters& p, const RandomSource& start) {
    Played played;
    played.source = start;
    played.tally = referencePlayRun(p, played.source, [&](const DayReport& d) { played.days.push_back(d); });
    return played;
}

inline void expectSameDays(const std::vector<DayReport>& actual, const std::vector<DayReport>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t d = 0; d < actual.size(); ++d) {
        SCOPED_TRACE("day index " + std::to_string(d));
        expectSameDay(actual[d], expected[d]);
    }
}

// Records `recorded` from `start` into `record` at `level`, replays
// `variants` from it at each of `replayLevels`, and compares each variant
// with its reference run; the recorder must leave the source where the
// reference leaves it. Gives the reference run of `recorded`.
inline Played expectReplayMatches(const RunParameters& recorded, const std::vector<RunParameters>& variants,
                                const RandomSource& start, SimdLevel level, RunRecord& record,
                                const std::vector<SimdLevel>& replayLevels = supportedLevels()) {
    RandomSource source = start;
    recordRun(recorded, source, record, level);
    const Played reference = playReference(recorded, start);
    EXPECT_EQ(source.position, reference.source.position);
    EXPECT_EQ(source.words, reference.source.words);

    std::vector<Played> expected;
    for (const RunParameters& v : variants) expected.push_back(playReference(v, start));
    for (const SimdLevel replayLevel : replayLevels) {
        std::vector<RunTally> tallies(variants.size());
        std::vector<std::vector<DayReport>> days(variants.size());
        replayRun(record, variants, tallies, [&](std::size_t i, const DayReport& d) { days.at(i).push_back(d); },
                  replayLevel);
        for (std::size_t i = 0; i < variants.size(); ++i) {
            SCOPED_TRACE("variant " + std::to_string(i) + " at level " + std::to_string(static_cast<int>(replayLevel)) +
                         ": " + describe(variants[i]));
            expectSameTally(tallies[i], expected[i].tally);
            expectSameDays(days[i], expected[i].days);
        }
    }
    return reference;
}

}  // namespace pachisim::testing
