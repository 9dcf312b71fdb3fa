// Machine files: a TOML text with exactly the keys of a machine
// description, read into a MachineDescription or refused with the line and
// the key of the first problem. Nothing here touches a file system: the
// caller reads the file (at most machineLimits::fileBytes) and names it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "pachisim/machine_description.hpp"

namespace pachisim {

// The first problem of a machine file: its line (0 when it has none, as for
// a key that is missing from the top of the file), its key (empty for the
// whole file), and the problem as a catalogue key with arguments and in
// English.
struct MachineFileError {
    std::int64_t line = 0;
    std::string key;
    std::string messageKey;
    std::vector<std::string> arguments;
    std::string english;
};

// Reads a machine file's text.
std::variant<MachineDescription, MachineFileError> readMachineText(std::string_view text);

// Reads a machine in JSON, the form the page and requests give it: exactly
// the keys and nesting of a machine file, by the same rules (a count is a
// number without a fraction or an exponent; every number is converted by
// the program's own decimal rule, so that 319.7 reads to the double a
// file's 319.7 reads to). The error's line is always 0. The reader is the
// program's own (no JSON library), small enough for the page's module.
std::variant<MachineDescription, MachineFileError> readMachineJson(std::string_view text);

// The file text of a description, with every key it sets, which
// readMachineText reads back to the same description.
std::string machineFileText(const MachineDescription& description);

// The double that the program's own decimal conversion gives for a TOML
// number's text (underscores between digits allowed), or none when the
// text is no decimal number (inf, nan, hexadecimal).
std::optional<double> tomlDecimal(std::string_view text);

}  // namespace pachisim
