// The C functions that the WebAssembly modules export to the page's worker.
// Each returns UTF-8 JSON text that stays valid until the next call.

#include <emscripten/emscripten.h>

#include <string>

#include "binding.hpp"
#include "pachisim/fast_generator.hpp"

namespace {

std::string answer;  // the last answer, read by the caller before the next call

// Hands the progress of a request to the module's onProgress, if it has one.
EM_JS(void, reportProgress, (double done, double total), {
    if (Module["onProgress"]) Module["onProgress"](done, total);
});

pachisim::ParameterTexts fieldTexts(const char* const* texts) {
    pachisim::ParameterTexts fields;
    for (std::size_t i = 0; i < fields.texts.size(); ++i) fields.texts[i] = texts[i];
    return fields;
}

}  // namespace

extern "C" {

// One run of the eight field texts (field order) with a seed text.
EMSCRIPTEN_KEEPALIVE const char* pachisim_run(const char* const* texts, const char* seed) {
    answer = pachisim::web::runJson(fieldTexts(texts), seed);
    return answer.c_str();
}

// A spin-rate sweep of the eight field texts over FROM:TO:STEP.
EMSCRIPTEN_KEEPALIVE const char* pachisim_sweep(const char* const* texts, const char* from, const char* to,
                                                const char* step, const char* runs, const char* seed) {
    answer = pachisim::web::sweepJson(fieldTexts(texts), from, to, step, runs, seed,
                                      [](std::int64_t done, std::int64_t total) {
                                          reportProgress(static_cast<double>(done), static_cast<double>(total));
                                      });
    return answer.c_str();
}

// The block generator's level in this module: "simd128" or "scalar".
EMSCRIPTEN_KEEPALIVE const char* pachisim_level() {
    return pachisim::bestSimdLevel() == pachisim::SimdLevel::Simd128 ? "simd128" : "scalar";
}

}  // extern "C"
