// Reading machines: every built-in machine's file (TOML) and the same
// machines in JSON, as the page's machine-sheet form sends them. Nothing
// reads them at start-up (the built-in machines are compiled in); these
// time the readers that a machine file and the page's form go through.
#include <benchmark/benchmark.h>

#include <string>
#include <variant>
#include <vector>

#include "pachisim/builtin_machines.hpp"
#include "pachisim/machine_file.hpp"
#include "pachisim/render/json.hpp"

namespace pachisim::bench {
namespace {

template <class Read>
void readAll(benchmark::State& state, const std::vector<std::string>& texts, Read read) {
    for (const std::string& text : texts) {
        if (!std::holds_alternative<MachineDescription>(read(text))) {
            state.SkipWithError("a built-in machine is refused");
            return;
        }
    }
    for (auto _ : state) {
        for (const std::string& text : texts) {
            auto machine = read(text);
            benchmark::DoNotOptimize(machine);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}

void MachineRead_File(benchmark::State& state) {
    std::vector<std::string> texts;
    for (const BuiltinMachine& b : builtinMachines()) texts.emplace_back(b.file);
    readAll(state, texts, [](std::string_view text) { return readMachineText(text); });
}

void MachineRead_Json(benchmark::State& state) {
    std::vector<std::string> texts;
    for (const BuiltinMachine& b : builtinMachines()) texts.push_back(render::machineJson(b.description()).dump());
    readAll(state, texts, [](std::string_view text) { return readMachineJson(text); });
}

}  // namespace

BENCHMARK(MachineRead_File)->Unit(benchmark::kMicrosecond);
BENCHMARK(MachineRead_Json)->Unit(benchmark::kMicrosecond);

}  // namespace pachisim::bench
