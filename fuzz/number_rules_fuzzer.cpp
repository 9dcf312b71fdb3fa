// Fuzz target: the decimal and integer rules on arbitrary bytes. Neither
// may crash or give a NaN; the decimal value must equal strtod's reading of
// the accepted prefix (bit for bit, the sign of zero included), and the
// integer value the independent saturating reading.

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_support.hpp"
#include "pachisim/parameters.hpp"
#include "reference_numbers.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pachisim;
    const std::string_view text = fuzz::asText(data, size);

    const double value = parseDecimalText(text);
    if (std::isnan(value)) fuzz::fail("decimal rule gave NaN", text);
    bool consumed = false;
    const double expected = reference::decimalByStrtod(text, consumed);
    if (!consumed) fuzz::fail("strtod stopped inside the rewritten prefix", text);
    if (std::bit_cast<std::uint64_t>(value) != std::bit_cast<std::uint64_t>(expected)) {
        char detail[128];
        std::snprintf(detail, sizeof detail, "decimal rule gave %a, strtod %a", value, expected);
        fuzz::fail(detail, text);
    }

    const std::int32_t integer = parseIntegerText(text);
    if (integer != reference::saturatedInteger(text)) fuzz::fail("integer rule differs from saturated reading", text);
    return 0;
}
