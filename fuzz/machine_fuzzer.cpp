// Fuzz target: machine files. The input is a machine file's text; a file
// that the reader refuses must name a problem (with a catalogue key), and
// a file it accepts must compile, have finite exact values, write out and
// read back to the same description, and play a short run whose reference
// path, fast path and replay agree bit for bit. Days and hours are small so
// that every input finishes quickly; the reader refuses machines whose
// chains would hardly end, so that carry-over always brings a day home.

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <variant>

#include "fuzz_support.hpp"
#include "pachisim/machine_expectation.hpp"
#include "pachisim/machine_file.hpp"
#include "pachisim/replay.hpp"
#include "pachisim/simulation.hpp"

namespace {

using namespace pachisim;

bool sameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

bool sameTally(const RunTally& a, const RunTally& b) {
    return sameBits(a.firstHits, b.firstHits) && sameBits(a.totalPayoutBalls, b.totalPayoutBalls) &&
           sameBits(a.longestChain, b.longestChain) && sameBits(a.bestWin, b.bestWin) &&
           sameBits(a.maxInvestment, b.maxInvestment) && sameBits(a.sumInvestment, b.sumInvestment) &&
           sameBits(a.sumNetGain, b.sumNetGain);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz::asText(data, size);
    const auto read = readMachineText(input);
    if (const auto* error = std::get_if<MachineFileError>(&read)) {
        if (error->messageKey.empty() || error->english.empty() || error->line < 0) fuzz::fail("an empty refusal", input);
        return 0;
    }
    const MachineDescription& description = std::get<MachineDescription>(read);
    if (checkMachineDescription(description)) fuzz::fail("an accepted file that the checks refuse", input);
    const auto rewritten = readMachineText(machineFileText(description));
    if (!std::holds_alternative<MachineDescription>(rewritten) || std::get<MachineDescription>(rewritten) != description)
        fuzz::fail("the file written out does not read back the same", input);
    const auto machine = compileMachine(description);
    const auto exact = expectedValues(*machine, description.ballsPerRound, 0);
    if (!exact || !std::isfinite(exact->ballsPerFirstHit)) fuzz::fail("no finite exact values", input);

    const std::uint32_t hash = fuzz::inputHash(input);
    RunParameters p = parseRunParameters(defaultParameterTexts());
    p.machine = machine.get();
    p.ballsPerRound = description.ballsPerRound;
    p.carryOver = static_cast<std::int32_t>(hash & 1);
    p.playHours = (hash & 2) != 0 ? 2 : 0.3;
    p.dayCount = 2;
    RandomSource start;
    start.seed(hash);
    RandomSource reference = start, fast = start, recorded = start;
    const RunTally expected = referencePlayRun(p, reference);
    if (!sameTally(simulateRun(p, fast), expected) || fast.position != reference.position || fast.words != reference.words)
        fuzz::fail("the fast run differs from the reference", input);
    RunRecord record;
    recordRun(p, recorded, record);
    RunParameters variant = p;
    variant.spinRate = 17.3;
    variant.supportBallDelta = -0.3;
    RandomSource variantSource = start;
    const RunTally variantExpected = referencePlayRun(variant, variantSource);
    const RunParameters variants[] = {p, variant};
    RunTally tallies[2];
    replayRun(record, variants, tallies);
    if (!sameTally(tallies[0], expected) || !sameTally(tallies[1], variantExpected))
        fuzz::fail("the replay differs from the reference", input);
    return 0;
}
