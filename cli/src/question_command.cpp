// Every question of the registry as a command: its options registered from
// the question's table, and one body that plans, plays and writes every
// answer (run, days, sweep, risk, compare, measured, table).

#include <map>
#include <memory>
#include <optional>
#include <ostream>

#include "commands.hpp"
#include "machines.hpp"
#include "output_file.hpp"
#include "parallel.hpp"
#include "pachisim/analysis/registry.hpp"
#include "pachisim/fields.hpp"
#include "pachisim/render/answer.hpp"
#include "progress.hpp"

namespace pachisim::cli {
namespace {

using analysis::OptionKind;
using analysis::Question;
using analysis::QuestionOption;

struct QuestionOptions {
    const Question* question = nullptr;
    DeclaredCommand command;
    ParameterTexts texts;  // the conditions' texts as given and --machine's machine (the request reads them)
    std::map<std::string, std::string, std::less<>> values;  // the texts of the question's own options, by key
    std::vector<std::string> list;                           // the TextList option's texts
    std::int64_t threads = 0;                                // 0: all cores
    std::string format;
    std::string plot;
};

// The request as the options give it: the text of every option given,
// and the conditions' texts read from them by the registry's rules (the
// machine is --machine's, resolved as its value was read).
analysis::Outcome<analysis::QuestionRequest> requestOf(const QuestionOptions& options) {
    analysis::QuestionRequest request;
    request.question = options.question;
    const auto given = [&](std::string_view name) { return options.command.given("--" + std::string(name)); };
    for (const ConditionField& field : conditionFields)
        if (const auto text = given(field.option)) request.values[std::string(field.key)] = *text;
    if (const auto text = given(kBallsPer100Yen)) request.values["ballsPer100Yen"] = *text;
    if (const auto text = given("machine")) request.values["machine"] = *text;
    for (const QuestionOption& o : options.question->options) {
        const bool frontEndOnly = o.kind == OptionKind::Conditions || o.kind == OptionKind::Threads ||
                                  o.kind == OptionKind::Format || o.kind == OptionKind::Plot;
        if (frontEndOnly || !given(o.name)) continue;
        const auto value = options.values.find(o.key);
        request.values[std::string(o.key)] = value == options.values.end() ? std::string() : value->second;
    }
    request.list = options.list;
    const auto machineGiven = [&options](std::string_view) -> analysis::Outcome<const Machine*> {
        return options.texts.machine;
    };
    if (auto error = analysis::readConditions(request, machineGiven)) return *std::move(error);
    return request;
}

// Compare's machine of B: a built-in or a machine file, as --machine reads it.
analysis::Outcome<const Machine*> commandLineMachine(std::string_view name) { return &resolveMachine(name); }

int executeQuestion(const QuestionOptions& options, const Io& io) {
    const auto read = requestOf(options);
    if (!read) return reportError(read.error(), io.err);
    const analysis::QuestionRequest& request = *read;
    // A change's value is read by its condition's rule, as if it were typed
    // into that option, and warned about as that option's text is.
    for (const std::string& text : request.list)
        if (const auto change = analysis::parseChange(text))
            io.err << partlyReadWarning("--vs=" + change->name, change->field, change->text, io.language);
    const auto plan = analysis::planQuestion(request, commandLineMachine);
    if (!plan) return reportError(plan.error(), io.err);
    const std::string seedText = request.text("seed");
    const std::uint32_t seed = seedOrClock(seedText);
    if (!options.plot.empty()) checkWritable(options.plot, io.language);

    const auto result = [&]() -> analysis::Outcome<analysis::QuestionResult> {
        if (!options.question->manyRuns) {
            analysis::SerialExecutor serial;
            return analysis::playQuestion(*plan, seed, serial);
        }
        ParallelExecutor executor(options.threads > 0 ? static_cast<int>(options.threads) : availableThreads());
        const std::uint64_t runs = analysis::plannedRuns(*plan);
        // The bar is erased when it goes out of scope, before any output.
        Progress progress(io.err, runs, io.language, io.errIsTerminal && runs > 0, io.plainTerminal);
        return analysis::playQuestion(*plan, seed, executor, {[&] { progress.advance(); }, nullptr});
    }();
    if (!result) return reportError(result.error(), io.err);

    // A plot that cannot be written is reported after the output, which is written whole all the same.
    std::optional<WriteError> plotFailure;
    if (!options.plot.empty())
        plotFailure = writePlotFile(options.plot, render::answerPlot(*result, io.language).value_or(""), io.language);
    if (options.format == "csv") {
        if (seedText.empty()) io.err << render::csvSeedNote(*result, seed, io.language);
        io.out << render::answerCsv(*result);
    } else if (options.format == "json") {
        io.out << render::answerJson(*result);
    } else {
        io.out << render::answerText(*result, io.language);
    }
    if (plotFailure) throw *plotFailure;
    return kExitOk;
}

}  // namespace

Command addQuestionCommand(DeclaredCommand program, const Question& question) {
    auto options = std::make_shared<QuestionOptions>();
    options->question = &question;
    DeclaredCommand command = program.command(std::string(question.name), std::string(question.helpKey));
    options->command = command;
    command.footer(std::string(question.helpKey) + ".footer");
    for (const QuestionOption& o : question.options) {
        const std::string name(o.name);
        const std::string help(o.helpKey);
        std::string& text = options->values[std::string(o.key)];
        switch (o.kind) {
            case OptionKind::Conditions:
                addParameterOptions(command, options->texts);
                break;
            case OptionKind::WholeNumber:
                addWholeNumberTextOption(command, name, text, o.least, o.most, help, std::string(o.defaultText));
                break;
            case OptionKind::Seed:
                addSeedOption(command, text, help);
                break;
            case OptionKind::Precision:
                addPrecisionOption(command, text, help);
                break;
            case OptionKind::Text: {
                DeclaredOption added = command.text("--" + name, text, help).typeName(std::string(o.valueName));
                if (!o.defaultText.empty()) added.defaultText(std::string(o.defaultText));
                if (o.required) added.required();
                break;
            }
            case OptionKind::TextList: {
                DeclaredOption added = command.texts("--" + name, options->list, help).typeName(std::string(o.valueName));
                if (o.required) added.required();
                break;
            }
            case OptionKind::Threads:
                addThreadsOption(command, options->threads);
                break;
            case OptionKind::Format:
                addFormatOption(command, options->format,
                                std::vector<std::string>(question.formats.begin(), question.formats.end()));
                break;
            case OptionKind::Plot:
                addPlotOption(command, options->plot, help);
                break;
        }
    }
    return Command{command, [options](const Io& io) { return executeQuestion(*options, io); }};
}

}  // namespace pachisim::cli
