// A machine as data: its odds, lottery scale, outcome tables, stretches and
// time trigger (遊タイム), as a spin sheet gives them, and the compiled form
// that the reference run, the fast run and the replay read. ミラクシオ is the
// built-in default; with its description every result is what the machine
// constants of machine.hpp give.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pachisim {

enum class PlayMode : std::uint8_t { Normal, ProbabilityChange, TimeShortening };

// One row of an outcome table: `share` lottery numbers that pay `rounds`
// rounds and lead to `next` (ProbabilityChange, "high", or TimeShortening,
// "short"). A high row may set the cap of the stretch it starts (the ST
// count), a short row the length of its stretch (0: back to Normal before
// the next spin).
struct OutcomeRow {
    std::int32_t share = 0;
    std::int32_t rounds = 0;
    PlayMode next = PlayMode::ProbabilityChange;
    std::optional<std::int32_t> highSpins;
    std::optional<std::int32_t> shortSpins;

    friend bool operator==(const OutcomeRow&, const OutcomeRow&) = default;
};

// 遊タイム: after `normalSpins` Normal spins since the machine last entered
// Normal, a TimeShortening stretch of `shortSpins` spins.
struct TimeTrigger {
    std::int32_t normalSpins = 0;
    std::int32_t shortSpins = 0;

    friend bool operator==(const TimeTrigger&, const TimeTrigger&) = default;
};

// A machine as its file gives it; keys absent from the file are the empty
// optionals (the defaults of compileMachine) or the defaults below.
struct MachineDescription {
    std::string name;
    std::string description;
    double normalOdds = 0;              // 1 in normalOdds in Normal
    std::optional<double> highOdds;     // in ProbabilityChange
    std::optional<double> shortOdds;    // in TimeShortening; default normalOdds
    std::int32_t lotteryScale = 100;    // a draw gives 1 to odds x scale; 1 to scale hit
    std::vector<OutcomeRow> normalOutcome;                // hits drawn in Normal
    std::optional<std::vector<OutcomeRow>> supportOutcome;  // in the support modes; default normalOutcome
    std::int32_t highSpinCap = 10000;   // default cap of a ProbabilityChange stretch
    std::int32_t shortSpins = 40;       // default length of a TimeShortening stretch
    std::optional<std::int32_t> shortSpinsAfterCap;  // after a capped stretch; default shortSpins
    std::optional<TimeTrigger> timeTrigger;
    double ballsPerRound = 71;          // the machine's default 大当出玉

    friend bool operator==(const MachineDescription&, const MachineDescription&) = default;
};

// The limits of a machine description, each written once here: the reader
// of machine files, its messages and the checks of compileMachine use them.
struct WholeLimit {
    std::string_view key;
    std::int64_t least;
    std::int64_t most;
};

namespace machineLimits {
inline constexpr WholeLimit lotteryScale{"lottery-scale", 1, 1000000};
inline constexpr WholeLimit share{"share", 0, 1000000};
inline constexpr WholeLimit rounds{"rounds", 0, 100};
inline constexpr WholeLimit highSpinCap{"high-spin-cap", 1, 10000};
inline constexpr WholeLimit highSpins{"high-spins", 1, 10000};
inline constexpr WholeLimit shortSpins{"short-spins", 0, 10000};
inline constexpr WholeLimit shortSpinsAfterCap{"short-spins-after-cap", 0, 10000};
inline constexpr WholeLimit triggerNormalSpins{"normal-spins", 1, 10000};
inline constexpr WholeLimit triggerShortSpins{"short-spins", 1, 10000};
inline constexpr WholeLimit rows{"rows", 1, 64};          // rows of one outcome table
inline constexpr WholeLimit nameLength{"name", 1, 40};    // characters
inline constexpr WholeLimit descriptionLength{"description", 0, 1000};  // characters
inline constexpr std::size_t fileBytes = 65536;           // a machine file is at most 64 KiB
inline constexpr double leastOdds = 1;                    // every odds is above this
inline constexpr double oddsTimesScaleBelow = 2147483648.0;  // odds x scale is below 2^31
inline constexpr double leastBallsPerRound = 0;          // balls-per-round, as the 大当出玉 rule
inline constexpr double mostBallsPerRound = 200;
}  // namespace machineLimits

// What is wrong with a description: the key (a path such as
// "normal-outcome[2].share"), a catalogue key of the problem and its
// arguments. English text is given too, for callers without the catalogue.
struct MachineProblem {
    std::string key;
    std::string messageKey;
    std::vector<std::string> arguments;
    std::string english;
};

// The first problem of `description`, or none when it describes a machine.
std::optional<MachineProblem> checkMachineDescription(const MachineDescription& description);

// One resolved row: its last lottery number, its payout in rounds, where it
// leads and the length of the stretch it starts.
struct MachineRow {
    std::int32_t last = 0;       // the row covers the numbers after the previous row's last, to this
    double rounds = 0;
    PlayMode next = PlayMode::ProbabilityChange;
    double stretchSpins = 0;     // cap (high) or length (short) of the stretch it starts
};

// A checked description in the form the runs read. Index by PlayMode where
// an array has three entries.
struct Machine {
    MachineDescription description;
    std::string id;                     // a built-in machine's id; empty for one from a file
    std::array<double, 3> odds{};       // the odds drawn in each mode
    double scale = 100;                 // lotteryScale as a double
    std::vector<MachineRow> normalRows;   // hits drawn in Normal
    std::vector<MachineRow> supportRows;  // hits drawn in the support modes
    double shortSpinsAfterCap = 40;
    bool hasTimeTrigger = false;
    double triggerNormalSpins = 0;
    double triggerShortSpins = 0;

    // The fast path's view: an output k of the source is a hit in mode m
    // exactly when k < hitBound[m], and a hit of output k lies in row r of
    // its table when k < rowBounds[m][r] and not below the bound before.
    std::array<std::uint32_t, 3> hitBound{};
    std::array<std::vector<std::uint32_t>, 3> rowBounds;

    // The rows of the table that hits drawn in `mode` are classified by.
    const std::vector<MachineRow>& rowsOf(PlayMode mode) const {
        return mode == PlayMode::Normal ? normalRows : supportRows;
    }
};

// Compiles a description that checkMachineDescription accepts; `id` names a
// built-in machine (empty for a file).
std::shared_ptr<const Machine> compileMachine(const MachineDescription& description, std::string id = {});

// ミラクシオ, the machine every run plays unless told otherwise.
const Machine& defaultMachine();
const std::shared_ptr<const Machine>& defaultMachinePointer();

// The lottery number floor((u x odds) x scale) + 1 of output k, u = k x 2^-32,
// as drawLotteryNumber computes it.
std::int32_t lotteryNumberAt(std::uint32_t k, double odds, double scale);

// The least output whose lottery number is above `number` (2^32 when none
// is): outputs below it give `number` or less.
std::uint64_t outputBoundOf(std::int32_t number, double odds, double scale);

// True when two machines play the same: equal descriptions.
bool sameMachine(const Machine& a, const Machine& b);

}  // namespace pachisim
