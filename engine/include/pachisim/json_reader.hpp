// A small reader of JSON text (RFC 8259) that keeps each number's text, for
// the JSON the program reads: machines (machine_file.hpp) and the page's
// requests. (Answers are written with nlohmann's JSON.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pachisim {

struct JsonValue {
    enum class Kind : std::uint8_t { Null, Boolean, Number, String, Array, Object } kind = Kind::Null;
    std::string text;    // a string's characters (bytes outside ASCII as they are), a number's text
    bool whole = false;  // a number written without a fraction or an exponent
    std::vector<JsonValue> items;    // an array's items, an object's values in order
    std::vector<std::string> names;  // an object's names, one for each of its items

    // The value of an object's `name` (the last, when the name repeats).
    const JsonValue* member(std::string_view name) const {
        for (std::size_t i = names.size(); i-- > 0;) {
            if (names[i] == name) return &items[i];
        }
        return nullptr;
    }
};

// One JSON document (nested at most 32 deep), or none when `text` is not
// JSON; then `errorAt`, if given, is the byte where it went wrong.
std::optional<JsonValue> readJson(std::string_view text, std::size_t* errorAt = nullptr);

}  // namespace pachisim
