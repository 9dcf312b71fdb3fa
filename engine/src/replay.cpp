// Recording a run's events and replaying its money for many variants.
//
// An event is one run of spins as the fast day loop plays it, in 32 bits:
// the spins in bits 8 and up, the mode in bit 7 (0 Normal, 1 support) and
// in bits 0-6 the payout class of the hit that ends the run (one class for
// each round count of the machine's tables; class 0: no hit or a hit of 0
// rounds, which pay nothing). Replaying an event does what
// the fast run's policy does for it: the repeated sum of the same addend
// (any exact form of it gives the bits of the loop of additions), the lowest
// balance after a Normal run, then the payout. Adding a payout of zero (of
// either sign) leaves a balance that is never -0 as it is, so a run without
// a hit may add the payout of class 0.
//
// Groups of variants that share their balls are replayed in one of two
// ways, each in one pass over a day's events for all its groups at once:
// plain additions where no sum of the run can round (ExactBalls), and the
// stepped sums of addSteps elsewhere (RoundedBalls, or RoundedLanes with
// AVX2).

#include "pachisim/replay.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "fast_day.hpp"
#include "lane_sums.hpp"
#include "pachisim/repeated_sum.hpp"

namespace pachisim {
namespace {

constexpr int kSpinShift = 8;
constexpr std::uint32_t kSupportBit = 0x80;
constexpr std::uint32_t kClassMask = 0x7f;
constexpr std::int64_t kMaxEventSpins = (std::int64_t{1} << (32 - kSpinShift)) - 1;
// Round counts are 0 to 100, so a machine has at most 101 classes.
constexpr std::size_t kClasses = 128;
static_assert(machineLimits::rounds.most < static_cast<std::int64_t>(kClasses));

// The payout class of each row (DayRules::rows), and the rounds of each class.
struct PayoutClasses {
    std::array<std::uint32_t, fast::kMostRows> ofRow{};
    std::vector<double> rounds{0.0};  // class 0 pays 0 rounds
};

PayoutClasses payoutClasses(const Machine& machine) {
    PayoutClasses classes;
    std::size_t r = 0;
    for (const std::vector<MachineRow>* table : {&machine.normalRows, &machine.supportRows}) {
        for (const MachineRow& row : *table) {
            std::size_t c = 0;
            if (row.rounds != 0) {
                c = 1;
                while (c < classes.rounds.size() && classes.rounds[c] != row.rounds) ++c;
                if (c == classes.rounds.size()) classes.rounds.push_back(row.rounds);
            }
            classes.ofRow[r++] = static_cast<std::uint32_t>(c);
        }
    }
    return classes;
}

// The recorder's policy for the day loop: one event per run of spins,
// written through a cursor into the record's buffer, which grows when full.
struct EventWriter {
    std::vector<std::uint32_t>* store;
    const std::uint32_t* classOfRow;
    std::uint32_t* cursor;
    std::uint32_t* limit;
    std::int64_t normalSpins = 0;
    std::int64_t supportSpins = 0;
    std::array<std::int64_t, kClasses> hits{};

    void write(std::int64_t spins, std::uint32_t mode) {
        // A run too long for one event is split; replaying the parts one
        // after the other is the same sum, and its lowest balance is the
        // last part's.
        while (spins > kMaxEventSpins) {
            put((static_cast<std::uint32_t>(kMaxEventSpins) << kSpinShift) | mode);
            spins -= kMaxEventSpins;
        }
        put((static_cast<std::uint32_t>(spins) << kSpinShift) | mode);
    }
    void put(std::uint32_t event) {
        if (cursor == limit) grow();
        *cursor++ = event;
    }
    void grow() {
        const auto used = static_cast<std::size_t>(cursor - store->data());
        store->resize(std::max<std::size_t>(2 * store->size(), 1u << 14));
        cursor = store->data() + used;
        limit = store->data() + store->size();
    }

