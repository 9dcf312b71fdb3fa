// The facts the page's form is built from, printed as one JSON object at
// build time (web/form.mjs writes the form's inputs into index.html from
// them): the registry of questions as every front end reads it, the six
// figures of the catalogue, and for each condition how its text is typed
// (a whole number or a decimal, and whether a value below zero passes its
// rule, which a phone's decimal keyboard cannot type).
#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>

#include "pachisim/fields.hpp"
#include "pachisim/parameters.hpp"
#include "pachisim/render/answer.hpp"

int main() {
    using nlohmann::ordered_json;
    ordered_json figures = ordered_json::array();
    for (const pachisim::FigureField& f : pachisim::figureFields) figures.push_back({{"key", f.key}, {"label", f.label}});
    ordered_json typing = ordered_json::object();
    for (std::size_t i = 0; i < pachisim::conditionCount; ++i) {
        pachisim::ParameterTexts texts = pachisim::defaultParameterTexts();
        texts.texts[i] = "-1";
        const auto failing = pachisim::firstFailingRule(pachisim::parseRunParameters(texts));
        typing[std::string(pachisim::conditionFields[i].key)] = {
            {"whole", i >= pachisim::decimalConditionCount},
            {"negative", !failing || *failing != static_cast<int>(i)}};
    }
    const ordered_json facts{
        {"registry", pachisim::render::registryJson()}, {"figures", std::move(figures)}, {"typing", std::move(typing)}};
    std::puts(facts.dump().c_str());
    return 0;
}
