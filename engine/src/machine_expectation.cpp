// The Markov chain of a machine: each kind of support stretch (its mode and
// its cap or length) is a state; a stretch of n spins at hit probability p
// ends with a hit with probability 1 - (1 - p)^n after (1 - (1 - p)^n) / p
// spins on average, and the hit's row picks the next state.

#include "pachisim/machine_expectation.hpp"

#include <cmath>
#include <map>
#include <utility>

namespace pachisim {
namespace {

constexpr double kOutputs = 4294967296.0;

using StretchKey = std::pair<PlayMode, std::int64_t>;

// One state per distinct stretch: `index` maps a stretch to its place in `stretches`, and that
// place is its row and column in the equations. Two rows that both lead to 100 short spins share a
// state.
struct Chain {
    const Machine& machine;
    std::map<StretchKey, std::size_t> index;
    std::vector<StretchKey> stretches;

    std::size_t add(PlayMode mode, double spins) {
        const StretchKey key{mode, static_cast<std::int64_t>(spins)};
        const auto [at, added] = index.emplace(key, stretches.size());
        if (added) stretches.push_back(key);
        return at->second;
    }
};

// Uses the compiled bound, not 1 / odds, so it is the exact share of outputs that hit: 2^30 of
// them give 0.25.
double hitProbability(const Machine& m, PlayMode mode) {
    return static_cast<double>(m.hitBound[static_cast<std::size_t>(mode)]) / kOutputs;
}

// The probability of each row among the hits drawn in `mode`.
std::vector<double> rowProbabilities(const Machine& m, PlayMode mode) {
    const auto at = static_cast<std::size_t>(mode);
    std::vector<double> q;
    double below = 0;
    const double hits = static_cast<double>(m.hitBound[at]);
    for (std::size_t r = 0; r < m.rowsOf(mode).size(); ++r) {
        // The last row has no stored bound and ends at hitBound. A bound of 2^30 with 2^31 hits
        // gives 0.5 and 0.5.
        const double bound = r < m.rowBounds[at].size() ? static_cast<double>(m.rowBounds[at][r]) : hits;
        q.push_back((bound - below) / hits);
        below = bound;
    }
    return q;
}

// Solves (I - T) x = c for the three right-hand sides at once, by Gaussian
// elimination with partial pivoting; false when the system is singular.
bool solve(std::vector<std::vector<double>> a, std::vector<std::array<double, 3>>& x) {
    const std::size_t n = a.size();
    for (std::size_t col = 0; col < n; ++col) {
        std::size_t pivot = col;
        for (std::size_t r = col + 1; r < n; ++r) {
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        }
        // Negated so that a NaN pivot also counts as singular.
        if (!(std::fabs(a[pivot][col]) > 1e-12)) return false;
        std::swap(a[pivot], a[col]);
        std::swap(x[pivot], x[col]);
        // Clears the column above the pivot as well as below, so only the diagonal is left and no
        // back substitution is needed.
        for (std::size_t r = 0; r < n; ++r) {
            if (r == col || a[r][col] == 0) continue;
            const double f = a[r][col] / a[col][col];
            for (std::size_t k = col; k < n; ++k) a[r][k] -= f * a[col][k];
            for (std::size_t k = 0; k < 3; ++k) x[r][k] -= f * x[col][k];
        }
    }
    for (std::size_t r = 0; r < n; ++r) {
        for (std::size_t k = 0; k < 3; ++k) x[r][k] /= a[r][r];
    }
    return true;
}

}  // namespace

// Works over one period, from an entry into Normal to the next: it first solves what each support
// stretch brings until Normal returns, then adds the Normal part that comes before. The result is
// empty when the system is singular or the support spins pass the limit.
std::optional<MachineExpectation> expectedValues(const Machine& m, double ballsPerRound, double supportBallDelta) {
    Chain chain{m, {}, {}};
    // Every stretch a row, a cap or the trigger can start, and what follows them.
    for (const PlayMode mode : {PlayMode::Normal, PlayMode::ProbabilityChange}) {
        for (const MachineRow& row : m.rowsOf(mode)) chain.add(row.next, row.stretchSpins);
    }
    // Where a high stretch goes when its cap passes without a hit. Every stretch must be added
    // before n is taken, since index.at below throws for one that is not there.
    const std::size_t afterCap = chain.add(PlayMode::TimeShortening, m.shortSpinsAfterCap);
    const std::size_t trigger =
        m.hasTimeTrigger ? chain.add(PlayMode::TimeShortening, m.triggerShortSpins) : chain.stretches.size();
    const std::size_t n = chain.stretches.size();

    // Unknowns per stretch, to the next entry into Normal: 0 payout balls,
    // 1 hits, 2 support spins.
    std::vector<std::vector<double>> a(n, std::vector<double>(n, 0.0));
    std::vector<std::array<double, 3>> x(n, {0.0, 0.0, 0.0});
    for (std::size_t s = 0; s < n; ++s) {
        const auto [mode, spins] = chain.stretches[s];
        const double p = hitProbability(m, mode);
        const double none = std::pow(1.0 - p, static_cast<double>(spins));
        const double hit = 1.0 - none;
        // With p = 0.5 and 2 spins, none is 0.25, hit is 0.75 and the average is 1.5 spins. A
        // stretch of 0 spins gives a hit chance of 0 and goes straight on.
        const double expectedSpins = hit / p;
        a[s][s] += 1.0;
        x[s][0] += supportBallDelta * expectedSpins;
        x[s][2] += expectedSpins;
        const std::vector<double> q = rowProbabilities(m, mode);
        const std::vector<MachineRow>& rows = m.rowsOf(mode);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const double w = hit * q[r];
            // Subtracted, not assigned, because several rows may lead to the same stretch, even
            // the one they are drawn in.
            a[s][chain.index.at({rows[r].next, static_cast<std::int64_t>(rows[r].stretchSpins)})] -= w;
            x[s][0] += w * ballsPerRound * rows[r].rounds;
            x[s][1] += w;
        }
        // A short stretch without a hit falls back to Normal, which ends the period and is no
        // state, so it adds nothing here.
        if (mode == PlayMode::ProbabilityChange) a[s][afterCap] -= none;
    }
    if (!solve(a, x)) return std::nullopt;

