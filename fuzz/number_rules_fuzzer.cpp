// Fuzz target: the decimal and integer rules on arbitrary bytes. Neither
// may crash or give a NaN; the decimal value must equal strtod's reading of
// the accepted prefix (bit for bit, the sign of zero included), and the
// integer value the independent saturating reading. The lengths of the
// accepted prefixes end where the reference's readings end.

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

    // The length the rule reads ends where the reference's number ends, and
    // the text cut there reads as the whole text.
    const reference::DecimalSpan span = reference::decimalSpan(text);
    const std::size_t length = decimalPrefixLength(text);
    if (length != (span.end > span.begin ? span.end : 0)) fuzz::fail("decimal prefix length differs", text);
    if (std::bit_cast<std::uint64_t>(parseDecimalText(text.substr(0, length))) != std::bit_cast<std::uint64_t>(value))
        fuzz::fail("the decimal prefix reads differently from the whole text", text);

    const std::int32_t integer = parseIntegerText(text);
    if (integer != reference::saturatedInteger(text)) fuzz::fail("integer rule differs from saturated reading", text);
    const std::size_t integerLength = integerPrefixLength(text);
    if (parseIntegerText(text.substr(0, integerLength)) != integer ||
        (integerLength > 0 && !reference::isAsciiDigit(text[integerLength - 1])) ||
        (integerLength < text.size() && integerLength > 0 && reference::isAsciiDigit(text[integerLength])))
        fuzz::fail("integer prefix length does not end the digits", text);
    return 0;
}
