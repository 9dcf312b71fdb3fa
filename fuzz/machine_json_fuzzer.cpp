// Fuzz target: machines in JSON, as the page's machine-sheet form and requests
// give them. A text that the reader refuses must name a problem (with a
// catalogue key); a text it accepts must describe a machine that the checks
// accept, that compiles and has finite exact values, and whose machine
// file reads back to the same description. (The runs of accepted machines
// are the machine files' target's.)

#include <cmath>
#include <variant>

#include "fuzz_support.hpp"
#include "pachisim/machine_expectation.hpp"
#include "pachisim/machine_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pachisim;
    const std::string_view input = fuzz::asText(data, size);
    const auto read = readMachineJson(input);
    if (const auto* error = std::get_if<MachineFileError>(&read)) {
        if (error->messageKey.empty() || error->english.empty() || error->line != 0) fuzz::fail("an empty refusal", input);
        return 0;
    }
    const MachineDescription& description = std::get<MachineDescription>(read);
    if (checkMachineDescription(description)) fuzz::fail("an accepted text that the checks refuse", input);
    const auto asFile = readMachineText(machineFileText(description));
    if (!std::holds_alternative<MachineDescription>(asFile) || std::get<MachineDescription>(asFile) != description)
        fuzz::fail("its machine file does not read back the same", input);
    const auto machine = compileMachine(description);
    const auto exact = expectedValues(*machine, description.ballsPerRound, 0);
    if (!exact || !std::isfinite(exact->ballsPerFirstHit)) fuzz::fail("no finite exact values", input);
    return 0;
}
