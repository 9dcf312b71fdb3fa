// Recording a run's events: the fast day loop with a policy that writes
// one event per run of spins (the layout in replay_kernels.hpp).

#include <algorithm>

#include "fast_day.hpp"
#include "pachisim/replay.hpp"
#include "replay_kernels.hpp"

namespace pachisim {
namespace {

using replay::kClasses;
using replay::kMaxEventSpins;
using replay::kSpinShift;
using replay::kSupportBit;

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

}  // namespace pachisim
