// The machines built into the program: ミラクシオ (the default, first) and a
// few archetypes of today's halls. Made at build time from the files of
// engine/machines/, so that nothing is read or parsed at start-up.
#pragma once

#include <span>
#include <string_view>

#include "pachisim/machine_description.hpp"

namespace pachisim {

struct BuiltinMachine {
    std::string_view id;    // ASCII, the file's name
    std::string_view name;  // the machine's name (Japanese)
    std::string_view file;  // the machine's file, as `pachisim machines show` prints it
    MachineDescription (*describe)();

    MachineDescription description() const { return describe(); }
};

// Every built-in machine, ミラクシオ first.
std::span<const BuiltinMachine> builtinMachines();

}  // namespace pachisim