    void normalRun(std::int64_t spins) {
        normalSpins += spins;
        write(spins, 0);
    }
    void supportRun(std::int64_t spins) {
        supportSpins += spins;
        write(spins, kSupportBit);
    }
    void hit(std::size_t row) {
        const std::uint32_t c = classOfRow[row];
        cursor[-1] |= c;
        ++hits[c];
    }
};

// The bits of a double, the key of the conditions that move the balls.
std::uint64_t bitsOf(double x) { return std::bit_cast<std::uint64_t>(x); }

struct BallsKey {
    std::uint64_t spinRate, ballsPerRound, supportBallDelta;
    friend auto operator<=>(const BallsKey&, const BallsKey&) = default;
};

BallsKey ballsKey(const RunParameters& p) {
    return BallsKey{bitsOf(p.spinRate), bitsOf(p.ballsPerRound), bitsOf(p.supportBallDelta)};
}

// The variants that share one set of ball-moving conditions, with the
// addends of their day loop.
struct BallsGroup {
    std::vector<std::size_t> members;  // variant indices, ascending
    RepeatedAddend negativeCost;
    RepeatedAddend supportDelta;
    std::array<double, kClasses> payouts{};  // by class; the record's classes are used
    bool exactBalls = false;  // no sum of the run rounds (see exactSums)
};

// The smallest exponent e of the nonzero finite addends, each a whole
// multiple of 2^e; false when one is not finite.
bool commonGrain(std::span<const double> addends, int& grain) {
    grain = std::numeric_limits<int>::max();
    for (const double a : addends) {
        if (!std::isfinite(a)) return false;
        if (a == 0) continue;
        grain = std::min(grain, RepeatedAddend(a).exponent);
    }
    return true;
}

// True when any sum of the given counts of each addend, taken in any order,
// is exact: all addends are whole multiples of 2^e, and the sum of all their
// magnitudes stays below 2^52 * 2^e (half the range where every multiple of
// 2^e is a double, which leaves room for the rounding of this bound).
bool exactSums(std::span<const double> addends, std::span<const std::int64_t> counts) {
    int grain = 0;
    if (!commonGrain(addends, grain)) return false;
    if (grain == std::numeric_limits<int>::max()) return true;  // all zero
    double bound = 0;
    for (std::size_t i = 0; i < addends.size(); ++i) {
        bound += static_cast<double>(counts[i]) * std::fabs(addends[i]);
    }
    return bound < std::ldexp(1.0, 52 + grain);
}

BallsGroup ballsGroup(const RunRecord& record, const RunParameters& p) {
    BallsGroup group;
    group.negativeCost = RepeatedAddend(-(ballsPer1000Yen / p.spinRate));
    group.supportDelta = RepeatedAddend(p.supportBallDelta);
    const std::size_t classCount = record.classRounds.size();
    for (std::size_t c = 0; c < classCount; ++c) group.payouts[c] = p.ballsPerRound * record.classRounds[c];
    // Every partial sum of a day's balance, and of the run's payout total,
    // is a sum of some of the run's Normal costs, support deltas and payouts.
    std::vector<double> balls = {group.negativeCost.value, group.supportDelta.value};
    std::vector<std::int64_t> ballCounts = {record.normalSpins, record.supportSpins};
    for (std::size_t c = 0; c < classCount; ++c) {
        balls.push_back(group.payouts[c]);
        ballCounts.push_back(record.hitsByPayout[c]);
    }
    group.exactBalls = exactSums(balls, ballCounts);
    return group;
}

// The balls of the groups whose every sum is exact, one array per field:
// every group goes through the same operations, so that the compiler can
// do several groups at once. With exact sums the order of the additions
// does not matter, and x + n * d is the n additions of d.
struct ExactBalls {
    std::size_t count = 0;
    std::vector<double> balance, lowest;
    std::vector<double> step[2];    // by mode: the Normal cost (negative), the support delta
    std::vector<double> payout[kClasses];
};

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Replays the events [from, to) of one day for every exact group.
__attribute__((always_inline)) inline void replayExactDay(const std::uint32_t* from, const std::uint32_t* to,
                                                          ExactBalls& balls) {
    double* __restrict balance = balls.balance.data();
    double* __restrict lowest = balls.lowest.data();
    const std::size_t count = balls.count;
    for (const std::uint32_t* e = from; e != to; ++e) {
        const double spins = static_cast<double>(*e >> kSpinShift);
        const std::size_t mode = (*e & kSupportBit) != 0 ? 1 : 0;
        // Only a Normal run samples the lowest balance; adding infinity
        // keeps a support run's balance out of the minimum.
        const double unsampled = mode != 0 ? kInfinity : 0.0;
        const double* __restrict step = balls.step[mode].data();
        const double* __restrict payout = balls.payout[*e & kClassMask].data();
        for (std::size_t g = 0; g < count; ++g) {
            const double after = balance[g] + spins * step[g];
            const double sample = after + unsampled;
            lowest[g] = sample < lowest[g] ? sample : lowest[g];
            balance[g] = after + payout[g];
        }
    }
}

void replayExactDayPlain(const std::uint32_t* from, const std::uint32_t* to, ExactBalls& balls) {
    replayExactDay(from, to, balls);
}

#if PACHISIM_LANE_SUMS
__attribute__((target("avx2"))) void replayExactDayAvx2(const std::uint32_t* from, const std::uint32_t* to,
                                                        ExactBalls& balls) {
    replayExactDay(from, to, balls);
}
#endif

// The balls of a group whose sums may round: the fast run's operations,
// one event at a time.
struct RoundedBalls {
    std::size_t group;
    double balance = 0;
    double lowest = 0;
    double total = 0;
    SteppedAddend negativeCost;
    SteppedAddend supportDelta;
    std::array<double, kClasses> payouts{};
};

void replayRoundedDay(const std::uint32_t* from, const std::uint32_t* to, std::span<RoundedBalls> groups) {
    for (const std::uint32_t* e = from; e != to; ++e) {
        const std::int64_t spins = *e >> kSpinShift;
        const std::size_t c = *e & kClassMask;
        if ((*e & kSupportBit) == 0) {
            for (RoundedBalls& g : groups) {
                g.balance = addSteps(g.balance, g.negativeCost, spins);
                if (g.balance < g.lowest) g.lowest = g.balance;
                g.balance += g.payouts[c];
                g.total += g.payouts[c];
            }
        } else {
            for (RoundedBalls& g : groups) {
                if (g.supportDelta.value != 0) {
                    g.balance = addSteps(g.balance, g.supportDelta, spins);
                    g.total = addSteps(g.total, g.supportDelta, spins);
                }
                g.balance += g.payouts[c];
                g.total += g.payouts[c];
            }
        }
    }
}

#if PACHISIM_LANE_SUMS

// The rounded groups four at a time, one group in each lane of an AVX2
// vector, with the stepped sums of lane_sums.hpp.
using namespace simd;

struct RoundedLanes {
    std::size_t vectors = 0;
    std::vector<double> balance, lowest, total;  // four per vector
    std::vector<double> cost, delta;             // the addends
    std::vector<std::int64_t> costField, deltaField;  // their exponent fields (4095: no steps)
    std::vector<std::int64_t> costBit, deltaBit;      // the exponents of their lowest set bits
    std::vector<double> costExact, deltaExact;        // 2^53 times their lowest set bits
    std::array<std::vector<double>, kClasses> payout;
    std::vector<const RoundedBalls*> balls;      // the group of each lane, for its scalar sums
    std::vector<std::uint8_t> anyDelta;          // per vector: a lane has a nonzero delta
    // Every day starts with a Normal run from a balance of 0: the balance
    // after n such spins, for n below `fromZero`, lane by lane.
    std::size_t fromZero = 0;
    std::vector<double> costsFromZero;  // [n * lanes + lane]
};

// The Normal cost of vector v, into slot k of `sums`.
template <int V>
PACHISIM_LANES void loadCost(const RoundedLanes& lanes, std::size_t v, int k, LaneSums<V>& sums) {
    const std::size_t at = 4 * v;
    sums.x[k] = _mm256_loadu_pd(lanes.balance.data() + at);
    sums.d[k] = _mm256_loadu_pd(lanes.cost.data() + at);
    sums.dField[k] = loadWords(lanes.costField.data() + at);
    sums.dBit[k] = loadWords(lanes.costBit.data() + at);
    sums.dExact[k] = _mm256_loadu_pd(lanes.costExact.data() + at);
    sums.lanes[k] = 0xf;
    for (int lane = 0; lane < 4; ++lane) sums.scalar[k][lane] = &lanes.balls[at + static_cast<std::size_t>(lane)]->negativeCost;
}

// After a Normal run of vector v: the lowest balance, then the payout.
PACHISIM_LANES void afterNormalRun(RoundedLanes& lanes, std::size_t v, __m256d after, const double* payout) {
    const std::size_t at = 4 * v;
    _mm256_storeu_pd(lanes.lowest.data() + at, _mm256_min_pd(after, _mm256_loadu_pd(lanes.lowest.data() + at)));
    const __m256d pay = _mm256_loadu_pd(payout + at);
    _mm256_storeu_pd(lanes.balance.data() + at, _mm256_add_pd(after, pay));
    _mm256_storeu_pd(lanes.total.data() + at, _mm256_add_pd(_mm256_loadu_pd(lanes.total.data() + at), pay));
}

__attribute__((target("avx2"))) void replayRoundedDayAvx2(const std::uint32_t* from, const std::uint32_t* to,
                                                          RoundedLanes& lanes) {
    double* balance = lanes.balance.data();
    double* lowest = lanes.lowest.data();
    double* total = lanes.total.data();
    const std::size_t size = 4 * lanes.vectors;
    // The day's first run, from 0.
    const auto first = static_cast<std::size_t>(*from >> kSpinShift);
    if (from != to && (*from & kSupportBit) == 0 && first < lanes.fromZero) {
        const double* after = lanes.costsFromZero.data() + first * size;
        const double* payout = lanes.payout[*from & kClassMask].data();
        for (std::size_t v = 0; v < lanes.vectors; ++v) afterNormalRun(lanes, v, _mm256_loadu_pd(after + 4 * v), payout);
        ++from;
    }
    for (const std::uint32_t* e = from; e != to; ++e) {
        const std::int64_t spins = *e >> kSpinShift;
        const double* payout = lanes.payout[*e & kClassMask].data();
        if ((*e & kSupportBit) == 0) {
            for (std::size_t v = 0; v < lanes.vectors; ++v) {
                LaneSums<1> sums;
                loadCost(lanes, v, 0, sums);
                __m256d after[1];
                laneSums(sums, spins, after);
                afterNormalRun(lanes, v, after[0], payout);
            }
        } else {
            for (std::size_t v = 0; v < lanes.vectors; ++v) {
                const std::size_t at = 4 * v;
                __m256d b = _mm256_loadu_pd(balance + at);
                __m256d t = _mm256_loadu_pd(total + at);
                if (lanes.anyDelta[v] != 0) {
                    // The balance and the total side by side.
                    LaneSums<2> sums;
                    sums.x[0] = b;
                    sums.x[1] = t;
                    const __m256d d = _mm256_loadu_pd(lanes.delta.data() + at);
                    const int nonzero = ~_mm256_movemask_pd(_mm256_cmp_pd(d, _mm256_setzero_pd(), _CMP_EQ_OQ)) & 0xf;
                    for (int k = 0; k < 2; ++k) {
                        sums.d[k] = d;
                        sums.dField[k] = loadWords(lanes.deltaField.data() + at);
                        sums.dBit[k] = loadWords(lanes.deltaBit.data() + at);
                        sums.dExact[k] = _mm256_loadu_pd(lanes.deltaExact.data() + at);
                        sums.lanes[k] = nonzero;
                        for (int lane = 0; lane < 4; ++lane) {
                            sums.scalar[k][lane] = &lanes.balls[at + static_cast<std::size_t>(lane)]->supportDelta;
                        }
                    }
                    __m256d after[2];
                    laneSums(sums, spins, after);
                    b = after[0];
                    t = after[1];
                }
                const __m256d pay = _mm256_loadu_pd(payout + at);
                _mm256_storeu_pd(balance + at, _mm256_add_pd(b, pay));
                _mm256_storeu_pd(total + at, _mm256_add_pd(t, pay));
            }
        }
    }
    (void)lowest;
}


// Most spins of a day's first run that the table from 0 holds, and most
// entries of the table over all lanes (2 MiB).
constexpr std::size_t kMostFromZero = 4096;
constexpr std::size_t kMostFromZeroEntries = std::size_t{1} << 18;

RoundedLanes roundedLanes(std::span<const RoundedBalls> rounded, const RunRecord& record) {
    RoundedLanes lanes;
    lanes.vectors = (rounded.size() + 3) / 4;
    const std::size_t size = 4 * lanes.vectors;
    lanes.balance.assign(size, 0.0);
    lanes.lowest.assign(size, 0.0);
    lanes.total.assign(size, 0.0);
    for (std::size_t i = 0; i < size; ++i) {
        // Spare lanes repeat the last group; what they compute is not read.
        const RoundedBalls& g = rounded[std::min(i, rounded.size() - 1)];
        lanes.balls.push_back(&g);
        lanes.cost.push_back(g.negativeCost.value);
        lanes.delta.push_back(g.supportDelta.value);
        const LaneAddend cost = laneAddend(g.negativeCost);
        const LaneAddend delta = laneAddend(g.supportDelta);
        lanes.costField.push_back(cost.field);
        lanes.deltaField.push_back(delta.field);
        lanes.costBit.push_back(cost.bit);
        lanes.deltaBit.push_back(delta.bit);
        lanes.costExact.push_back(cost.exact);
        lanes.deltaExact.push_back(delta.exact);
        for (std::size_t c = 0; c < record.classRounds.size(); ++c) lanes.payout[c].push_back(g.payouts[c]);
    }
    for (std::size_t v = 0; v < lanes.vectors; ++v) {
        std::uint8_t any = 0;
        for (std::size_t lane = 0; lane < 4; ++lane) any |= lanes.delta[4 * v + lane] != 0 ? 1 : 0;
        lanes.anyDelta.push_back(any);
    }
    std::uint32_t dayStart = 0;
    for (const RecordedDay& day : record.days) {
        if (day.eventEnd != dayStart) {
            const auto spins = static_cast<std::size_t>(record.events[dayStart] >> kSpinShift);
            if (spins < kMostFromZero) lanes.fromZero = std::max(lanes.fromZero, spins + 1);
        }
        dayStart = day.eventEnd;
    }
    lanes.fromZero = std::min(lanes.fromZero, kMostFromZeroEntries / size);
    // One real subtraction after another, as the day plays them.
    lanes.costsFromZero.resize(lanes.fromZero * size);
    for (std::size_t i = 0; i < size; ++i) {
        double balls = 0;
        for (std::size_t n = 0; n < lanes.fromZero; ++n) {
            lanes.costsFromZero[n * size + i] = balls;
            balls += lanes.cost[i];
        }
    }
    return lanes;
}

#endif  // PACHISIM_LANE_SUMS

// The payout total of an exact group, from the counts of the record: the
// sum of all its support deltas and payouts, exact in any order.
double exactTotal(const RunRecord& record, const BallsGroup& group) {
    double total = static_cast<double>(record.supportSpins) * group.supportDelta.value;
    for (std::size_t c = 0; c < record.classRounds.size(); ++c) {
        total += static_cast<double>(record.hitsByPayout[c]) * group.payouts[c];
    }
    // The sum of no addend at all is +0, as the run's total starts.
    return total + 0.0;
}

}  // namespace

bool sameEvents(const RunParameters& a, const RunParameters& b) {
    return a.playHours == b.playHours && a.carryOver == b.carryOver && a.dayCount == b.dayCount &&
           sameMachine(machineOf(a), machineOf(b));
}

void recordRun(const RunParameters& parameters, RandomSource& source, RunRecord& record, SimdLevel level) {
    record.parameters = parameters;
    record.start = source;
    record.days.clear();
    record.events.resize(record.events.capacity());
    const Machine& machine = machineOf(parameters);
    const PayoutClasses classes = payoutClasses(machine);
    EventWriter writer{&record.events, classes.ofRow.data(), record.events.data(),
                       record.events.data() + record.events.size()};
    fast::BlockStream blocks(source, level, machine);
    const fast::DayRules rules = fast::dayRules(parameters, machine, blocks);
    fast::DayCounts day;
    for (std::int32_t dayNumber = 0; dayNumber < parameters.dayCount; ++dayNumber) {
        const auto firstHitsBefore = static_cast<double>(day.firstHits);
        fast::playDay(rules, blocks, day, writer);
        RecordedDay recorded;
        recorded.eventEnd = static_cast<std::uint32_t>(writer.cursor - record.events.data());
        recorded.spins = static_cast<double>(day.daySpins);
        recorded.firstHits = static_cast<double>(day.firstHits) - firstHitsBefore;
        recorded.longestChain = day.dayLongestChain;
        record.days.push_back(recorded);
    }
    blocks.release();
    record.events.resize(static_cast<std::size_t>(writer.cursor - record.events.data()));
    record.firstHits = static_cast<double>(day.firstHits);
    record.longestChain = day.longestChain;
    record.normalSpins = writer.normalSpins;
    record.supportSpins = writer.supportSpins;
    record.classRounds = classes.rounds;
    record.hitsByPayout.assign(writer.hits.begin(), writer.hits.begin() + static_cast<std::ptrdiff_t>(classes.rounds.size()));
}

void recordRun(const RunParameters& parameters, RandomSource& source, RunRecord& record) {
    recordRun(parameters, source, record, bestSimdLevel());
}

RunRecord recordRun(const RunParameters& parameters, RandomSource& source) {
    RunRecord record;
    recordRun(parameters, source, record);
    return record;
}

void replayRun(const RunRecord& record, std::span<const RunParameters> variants, std::span<RunTally> tallies,
               const VariantDayObserver& observer) {
    replayRun(record, variants, tallies, observer, bestSimdLevel());
}

void replayRun(const RunRecord& record, std::span<const RunParameters> variants, std::span<RunTally> tallies,
               const VariantDayObserver& observer, SimdLevel level) {
    const std::size_t count = std::min(variants.size(), tallies.size());

    // Groups of the variants that share their balls; the others are played.
    std::vector<std::pair<BallsKey, std::size_t>> keyed;
    std::vector<std::size_t> played;
    for (std::size_t i = 0; i < count; ++i) {
        if (sameEvents(record.parameters, variants[i])) {
            keyed.emplace_back(ballsKey(variants[i]), i);
        } else {
            played.push_back(i);
        }
    }
    std::sort(keyed.begin(), keyed.end());
    std::vector<BallsGroup> groups;
    for (std::size_t k = 0; k < keyed.size(); ++k) {
        if (k == 0 || keyed[k].first != keyed[k - 1].first) {
            groups.push_back(ballsGroup(record, variants[keyed[k].second]));
        }
        groups.back().members.push_back(keyed[k].second);
    }

    ExactBalls exact;
    std::vector<std::size_t> exactGroups;
    std::vector<RoundedBalls> rounded;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const BallsGroup& group = groups[g];
        if (group.exactBalls) {
            exactGroups.push_back(g);
            exact.step[0].push_back(group.negativeCost.value);
            exact.step[1].push_back(group.supportDelta.value);
            for (std::size_t c = 0; c < record.classRounds.size(); ++c) exact.payout[c].push_back(group.payouts[c]);
        } else {
            RoundedBalls balls;
            balls.group = g;
            balls.negativeCost = SteppedAddend(group.negativeCost.value);
            balls.supportDelta = SteppedAddend(group.supportDelta.value);
            balls.payouts = group.payouts;
            rounded.push_back(balls);
        }
    }
    exact.count = exactGroups.size();
    exact.balance.assign(exact.count, 0.0);
    exact.lowest.assign(exact.count, 0.0);
#if PACHISIM_LANE_SUMS
    const bool avx2 = level != SimdLevel::Scalar && simdLevelSupported(SimdLevel::Avx2);
    RoundedLanes lanes = avx2 && !rounded.empty() ? roundedLanes(rounded, record) : RoundedLanes{};
#else
    (void)level;  // without the lane sums every level replays the same way
#endif

