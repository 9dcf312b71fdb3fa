// The fast run: the shared day loop with a policy that keeps the balls.
// Each run of misses is one closed-form sum; hits add their payouts.

#include "fast_day.hpp"
#include "pachisim/repeated_sum.hpp"
#include "pachisim/simulation.hpp"

namespace pachisim {
namespace {

// What a run's money conditions fix for every spin.
struct MoneyRules {
    RepeatedAddend negativeCost;  // -(balls per Normal spin): x - c is x + (-c)
    RepeatedAddend supportDelta;  // balls per support spin
    std::array<double, fast::kMostRows> payouts;  // ballsPerRound x rounds of each row (DayRules::rows)
};

MoneyRules moneyRules(const RunParameters& p, const Machine& machine) {
    MoneyRules rules{};
    rules.negativeCost = RepeatedAddend(-(ballsPer1000Yen / p.spinRate));
    rules.supportDelta = RepeatedAddend(p.supportBallDelta);
    std::size_t r = 0;
    for (const std::vector<MachineRow>* table : {&machine.normalRows, &machine.supportRows}) {
        for (const MachineRow& row : *table) rules.payouts[r++] = p.ballsPerRound * row.rounds;
    }
    return rules;
}

// The balls of one day and the run's payout total, spin run by spin run.
//
// The balances start at +0 and are only ever added to; a rounded sum is -0
// only when both terms are, so they are never -0, and adding a zero of
// either sign leaves them as they are: a zero support delta is skipped.
struct Balls {
    const MoneyRules* rules;
    double ballBalance = 0;
    double lowestBalance = 0;
    double totalPayoutBalls = 0;  // of the whole run

    void normalRun(std::int64_t spins) {
        // The cost is never negative, so over a run the balance falls
        // monotonically and the lowest sample is the last one.
        ballBalance = addRepeatedly(ballBalance, rules->negativeCost, spins);
        if (ballBalance < lowestBalance) lowestBalance = ballBalance;
    }
    void supportRun(std::int64_t spins) {
        if (rules->supportDelta.value != 0) {
            ballBalance = addRepeatedly(ballBalance, rules->supportDelta, spins);
            totalPayoutBalls = addRepeatedly(totalPayoutBalls, rules->supportDelta, spins);
        }
    }
    void hit(std::size_t row) {
        const double payout = rules->payouts[row];
        ballBalance += payout;
        totalPayoutBalls += payout;
    }
};

// The day loop, compiled twice: for the portable x86-64 instruction set
// and, where the processor has them, with the bit instructions of BMI1,
// BMI2 and LZCNT (a count of trailing zeros that gives 64 for 0 with no
// test, shifts by a register without flags), which shorten each step from
// one hit to the next. Only integer instructions differ, so the results
// are the same bit for bit. (The scalar level plays the portable loop.)
void playDayPortable(const fast::DayRules& rules, fast::BlockStream& blocks, fast::DayCounts& day, Balls& balls) {
    fast::playDay(rules, blocks, day, balls);
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
__attribute__((target("bmi,bmi2,lzcnt"))) void playDayBmi(const fast::DayRules& rules, fast::BlockStream& blocks,
                                                          fast::DayCounts& day, Balls& balls) {
    fast::playDay(rules, blocks, day, balls);
}
#else
void playDayBmi(const fast::DayRules& rules, fast::BlockStream& blocks, fast::DayCounts& day, Balls& balls) {
    playDayPortable(rules, blocks, day, balls);
}
#endif

}  // namespace

RunTally simulateRun(const RunParameters& parameters, RandomSource& source, const DayObserver& observer,
                     SimdLevel level) {
    const Machine& machine = machineOf(parameters);
    fast::BlockStream blocks(source, level, machine);
    const fast::DayRules rules = fast::dayRules(parameters, machine, blocks);
    const MoneyRules money = moneyRules(parameters, machine);
    RunTally tally;
    fast::DayCounts day;
    Balls balls{&money};
    // The scalar level plays the portable loop too, so that the suites,
    // which compare every level with the reference, play both.
    const auto playDay = level != SimdLevel::Scalar && bitInstructionsSupported() ? playDayBmi : playDayPortable;
    for (std::int32_t dayNumber = 0; dayNumber < parameters.dayCount;) {
        ++dayNumber;
        const double firstHitsBefore = tally.firstHits;
        balls.ballBalance = 0;
        balls.lowestBalance = 0;
        playDay(rules, blocks, day, balls);
        // Counts of whole numbers are exact in doubles, so counting in
        // integers gives the same firstHits as adding 1 at a time.
        tally.firstHits = static_cast<double>(day.firstHits);
        tally.totalPayoutBalls = balls.totalPayoutBalls;
        tally.longestChain = day.longestChain;
        MachineState closing;
        closing.ballBalance = balls.ballBalance;
        closing.lowestBalance = balls.lowestBalance;
        const DayOutcome outcome = settleDay(closing, parameters);
        recordDay(tally, outcome);
        if (observer) {
            observer(DayReport{dayNumber, static_cast<double>(day.daySpins), tally.firstHits - firstHitsBefore,
                               day.dayLongestChain, outcome});
        }
    }
    blocks.release();
    return tally;
}

RunTally simulateRun(const RunParameters& parameters, RandomSource& source, const DayObserver& observer) {
    return simulateRun(parameters, source, observer, bestSimdLevel());
}

RunResults runSimulation(const RunParameters& parameters, RandomSource& source) {
    return summarizeRun(simulateRun(parameters, source), parameters.dayCount);
}

}  // namespace pachisim
