// Machines on the command line: --machine=NAME|FILE on every command (a
// built-in's id or name, or a machine file), the `machines` command, and
// what an answer on another machine than ミラクシオ shows of it.
#pragma once

#include <string>
#include <string_view>

#include "options.hpp"
#include "pachisim/analysis/registry.hpp"
#include "pachisim/render/answer.hpp"
#include "pachisim/machine_description.hpp"

namespace pachisim::cli {

// The machine a --machine value names: a value with a '/' or ending in
// ".toml" is a file, anything else a built-in machine's id or name. Throws
// UsageError (the file, line and key of a bad file; the names of the
// built-ins for an unknown one). The machine lives until the program ends.
const Machine& resolveMachine(std::string_view value);

// --machine=NAME|FILE, which puts its machine in `machine` as it is read
// (the request, by analysis::readConditions, gives it its own balls per
// round unless --balls-per-round is given).
void addMachineOption(DeclaredCommand command, const Machine*& machine);

using analysis::isDefaultMachine;
using render::onMachine;
using render::onMachines;

// `pachisim machines` and `pachisim machines show NAME`.
Command addMachinesCommand(DeclaredCommand program);

}  // namespace pachisim::cli
