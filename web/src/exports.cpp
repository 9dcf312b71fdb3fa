// The C functions that the WebAssembly modules export to the page's worker:
// one entry, a request's JSON text in and its answer's out (binding.hpp).
// Each answer stays valid until the next call.

#include <emscripten/emscripten.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "binding.hpp"
#include "pachisim/fast_generator.hpp"

namespace {

std::string answer;  // the last answer, read by the caller before the next call
std::string part;    // the bytes of the last part of a split request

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

// The answer to the request `request` (SIZE bytes of JSON text); a part of
// a split request answers "" and leaves its bytes at pachisim_part().
EMSCRIPTEN_KEEPALIVE const char* pachisim_answer(const char* request, std::size_t size) {
    answer = pachisim::web::answerJson(std::string_view(request, size), moduleProgress(), &part);
    return answer.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* pachisim_part() { return part.data(); }
EMSCRIPTEN_KEEPALIVE std::size_t pachisim_part_size() { return part.size(); }

// The answer of a split request from the SIZE bytes of all its parts in order.
EMSCRIPTEN_KEEPALIVE const char* pachisim_merge(const char* request, std::size_t requestSize, const char* parts,
                                                std::size_t size) {
    part.clear();
    part.shrink_to_fit();
    answer = pachisim::web::mergeJson(std::string_view(request, requestSize), std::string_view(parts, size));
    return answer.c_str();
}

// The block generator's level in this module: "simd128" or "scalar".
EMSCRIPTEN_KEEPALIVE const char* pachisim_level() {
    return pachisim::bestSimdLevel() == pachisim::SimdLevel::Simd128 ? "simd128" : "scalar";
}

}  // extern "C"