    for (std::size_t i = 0; i < count; ++i) tallies[i] = RunTally{};
    std::vector<double> closingBalance(groups.size()), closingLowest(groups.size());
    std::uint32_t dayStart = 0;
    for (std::size_t d = 0; d < record.days.size(); ++d) {
        const RecordedDay& day = record.days[d];
        const std::uint32_t* from = record.events.data() + dayStart;
        const std::uint32_t* to = record.events.data() + day.eventEnd;
        dayStart = day.eventEnd;

        if (exact.count != 0) {
            std::fill(exact.balance.begin(), exact.balance.end(), 0.0);
            std::fill(exact.lowest.begin(), exact.lowest.end(), 0.0);
#if PACHISIM_LANE_SUMS
            if (avx2) {
                replayExactDayAvx2(from, to, exact);
            } else {
                replayExactDayPlain(from, to, exact);
            }
#else
            replayExactDayPlain(from, to, exact);
#endif
            for (std::size_t k = 0; k < exact.count; ++k) {
                closingBalance[exactGroups[k]] = exact.balance[k];
                closingLowest[exactGroups[k]] = exact.lowest[k];
            }
        }
        if (!rounded.empty()) {
#if PACHISIM_LANE_SUMS
            if (avx2) {
                std::fill(lanes.balance.begin(), lanes.balance.end(), 0.0);
                std::fill(lanes.lowest.begin(), lanes.lowest.end(), 0.0);
                replayRoundedDayAvx2(from, to, lanes);
                for (std::size_t k = 0; k < rounded.size(); ++k) {
                    rounded[k].balance = lanes.balance[k];
                    rounded[k].lowest = lanes.lowest[k];
                    rounded[k].total = lanes.total[k];
                }
            } else
#endif
            {
                for (RoundedBalls& balls : rounded) {
                    balls.balance = 0;
                    balls.lowest = 0;
                }
                replayRoundedDay(from, to, rounded);
            }
            for (const RoundedBalls& balls : rounded) {
                closingBalance[balls.group] = balls.balance;
                closingLowest[balls.group] = balls.lowest;
            }
        }

        // Each variant settles the day from its group's balls.
        for (std::size_t g = 0; g < groups.size(); ++g) {
            MachineState closing;
            closing.ballBalance = closingBalance[g];
            closing.lowestBalance = closingLowest[g];
            for (const std::size_t i : groups[g].members) {
                const DayOutcome outcome = settleDay(closing, variants[i]);
                recordDay(tallies[i], outcome);
                if (observer) {
                    observer(i, DayReport{static_cast<std::int32_t>(d + 1), day.spins, day.firstHits,
                                          day.longestChain, outcome});
                }
            }
        }
    }

    std::vector<double> totals(groups.size());
    for (const std::size_t g : exactGroups) totals[g] = exactTotal(record, groups[g]);
    for (const RoundedBalls& balls : rounded) totals[balls.group] = balls.total;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        for (const std::size_t i : groups[g].members) {
            tallies[i].firstHits = record.firstHits;
            tallies[i].totalPayoutBalls = totals[g];
            tallies[i].longestChain = record.longestChain;
        }
    }

    for (const std::size_t i : played) {
        RandomSource source = record.start;
        DayObserver forward;
        if (observer) forward = [&observer, i](const DayReport& report) { observer(i, report); };
        tallies[i] = simulateRun(variants[i], source, forward);
    }
}

}  // namespace pachisim
