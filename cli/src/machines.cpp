// --machine, the `machines` command, and the machine in an answer's heading
// and JSON.

#include "machines.hpp"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <ostream>
#include <vector>

#include "pachisim/builtin_machines.hpp"
#include "pachisim/fields.hpp"
#include "pachisim/machine_expectation.hpp"
#include "pachisim/machine_file.hpp"
#include "pachisim/render/format.hpp"
#include "pachisim/render/json.hpp"
#include "pachisim/render/messages.hpp"
#include "pachisim/render/table.hpp"

namespace pachisim::cli {
namespace {

using nlohmann::ordered_json;

// The machines named on the command line, alive until the program ends.
std::vector<std::shared_ptr<const Machine>>& machineStore() {
    // Built on the first call. kept() calls this only while it holds its lock, which the vector
    // needs because it has none of its own.
    static std::vector<std::shared_ptr<const Machine>> store;
    return store;
}

// Takes a share of the machine and returns a reference to the machine itself, not to the vector's
// element, so the reference stays good when a later push_back moves the pointers. Nothing is
// removed or looked up here: a machine passed in twice is stored twice.
const Machine& kept(std::shared_ptr<const Machine> machine) {
    static std::mutex guard;
    const std::lock_guard<std::mutex> lock(guard);
    machineStore().push_back(std::move(machine));
    return *machineStore().back();
}

bool namesFile(std::string_view value) {
    // The length test keeps `size() - 5` from wrapping round on short values. "./m" and "m.toml"
    // name files; "m.TOML" does not, since the ending is compared with its case.
    return value.find('/') != std::string_view::npos ||
           (value.size() >= 5 && value.substr(value.size() - 5) == ".toml");
}

// "FILE:LINE: KEY: problem", in the language of the output.
[[noreturn]] void refuseFile(std::string_view file, const MachineFileError& e) {
    std::string where(file);
    if (e.line > 0) where += ":" + std::to_string(e.line);
    if (!e.key.empty()) where += ": " + e.key;
    UsageError error("error.machine.file", {where});
    // The problem itself travels as a message key with its arguments, not as finished text,
    // because no language is known here.
    error.nestedKey = e.messageKey;
    error.nestedArguments = e.arguments;
    throw error;
}

// Reads, parses and compiles the file on every call; each failure leaves as a UsageError, so a
// caller always gets a usable machine.
const Machine& machineFromFile(std::string_view path) {
    std::ifstream in{std::string(path), std::ios::binary};
    if (!in) throw UsageError("error.machine.cannotRead", {std::string(path), std::strerror(errno)});
    // One byte more than the limit: a file that is too long arrives as fileBytes + 1 bytes and can
    // be told from one of exactly fileBytes, while no more than that is ever read.
    std::string text(machineLimits::fileBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer sets the end and fail flags in the normal course, so only
    // bad() counts as a read error.
    if (in.bad()) throw UsageError("error.machine.cannotRead", {std::string(path), std::strerror(errno)});
    // Cuts off the zero bytes of the buffer that the file did not fill.
    text.resize(static_cast<std::size_t>(in.gcount()));
    auto read = readMachineText(text);
    // refuseFile does not return, so the description below is taken out only when no error is
    // held.
    if (const auto* error = std::get_if<MachineFileError>(&read)) refuseFile(path, *error);
    return kept(compileMachine(std::get<MachineDescription>(read)));
}

std::string fixed2(double x) { return render::formatFixed(x, 2); }

// Compiles each built-in machine afresh and works out its expected values at its own balls per
// round. The cash border also needs an exchange rate, and the command has no option for one, so
// the default parameter text supplies it.
int listMachines(const std::string& format, const Io& io) {
    const double exchangeRate = parseDecimalText(defaultParameterTexts().texts[0]);
    if (format == "json") {
        ordered_json list = ordered_json::array();
        for (const BuiltinMachine& b : builtinMachines()) {
            const MachineDescription d = b.description();
            const auto machine = compileMachine(d, std::string(b.id));
            const auto e = expectedValues(*machine, d.ballsPerRound, 0);
            ordered_json entry{{"id", std::string(b.id)}, {"machine", render::machineJson(d)}};
            // A machine without expected values still gets its entry here, only without "exact";
            // the text table below leaves such a machine out altogether.
            if (e) {
                entry["exact"] = ordered_json{{"ballsPerFirstHit", render::jsonNumber(e->ballsPerFirstHit)},
                                              {"meanChain", render::jsonNumber(e->meanChain)},
                                              {"continuation", render::jsonNumber(e->continuation)},
                                              {"payoutPerNormalSpin", render::jsonNumber(e->payoutPerNormalSpin)},
                                              {"borderOwnBalls", render::jsonNumber(e->borderOwnBalls)},
                                              {"borderCash", render::jsonNumber(cashBorder(*e, exchangeRate))},
                                              {"exchangeRate", render::jsonNumber(exchangeRate)}};
            }
            list.push_back(std::move(entry));
        }
        io.out << render::documentText(list);
        return kExitOk;
    }
    io.out << render::message(io.language, "machines.heading", {render::formatNumber(exchangeRate)}) << "\n\n";
    const auto column = [&](const char* key) { return render::message(io.language, key, std::vector<std::string>{}); };
    // The order must match the cells pushed for each row below, eight in both.
    const std::vector<std::string> headings = {column("machines.column.id"), column("machines.column.name"),
                                               column("machines.column.odds"), column("machines.column.balls"),
                                               column("machines.column.perFirstHit"),
                                               column("machines.column.continuation"),
                                               column("machines.column.borderOwn"), column("machines.column.borderCash")};
    std::vector<std::vector<std::string>> rows;
    for (const BuiltinMachine& b : builtinMachines()) {
        const MachineDescription d = b.description();
        const auto machine = compileMachine(d, std::string(b.id));
        const auto e = expectedValues(*machine, d.ballsPerRound, 0);
        if (!e) continue;
        // The odds are shown as a fraction of one and the continuation as a percentage: 0.5
        // becomes "50.00 %".
        rows.push_back({std::string(b.id), std::string(b.name), "1/" + render::formatNumber(d.normalOdds),
                        render::formatNumber(d.ballsPerRound), fixed2(e->ballsPerFirstHit),
                        fixed2(100 * e->continuation) + " %", fixed2(e->borderOwnBalls),
                        fixed2(cashBorder(*e, exchangeRate))});
    }
    io.out << render::textTable(headings, rows);
    io.out << '\n' << render::message(io.language, "machines.footer") << '\n';
    return kExitOk;
}

// Tries the built-in names before the file test, the other way round from resolveMachine.
int showMachine(const std::string& name, const Io& io) {
    const auto index = analysis::builtinMachineIndex(name);
    // Tests whether an index was found, not its value, so the built-in at index 0 passes too.
    if (index) {
        // A built-in's file text is printed as it is stored, without being parsed or compiled.
        io.out << builtinMachines()[*index].file;
        return kExitOk;
    }
    if (namesFile(name)) {
        // A file is not echoed: it is read and compiled first, then written out again from its
        // description, so a bad file ends in its error instead of output.
        io.out << machineFileText(resolveMachine(name).description);
        return kExitOk;
    }
    // Reached only when the lookup failed, so `index` holds the error whose key and arguments are
    // passed on.
    throw UsageError(index.error().key, index.error().arguments);
}

}  // namespace

const Machine& resolveMachine(std::string_view value) {
    if (namesFile(value)) return machineFromFile(value);
    const auto index = analysis::builtinMachineIndex(value);
    if (!index) throw UsageError(index.error().key, index.error().arguments);
    // The first built-in is the default machine, which exists already and so is neither compiled
    // nor kept again.
    if (*index == 0) return defaultMachine();
    const BuiltinMachine& b = builtinMachines()[*index];
    // Unlike a machine from a file, a built-in is compiled with its id.
    return kept(compileMachine(b.description(), std::string(b.id)));
}

// The action holds a reference to the caller's pointer and writes to it during parsing, so that
// pointer must outlive the parse. It is left untouched when the option is not given, so the caller
// has to set its starting value.
void addMachineOption(DeclaredCommand command, const Machine*& machine) {
    command
        .action(
            "--machine", [&machine](const std::string& value) { machine = &resolveMachine(value); }, "help.machine")
        .typeName("NAME|FILE")
        .group("help.group.parameters");
}

Command addMachinesCommand(DeclaredCommand program) {
    struct Options {
        std::string format;
        std::string action;
        std::string name;
    };
    // The parser writes into these strings after this function has returned. The shared pointer
    // captured by the returned action keeps them alive, so the Command must be held until parsing
    // and execution are over.
    auto options = std::make_shared<Options>();
    DeclaredCommand command = program.command("machines", "help.machines");
    command.footer("help.machines.footer");
    addFormatOption(command, options->format, {"text", "json"});
    command.text("ACTION", options->action, "help.machines.words").typeName("show");
    command.text("NAME", options->name, "help.machines.name").typeName("NAME|FILE");
    return Command{command, [options](const Io& io) {
                       // No words at all lists the machines, and "show" with a name shows one.
                       // Everything else, such as "show" alone or another word, is a usage error.
                       if (options->action.empty()) return listMachines(options->format, io);
                       if (options->action == "show" && !options->name.empty()) return showMachine(options->name, io);
                       throw UsageError("error.machines.words", {});
                   }};
}

}  // namespace pachisim::cli