    MachineExpectation e;
    const double pNormal = hitProbability(m, PlayMode::Normal);
    const std::vector<double> q = rowProbabilities(m, PlayMode::Normal);
    double payoutAfterFirst = 0, hitsAfterFirst = 0, spinsAfterFirst = 0;
    for (std::size_t r = 0; r < m.normalRows.size(); ++r) {
        const MachineRow& row = m.normalRows[r];
        const std::size_t s = chain.index.at({row.next, static_cast<std::int64_t>(row.stretchSpins)});
        payoutAfterFirst += q[r] * (ballsPerRound * row.rounds + x[s][0]);
        hitsAfterFirst += q[r] * (1.0 + x[s][1]);
        spinsAfterFirst += q[r] * x[s][2];
    }
    if (m.hasTimeTrigger) {
        // Normal ends with a hit, or the trigger starts its stretch after triggerNormalSpins
        // misses. With pNormal 0.5 and 2 spins, 0.75 of the periods hit in Normal, and a period
        // has 1.5 Normal spins on average.
        const double none = std::pow(1.0 - pNormal, m.triggerNormalSpins);
        const double hitFirst = 1.0 - none;
        const double triggerHit = 1.0 - std::pow(1.0 - hitProbability(m, PlayMode::TimeShortening), m.triggerShortSpins);
        e.normalSpinsPerPeriod = hitFirst / pNormal;
        // A hit in the trigger's stretch counts as the first hit of its period too.
        e.firstHitsPerPeriod = hitFirst + none * triggerHit;
        e.hitsPerPeriod = hitFirst * hitsAfterFirst + none * x[trigger][1];
        e.payoutPerPeriod = hitFirst * payoutAfterFirst + none * x[trigger][0];
        e.supportSpinsPerPeriod = hitFirst * spinsAfterFirst + none * x[trigger][2];
    } else {
        e.normalSpinsPerPeriod = 1.0 / pNormal;
        e.firstHitsPerPeriod = 1.0;
        e.hitsPerPeriod = hitsAfterFirst;
        e.payoutPerPeriod = payoutAfterFirst;
        e.supportSpinsPerPeriod = spinsAfterFirst;
    }
    const bool finite = std::isfinite(e.payoutPerPeriod) && std::isfinite(e.hitsPerPeriod) &&
                        std::isfinite(e.supportSpinsPerPeriod) && e.supportSpinsPerPeriod >= 0;
    if (!finite || e.supportSpinsPerPeriod > mostSupportSpinsPerNormalSpin * e.normalSpinsPerPeriod) {
        return std::nullopt;
    }
    e.ballsPerFirstHit = e.payoutPerPeriod / e.firstHitsPerPeriod;
    e.meanChain = e.hitsPerPeriod / e.firstHitsPerPeriod;
    // Takes the chance of going on to be the same after each hit: a mean of 4 hits gives 0.75.
    e.continuation = 1.0 - 1.0 / e.meanChain;
    e.payoutPerNormalSpin = e.payoutPerPeriod / e.normalSpinsPerPeriod;
    // The number of Normal spins whose payout comes to 250 balls: 20 at 12.5 balls per spin. A
    // payout of 0 makes it infinite.
    e.borderOwnBalls = 250.0 / e.payoutPerNormalSpin;
    return e;
}

// At 12.5 balls per Normal spin, a rate of 4 gives 20 and a rate of 2.5 gives 32: the lower the
// rate, the higher the border.
double cashBorder(const MachineExpectation& e, double exchangeRate) {
    return 1000.0 / (e.payoutPerNormalSpin * exchangeRate);
}

}  // namespace pachisim
