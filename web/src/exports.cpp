// The C functions that the WebAssembly modules export to the page's worker.
// Each returns UTF-8 JSON text that stays valid until the next call.

#include <emscripten/emscripten.h>

#include <cstddef>
#include <string>

#include "binding.hpp"
#include "pachisim/fast_generator.hpp"

namespace {

std::string answer;  // the last answer, read by the caller before the next call
std::string part;    // the bytes of the last part of a split request
const pachisim::Machine* chosenMachine = nullptr;  // the machine of the next requests (none: ミラクシオ)

// Hands the progress of a request to the module's onProgress, if it has one.
EM_JS(void, reportProgress, (double done, double total), {
    if (Module["onProgress"]) Module["onProgress"](done, total);
});

pachisim::web::Progress moduleProgress() {
    return [](std::int64_t done, std::int64_t total) {
        reportProgress(static_cast<double>(done), static_cast<double>(total));
    };
}

}  // namespace

extern "C" {

// Every call takes the eight field texts first, in field order.

// One run with a seed text.
EMSCRIPTEN_KEEPALIVE const char* pachisim_run(const char* exchangeRate, const char* spinRate,
                                              const char* ballsPerRound, const char* supportBallDelta,
                                              const char* playHours, const char* savedBalls,
                                              const char* carryOver, const char* dayCount, const char* seed) {
    const pachisim::ParameterTexts texts{{exchangeRate, spinRate, ballsPerRound, supportBallDelta, playHours,
                                          savedBalls, carryOver, dayCount}, chosenMachine};
    answer = pachisim::web::runJson(texts, seed);
    return answer.c_str();
}

// A spin-rate sweep over FROM:TO:STEP with RUNS runs at each value.
EMSCRIPTEN_KEEPALIVE const char* pachisim_sweep(const char* exchangeRate, const char* spinRate,
                                                const char* ballsPerRound, const char* supportBallDelta,
                                                const char* playHours, const char* savedBalls,
                                                const char* carryOver, const char* dayCount, const char* from,
                                                const char* to, const char* step, const char* runs,
                                                const char* seed) {
    const pachisim::ParameterTexts texts{{exchangeRate, spinRate, ballsPerRound, supportBallDelta, playHours,
                                          savedBalls, carryOver, dayCount}, chosenMachine};
    answer = pachisim::web::sweepJson(texts, from, to, step, runs, seed, [](std::int64_t done, std::int64_t total) {
        reportProgress(static_cast<double>(done), static_cast<double>(total));
    });
    return answer.c_str();
}

// RUNS seeded runs judged against the comma-separated BANKROLLS.
EMSCRIPTEN_KEEPALIVE const char* pachisim_risk(const char* exchangeRate, const char* spinRate,
                                               const char* ballsPerRound, const char* supportBallDelta,
                                               const char* playHours, const char* savedBalls,
                                               const char* carryOver, const char* dayCount, const char* runs,
                                               const char* bankrolls, const char* seed) {
    const pachisim::ParameterTexts texts{{exchangeRate, spinRate, ballsPerRound, supportBallDelta, playHours,
                                          savedBalls, carryOver, dayCount}, chosenMachine};
    answer = pachisim::web::riskJson(texts, runs, bankrolls, seed, moduleProgress());
    return answer.c_str();
}

// Part PART of PARTS of a risk request: "" with the part's bytes at
// pachisim_part() (pachisim_part_size() of them), or the request's error.
EMSCRIPTEN_KEEPALIVE const char* pachisim_risk_part(const char* exchangeRate, const char* spinRate,
                                                    const char* ballsPerRound, const char* supportBallDelta,
                                                    const char* playHours, const char* savedBalls,
                                                    const char* carryOver, const char* dayCount, const char* runs,
                                                    const char* bankrolls, const char* seed, const char* partIndex,
                                                    const char* parts) {
    const pachisim::ParameterTexts texts{{exchangeRate, spinRate, ballsPerRound, supportBallDelta, playHours,
                                          savedBalls, carryOver, dayCount}, chosenMachine};
    answer = pachisim::web::riskPartJson(texts, runs, bankrolls, seed, partIndex, parts, part, moduleProgress());
    return answer.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* pachisim_part() { return part.data(); }
EMSCRIPTEN_KEEPALIVE std::size_t pachisim_part_size() { return part.size(); }

// The risk request's answer from the SIZE bytes of all its parts in order.
EMSCRIPTEN_KEEPALIVE const char* pachisim_risk_merge(const char* exchangeRate, const char* spinRate,
                                                     const char* ballsPerRound, const char* supportBallDelta,
                                                     const char* playHours, const char* savedBalls,
                                                     const char* carryOver, const char* dayCount, const char* runs,
                                                     const char* bankrolls, const char* seed, const char* parts,
                                                     std::size_t size) {
    const pachisim::ParameterTexts texts{{exchangeRate, spinRate, ballsPerRound, supportBallDelta, playHours,
                                          savedBalls, carryOver, dayCount}, chosenMachine};
    part.clear();
    part.shrink_to_fit();
    answer = pachisim::web::riskMergeJson(texts, runs, bankrolls, seed, std::string_view(parts, size));
    return answer.c_str();
}

// A against A with the NAME=VALUE CHANGES (one a line), RUNS runs.
EMSCRIPTEN_KEEPALIVE const char* pachisim_compare(const char* exchangeRate, const char* spinRate,
                                                  const char* ballsPerRound, const char* supportBallDelta,
                                                  const char* playHours, const char* savedBalls,
                                                  const char* carryOver, const char* dayCount, const char* changes,
                                                  const char* runs, const char* seed) {
    const pachisim::ParameterTexts texts{{exchangeRate, spinRate, ballsPerRound, supportBallDelta, playHours,
                                          savedBalls, carryOver, dayCount}, chosenMachine};
    answer = pachisim::web::compareJson(texts, changes, runs, seed, moduleProgress());
    return answer.c_str();
}

// A against B, each given as the eight field texts.
EMSCRIPTEN_KEEPALIVE const char* pachisim_compare_sides(
    const char* a0, const char* a1, const char* a2, const char* a3, const char* a4, const char* a5, const char* a6,
    const char* a7, const char* b0, const char* b1, const char* b2, const char* b3, const char* b4, const char* b5,
    const char* b6, const char* b7, const char* runs, const char* seed) {
    const pachisim::ParameterTexts a{{a0, a1, a2, a3, a4, a5, a6, a7}, chosenMachine};
    const pachisim::ParameterTexts b{{b0, b1, b2, b3, b4, b5, b6, b7}, chosenMachine};
    answer = pachisim::web::compareSidesJson(a, b, runs, seed, moduleProgress());
    return answer.c_str();
}

// SPINS counted for YEN against BREAK_EVEN, or a sweep's with RUNS runs a rate.
EMSCRIPTEN_KEEPALIVE const char* pachisim_measured(const char* exchangeRate, const char* spinRate,
                                                   const char* ballsPerRound, const char* supportBallDelta,
                                                   const char* playHours, const char* savedBalls,
                                                   const char* carryOver, const char* dayCount, const char* spins,
                                                   const char* yen, const char* breakEven, const char* runs,
                                                   const char* seed) {
    const pachisim::ParameterTexts texts{{exchangeRate, spinRate, ballsPerRound, supportBallDelta, playHours,
                                          savedBalls, carryOver, dayCount}, chosenMachine};
    answer = pachisim::web::measuredJson(texts, spins, yen, breakEven, runs, seed, moduleProgress());
    return answer.c_str();
}

// The hall table of the conditions with RUNS runs.
EMSCRIPTEN_KEEPALIVE const char* pachisim_table(const char* exchangeRate, const char* spinRate,
                                                const char* ballsPerRound, const char* supportBallDelta,
                                                const char* playHours, const char* savedBalls,
                                                const char* carryOver, const char* dayCount, const char* runs,
                                                const char* seed) {
    const pachisim::ParameterTexts texts{{exchangeRate, spinRate, ballsPerRound, supportBallDelta, playHours,
                                          savedBalls, carryOver, dayCount}, chosenMachine};
    answer = pachisim::web::tableJson(texts, runs, seed, moduleProgress());
    return answer.c_str();
}

// Chooses the built-in machine (id or name) that the next requests play:
// "" when it is one, otherwise {"error":{"kind":"machine"}} and the choice
// is unchanged.
EMSCRIPTEN_KEEPALIVE const char* pachisim_machine(const char* name) {
    const pachisim::Machine* machine = pachisim::web::builtinMachineNamed(name);
    if (machine == nullptr) return R"({"error":{"kind":"machine"}})";
    chosenMachine = machine;
    return "";
}

// Chooses the machine that the next requests play from its JSON (the keys
// and nesting of a machine file, as the spec-sheet form writes it): "" when
// it is one, otherwise the error of machineFromJson and the choice is
// unchanged.
EMSCRIPTEN_KEEPALIVE const char* pachisim_machine_json(const char* json) {
    const pachisim::web::MachineAnswer chosen = pachisim::web::machineFromJson(json);
    if (chosen.machine == nullptr) {
        answer = chosen.error;
        return answer.c_str();
    }
    chosenMachine = chosen.machine;
    return "";
}

// The built-in machines with their figures.
EMSCRIPTEN_KEEPALIVE const char* pachisim_machines() {
    answer = pachisim::web::machinesJson();
    return answer.c_str();
}

// The exchange rate of BALLS for 100 yen.
EMSCRIPTEN_KEEPALIVE const char* pachisim_exchange_rate(const char* balls) {
    answer = pachisim::web::exchangeRateJson(balls);
    return answer.c_str();
}

// The engine's labels, units, default texts and rule messages.
EMSCRIPTEN_KEEPALIVE const char* pachisim_catalogue() {
    answer = pachisim::web::catalogueJson();
    return answer.c_str();
}

// The block generator's level in this module: "simd128" or "scalar".
EMSCRIPTEN_KEEPALIVE const char* pachisim_level() {
    return pachisim::bestSimdLevel() == pachisim::SimdLevel::Simd128 ? "simd128" : "scalar";
}

}  // extern "C"
