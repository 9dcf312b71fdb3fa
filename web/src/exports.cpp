// The C functions that the WebAssembly modules export to the page's worker.
// Each returns UTF-8 JSON text that stays valid until the next call.

#include <emscripten/emscripten.h>

#include <string>

#include "binding.hpp"
#include "pachisim/fast_generator.hpp"

namespace {

std::string answer;  // the last answer, read by the caller before the next call

// Hands the progress of a request to the module's onProgress, if it has one.
EM_JS(void, reportProgress, (int done, int total), {
    if (Module["onProgress"]) Module["onProgress"](done, total);
});

}  // namespace

extern "C" {

// One run of the eight field texts (field order) with a seed text.
EMSCRIPTEN_KEEPALIVE const char* pachisim_run(const char* exchangeRate, const char* spinRate,
                                              const char* ballsPerRound, const char* supportBallDelta,
                                              const char* playHours, const char* savedBalls,
                                              const char* carryOver, const char* dayCount, const char* seed) {
    const pachisim::ParameterTexts texts{{exchangeRate, spinRate, ballsPerRound, supportBallDelta, playHours,
                                          savedBalls, carryOver, dayCount}};
    answer = pachisim::web::runJson(texts, seed, reportProgress);
    return answer.c_str();
}

// The block generator's level in this module: "simd128" or "scalar".
EMSCRIPTEN_KEEPALIVE const char* pachisim_level() {
    return pachisim::bestSimdLevel() == pachisim::SimdLevel::Simd128 ? "simd128" : "scalar";
}

}  // extern "C"
