// The answer to a question of the registry (analysis/registry.hpp), as its
// renderers write it, and the one entry that answers a request given as
// JSON: the same bytes as the command line's --format=json for the same
// question, for every front end.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pachisim/analysis/registry.hpp"
#include "pachisim/render/messages.hpp"

namespace pachisim::render {

// `body` as the answer on `machine` shows it: unchanged for ミラクシオ;
// otherwise a text output names the machine in its heading, with its exact
// figures at `parameters`, and a JSON document carries a "machine" object.
std::string onMachine(std::string body, std::string_view format, const RunParameters& parameters, Language language);

// As onMachine for compare's two sides: A's machine as above, and B's
// when it differs ("machineB" in JSON, a line of its own in text).
std::string onMachines(std::string body, std::string_view format, const RunParameters& a, const RunParameters& b,
                       Language language);

// The answer in each format, on the machine it was played on.
std::string answerJson(const analysis::QuestionResult& result);
std::string answerText(const analysis::QuestionResult& result, Language language);
std::string answerCsv(const analysis::QuestionResult& result);  // empty for a question without CSV (run)
// The plot, or none for a question without one (run, table).
std::optional<std::string> answerPlot(const analysis::QuestionResult& result, Language language);
// The same drawn for a page's box `width` CSS px wide (held to
// plotWidthFor): texts of at least 11 px, the legend below, the
// conditions in the page's words.
std::optional<std::string> answerPlot(const analysis::QuestionResult& result, Language language, int width);

// The note that names the seeds a CSV answer played (its first, and its
// last when it played many), one line; empty for a question without CSV.
std::string csvSeedNote(const analysis::QuestionResult& result, std::uint32_t seed, Language language);

// The arguments of usage error `key` as its message in `language` shows
// them: each by shownText (one line of plain characters), and a count of
// spins in billions written in 億 (hundred millions) in Japanese.
std::vector<std::string> usageArguments(Language language, std::string_view key, std::vector<std::string> arguments);

// The message of usage error `key` in `language`, as every front end words
// it: its arguments as usageArguments shows them, and a form's rule message
// inside it followed by its reading in English (withRuleReadings).
std::string usageText(Language language, std::string_view key, const std::vector<std::string>& arguments);

// A request's error as JSON: a broken rule {"error":{"kind":"rule",
// "field":KEY,"rule":I,"message":the form's message}}; any other
// {"error":{"kind":"usage" or "cancelled","message":English,"key",
// "arguments","messageJa","messageEn"}} (key, arguments and the two wordings
// when the message has a catalogue key).
nlohmann::ordered_json errorJson(const analysis::Error& error);

// The registry as a front end builds its form from it: {"questions":[{"name",
// "formats":[...],"manyRuns","pageRuns","inputs":[{"key","option","kind",
// "default","pageText","valueName","least","most","required","help"}]}],
// "conditions":[{"key","option","label","unit","defaultText"}],
// "maxRequestBytes","maxTextBytes"}.
// A question's inputs are the keys its requests take, in the order of its
// help: the conditions (kind "condition", then "machine" and
// "ballsPer100Yen") where its options have them; "default", "pageText",
// "valueName", "least" and "most" only where the option has them. The command line's own options
// (threads, format, plot) are not inputs.
nlohmann::ordered_json registryJson();

// What an answer is played with, besides the request.
struct AnswerContext {
    analysis::Executor* executor = nullptr;  // none: on the calling thread
    analysis::RunControl control;            // progress and cancellation
    analysis::MachineLookup machines = analysis::builtinMachineLookup;
    // The seed when the request gives none; none: the request must give one.
    std::optional<std::uint32_t> seed;
    // Told, before any run, how many runs the plan plays (plannedRuns).
    std::function<void(std::uint64_t runs)> planned;
};

// What answer() plays and writes, for a front end that shows more of the
// result than its JSON (the page's plots and texts): the result and its
// --format=json text, or no result, the error and the text of errorJson.
struct Answered {
    std::optional<analysis::QuestionResult> result;
    std::string json;
    std::optional<analysis::Error> error;
};
Answered play(const analysis::QuestionRequest& request, const AnswerContext& context = {});

// The answer to `request` ({"question": NAME, ...}; analysis::readRequest):
// the JSON text that `pachisim NAME ... --format=json` writes for the same
// inputs, or the text of errorJson (both end in a newline).
std::string answer(const nlohmann::json& request, const AnswerContext& context = {});
std::string answer(std::string_view request, const AnswerContext& context = {});

// The same for a request already read.
std::string answer(const analysis::QuestionRequest& request, const AnswerContext& context = {});

}  // namespace pachisim::render
