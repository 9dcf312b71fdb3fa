// The exact expected values of a machine against known figures and against
// the simulation: for every built-in machine (with and without its time
// trigger) the simulated balls per first hit fall within 4 standard errors
// of the Markov chain's value.
#include "pachisim/machine_expectation.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "pachisim/builtin_machines.hpp"
#include "pachisim/simulation.hpp"
#include "run_checks.hpp"

namespace pachisim {
namespace {

TEST(MachineExpectation, MiraxioAt71Balls) {
    const auto e = expectedValues(defaultMachine(), 71, 0);
    ASSERT_TRUE(e.has_value());
    EXPECT_NEAR(e->ballsPerFirstHit, 1915.96, 0.005);
    EXPECT_DOUBLE_EQ(e->firstHitsPerPeriod, 1.0);
    EXPECT_NEAR(e->normalSpinsPerPeriod, 4294967296.0 / normalHitBound, 1e-9);
    EXPECT_NEAR(e->continuation, 1.0 - 1.0 / e->meanChain, 1e-15);
    EXPECT_NEAR(e->borderOwnBalls, 250.0 / e->payoutPerNormalSpin, 1e-12);
    EXPECT_NEAR(cashBorder(*e, 4.0), e->borderOwnBalls, 1e-12);
    EXPECT_NEAR(cashBorder(*e, 3.0), 1000.0 / (e->payoutPerNormalSpin * 3.0), 1e-12);
    // The support deltas count: each support spin adds the delta.
    const auto withDelta = expectedValues(defaultMachine(), 71, -1);
    ASSERT_TRUE(withDelta.has_value());
    EXPECT_NEAR(withDelta->ballsPerFirstHit, e->ballsPerFirstHit - e->supportSpinsPerPeriod, 1e-9);
}

// A machine with nothing but a sure chain of one: 1 in 10, every hit 10
// rounds into a 時短 of 0 spins. Each first hit pays 10 rounds exactly.
TEST(MachineExpectation, ChainOfOneByHand) {
    MachineDescription d;
    d.name = "一回";
    d.normalOdds = 10;
    d.normalOutcome = {OutcomeRow{100, 10, PlayMode::TimeShortening, std::nullopt, 0}};
    ASSERT_FALSE(checkMachineDescription(d).has_value());
    const auto e = expectedValues(*compileMachine(d), 100, 5);
    ASSERT_TRUE(e.has_value());
    EXPECT_DOUBLE_EQ(e->ballsPerFirstHit, 1000);
    EXPECT_DOUBLE_EQ(e->meanChain, 1);
    EXPECT_DOUBLE_EQ(e->continuation, 0);
    EXPECT_DOUBLE_EQ(e->supportSpinsPerPeriod, 0);
}

// A chain that can hardly end is refused.
TEST(MachineExpectation, EndlessChainsAreRefused) {
    MachineDescription d;
    d.name = "無限";
    d.normalOdds = 100;
    d.highOdds = 2;
    d.normalOutcome = {OutcomeRow{100, 10, PlayMode::ProbabilityChange, std::nullopt, std::nullopt}};
    const auto problem = checkMachineDescription(d);
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->messageKey, "machine.error.endless");
    d.highSpinCap = 5;  // the cap ends it, into 40 spins of 時短 and back
    EXPECT_FALSE(checkMachineDescription(d).has_value());
}

// totalPayoutBalls / firstHits of many long runs with carry-over, and its
// standard error by the ratio estimator over the runs. Long days make the
// one Normal period that closing time cuts short negligible (the exact
// value ignores closing time); the time trigger's count starts each day.
void expectSimulationNearExact(const Machine& machine, const std::string& what) {
    SCOPED_TRACE(what);
    const double balls = machine.description.ballsPerRound;
    const auto exact = expectedValues(machine, balls, -0.5);
    ASSERT_TRUE(exact.has_value());
    RunParameters p = parseRunParameters(defaultParameterTexts());
    p.machine = &machine;
    p.ballsPerRound = balls;
    p.supportBallDelta = -0.5;
    p.carryOver = 1;
    p.dayCount = 1;
    p.playHours = 2000;  // 500,000 Normal spins a run; beyond the form's limit, which the engine does not need
    const int runs = testing::kSanitized ? 8 : 40;
    std::vector<double> payouts, firstHits;
    for (int r = 0; r < runs; ++r) {
        RandomSource source;
        source.seed(1000u + static_cast<std::uint32_t>(r));
        const RunTally tally = simulateRun(p, source);
        payouts.push_back(tally.totalPayoutBalls);
        firstHits.push_back(tally.firstHits);
    }
    double sumPayout = 0, sumFirst = 0;
    for (int r = 0; r < runs; ++r) {
        sumPayout += payouts[static_cast<std::size_t>(r)];
        sumFirst += firstHits[static_cast<std::size_t>(r)];
    }
    const double ratio = sumPayout / sumFirst;
    double squares = 0;
    for (int r = 0; r < runs; ++r) {
        const double residual = payouts[static_cast<std::size_t>(r)] - ratio * firstHits[static_cast<std::size_t>(r)];
        squares += residual * residual;
    }
    const double meanFirst = sumFirst / runs;
    const double se = std::sqrt(squares / (runs - 1) / runs) / meanFirst;
    EXPECT_LT(std::fabs(ratio - exact->ballsPerFirstHit), 4 * se)
        << "simulated " << ratio << " exact " << exact->ballsPerFirstHit << " se " << se;
    EXPECT_GT(se, 0);
}

TEST(MachineExpectation, SimulationFallsWithinFourStandardErrors) {
    for (const BuiltinMachine& builtin : builtinMachines()) {
        MachineDescription d = builtin.description();
        expectSimulationNearExact(*compileMachine(d), std::string(builtin.id));
        if (d.timeTrigger) {
            d.timeTrigger.reset();
            expectSimulationNearExact(*compileMachine(d), std::string(builtin.id) + " without its time trigger");
        }
    }
}

}  // namespace
}  // namespace pachisim
