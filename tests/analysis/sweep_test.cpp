// The sweep: its checks and limits, results that do not depend on the
// executor's order, and cooperative cancellation.
#include "pachisim/analysis/sweep.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <thread>
#include <vector>

#include "pachisim/simulation.hpp"
#include "support/executors.hpp"

namespace pachisim::analysis {
namespace {

ParameterTexts shortDays() {
    ParameterTexts texts = defaultParameterTexts();
    texts.texts[indexOf(Condition::PlayHours)] = "1";
    texts.texts[indexOf(Condition::DayCount)] = "6";
    return texts;
}

SweepPlan plan(const char* vary, std::int64_t runs, ParameterTexts texts = shortDays()) {
    auto p = planSweep(texts, parseVary(vary).value(), runs);
    EXPECT_TRUE(p.ok()) << p.error().message;
    return p.value();
}

using testsupport::BackwardsExecutor;

TEST(RunSweep, SameResultOnAnyExecutor) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    GTEST_SKIP() << "the WebAssembly build has no threads";
#endif
    const SweepPlan p = plan("spin-rate=16:22:2", 5);
    SerialExecutor serial;
    BackwardsExecutor backwards;
    const auto a = runSweep(p, 77, serial);
    const auto b = runSweep(p, 77, backwards);
    ASSERT_TRUE(a.ok() && b.ok());
    ASSERT_EQ(a->values.size(), 4u);
    for (std::size_t g = 0; g < a->values.size(); ++g) {
        EXPECT_EQ(a->values[g].daily.mean, b->values[g].daily.mean);
        EXPECT_EQ(a->values[g].daily.standardError, b->values[g].daily.standardError);
        EXPECT_EQ(a->values[g].percentiles, b->values[g].percentiles);
        EXPECT_EQ(a->values[g].figureMeans, b->values[g].figureMeans);
    }
    EXPECT_EQ(lastSeed(*a), 81u);
}

// A serial executor that asks for `n` items at least, so that a sweep splits
// its grid into chunks.
class ChunkingExecutor final : public Executor {
public:
    explicit ChunkingExecutor(std::size_t n) : n_(n) {}
    void forEach(std::size_t count, const std::function<void(std::size_t)>& body) override {
        for (std::size_t i = 0; i < count; ++i) body(i);
    }
    std::size_t concurrency() const override { return n_; }

private:
    std::size_t n_;
};

void expectSameStatistics(const SweepResult& a, const SweepResult& b) {
    ASSERT_EQ(a.values.size(), b.values.size());
    for (std::size_t g = 0; g < a.values.size(); ++g) {
        SCOPED_TRACE(g);
        const ValueStatistics& x = a.values[g];
        const ValueStatistics& y = b.values[g];
        EXPECT_EQ(std::bit_cast<std::uint64_t>(x.daily.mean), std::bit_cast<std::uint64_t>(y.daily.mean));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(x.daily.standardError),
                  std::bit_cast<std::uint64_t>(y.daily.standardError));
        EXPECT_EQ(x.hourly, y.hourly);
        EXPECT_EQ(x.percentiles, y.percentiles);
        EXPECT_EQ(x.aheadRuns, y.aheadRuns);
        EXPECT_EQ(x.figureMeans, y.figureMeans);
    }
    EXPECT_EQ(a.breakEven.has_value(), b.breakEven.has_value());
    if (a.breakEven && b.breakEven) {
        EXPECT_EQ(a.breakEven->value, b.breakEven->value);
    }
}

// Replaying the money of each seed gives what playing every run gives, for
// every condition, with the grid in one piece or split into chunks.
TEST(RunSweep, ReplayGivesWhatFullRunsGive) {
    const char* grids[] = {"exchange-rate=0.5:4:0.5",  "spin-rate=16:22:0.7",    "balls-per-round=0:200:40",
                           "support-delta=-10:10:2.5", "saved-balls=0:5000:1250", "play-hours=0.5:2:0.5"};
    ParameterTexts texts = shortDays();
    texts.texts[indexOf(Condition::CarryOver)] = "0";
    for (const char* grid : grids) {
        SCOPED_TRACE(grid);
        SweepPlan p = plan(grid, 7, texts);
        SerialExecutor serial;
        p.replay = false;
        const auto full = runSweep(p, 123, serial);
        p.replay = true;
        const auto replayed = runSweep(p, 123, serial);
        ChunkingExecutor chunking(20);
        const auto chunked = runSweep(p, 123, chunking);
        ASSERT_TRUE(full.ok() && replayed.ok() && chunked.ok());
        expectSameStatistics(*full, *replayed);
        expectSameStatistics(*full, *chunked);
    }
}

TEST(RunSweep, OneRunPerValueIsThatRun) {
    const SweepPlan p = plan("exchange-rate=2:4:1", 1);
    SerialExecutor serial;
    const auto sweep = runSweep(p, 4294967295u, serial);
    ASSERT_TRUE(sweep.ok());
    for (std::size_t g = 0; g < p.gridParameters.size(); ++g) {
        RandomSource source;
        source.seed(4294967295u);
        const RunTally tally = simulateRun(p.gridParameters[g], source);
        EXPECT_EQ(sweep->values[g].daily.mean, tally.sumNetGain / 6);
    }
}

