// Fuzz target: requests to the one entry that answers every question, as
// any front end may send them (one JSON text, any bytes). The answer is
// always one JSON object; a refusal is {"error":...} with a rule's field and
// message or a usage error's catalogue key and both wordings; an accepted
// request is played only when its work is small (at most 8 runs of at most
// 200 hours in all), otherwise only planned.

#include <nlohmann/json.hpp>

#include <string>
#include <variant>

#include "fuzz_support.hpp"
#include "pachisim/analysis/registry.hpp"
#include "pachisim/render/answer.hpp"

namespace {

using nlohmann::json;
using namespace pachisim;

void checkError(const json& error, std::string_view input) {
    if (!error.is_object() || !error.contains("kind")) pachisim::fuzz::fail("an error without its kind", input);
    if (error.value("kind", std::string()) == "rule") {
        if (!error.contains("field") || !error.contains("message")) pachisim::fuzz::fail("a rule without its field", input);
        return;
    }
    const bool worded = !error.value("key", std::string()).empty() && !error.value("messageEn", std::string()).empty() &&
                        !error.value("messageJa", std::string()).empty();
    if (!worded) pachisim::fuzz::fail("a usage error without its key and wordings", input);
}

// Whether the plan's work is small enough to play here.
bool small(const analysis::QuestionRequest& request, const analysis::QuestionPlan& plan) {
    const RunParameters p = parseRunParameters(request.texts);
    const double hours = static_cast<double>(p.dayCount) * p.playHours;
    const std::uint64_t runs = analysis::plannedRuns(plan);
    return hours <= 200 && runs <= 8 &&
           !std::holds_alternative<analysis::HallTablePlan>(plan);  // a table sweeps 500 values a run
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = pachisim::fuzz::asText(data, size);
    render::AnswerContext context;
    context.seed = 1;
    const auto read = analysis::readRequest(input);
    std::string answer;
    if (!read) {
        answer = render::answer(input, context);
    } else {
        const auto plan = analysis::planQuestion(*read);
        if (plan && !small(*read, *plan)) return 0;
        answer = render::answer(*read, context);
    }
    if (answer.empty() || answer.back() != '\n') pachisim::fuzz::fail("an answer that does not end its line", input);
    const json answered = json::parse(answer, nullptr, false);
    if (answered.is_discarded() || !answered.is_object()) pachisim::fuzz::fail("an answer that is not a JSON object", input);
    if (answered.contains("error")) checkError(answered["error"], input);
    else if (!read) pachisim::fuzz::fail("an answer to a request that does not read", input);
    return 0;
}