// No run starts once cancelled: full runs stop after the run that cancelled,
// a replayed seed after all the grid values of its seed (7 here).
TEST(RunSweep, CancelStopsTheRunsAndSaysSo) {
    for (const bool replay : {false, true}) {
        SCOPED_TRACE(replay);
        SweepPlan p = plan("spin-rate=16:22:1", 20);
        p.replay = replay;
        SerialExecutor serial;
        std::atomic<bool> cancel{false};
        int done = 0;
        RunControl control{[&] {
                               if (++done == 3) cancel = true;
                           },
                           &cancel};
        const auto sweep = runSweep(p, 1, serial, control);
        ASSERT_FALSE(sweep.ok());
        EXPECT_EQ(sweep.error().kind, ErrorKind::Cancelled);
        EXPECT_EQ(done, replay ? 7 : 3);
    }
}

TEST(PlanSweep, ChecksAndLimits) {
    struct Case { const char* vary; std::int64_t runs; const char* playHours; ErrorKind kind; const char* reason; };
    const Case cases[] = {
        {"spin-rate=14:16:1", 10, "1", ErrorKind::Usage, "spin-rate=14 breaks the rule of its field"},
        {"spin-rate=16:17:1", 10, "0", ErrorKind::BrokenRule, "打つ時間"},  // another field's rule
        {"spin-rate=16:17:1", 0, "1", ErrorKind::Usage, "out of range"},
        {"saved-balls=0:999:1", 1001, "1", ErrorKind::Usage, "at most 1000000 runs"},
        {"spin-rate=16:45:1", 1000, "20", ErrorKind::Usage, "billion spins"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vary);
        ParameterTexts texts = shortDays();
        texts.texts[indexOf(Condition::PlayHours)] = c.playHours;
        texts.texts[indexOf(Condition::DayCount)] = "1000";
        const auto p = planSweep(texts, parseVary(c.vary).value(), c.runs);
        ASSERT_FALSE(p.ok());
        EXPECT_EQ(p.error().kind, c.kind);
        EXPECT_NE(p.error().message.find(c.reason), std::string::npos) << p.error().message;
    }
}

}  // namespace
}  // namespace pachisim::analysis

namespace pachisim::analysis {
namespace {

// The border's interval covers at its stated rate: 400 sweeps of a small
// spin-rate case on seeds that do not overlap, each interval checked
// against the border of all their runs together (20 times as precise).
// The 95 % Wilson interval of the coverage must hold 95 % or lie above it.
TEST(BreakEvenCoverage, TheIntervalHoldsTheBorderAtItsStatedRate) {
    constexpr std::int64_t kSweeps = 400, kRuns = 10;
    ParameterTexts texts = defaultParameterTexts();
    texts.texts[indexOf(Condition::PlayHours)] = "12";
    texts.texts[indexOf(Condition::DayCount)] = "10";
    const auto whole = planSweep(texts, parseVary("spin-rate=16:20:1").value(), kSweeps * kRuns);
    ASSERT_TRUE(whole.ok());
    SerialExecutor serial;
    const auto all = runSweep(*whole, 1, serial);
    ASSERT_TRUE(all.ok() && all->breakEven.has_value());
    const double border = all->breakEven->value;

    const auto one = planSweep(texts, parseVary("spin-rate=16:20:1").value(), kRuns);
    ASSERT_TRUE(one.ok());
    std::int64_t covered = 0;
    for (std::int64_t k = 0; k < kSweeps; ++k) {
        const auto s = runSweep(*one, runSeed(1, static_cast<std::uint64_t>(k * kRuns)), serial);
        ASSERT_TRUE(s.ok());
        if (s->breakEven && s->breakEven->low <= border && border <= s->breakEven->high) ++covered;
    }
    RecordProperty("covered", static_cast<int>(covered));
    const Interval coverage = wilsonInterval(covered, kSweeps);
    EXPECT_GE(coverage.high, 0.95) << covered << " of " << kSweeps << " intervals hold " << border;
}

// The values replayed at once hold their day gains within maxReplayBytes
// whatever the thread count, every thread gets work where there is enough,
// and a chunk never has fewer than one value.
TEST(ReplayChunks, KeepTheReplayedDaysWithinTheLimitForAnyThreadCount) {
    struct Case { std::size_t values, runs; std::int32_t days; std::size_t threads; };
    const Case cases[] = {{1000, 1000, 1000, 1024}, {1000, 1000, 1000, 1}, {1000, 1000, 1000, 15},
                          {1000, 20, 1000, 15},     {30, 100, 1000, 15},    {1, 1, 1000, 1024},
                          {30, 1, 1, 64},           {1000, 1, 1000, 4},     {100000, 10, 1000, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.values << " values, " << c.runs << " runs, " << c.days << " days, "
                                        << c.threads << " threads");
        const std::size_t chunks = replayChunks(c.values, c.runs, c.days, c.threads);
        ASSERT_GE(chunks, 1u);
        ASSERT_LE(chunks, c.values);
        const std::size_t largestChunk = (c.values + chunks - 1) / chunks;
        const std::size_t atOnce = std::min(c.threads, c.runs * chunks);
        const std::size_t bytes = atOnce * largestChunk * sizeof(double) * static_cast<std::size_t>(c.days);
        if (largestChunk > 1) {
            EXPECT_LE(bytes, maxReplayBytes);
        }
        EXPECT_GE(c.runs * chunks, std::min(c.threads, c.runs * c.values));
    }
}

}  // namespace
}  // namespace pachisim::analysis
