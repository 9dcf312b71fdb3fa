// How a command declares its options: the program's own small interface to
// the parser (parser.cpp holds the parser's side). Names are "--NAME" for
// an option and a bare NAME for a positional argument; help texts, groups
// and footers are catalogue keys.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace pachisim::cli {

// An option as it is declared, to say more of it.
class DeclaredOption {
public:
    explicit DeclaredOption(CLI::Option* option) : option_(option) {}
    DeclaredOption& typeName(const std::string& name);     // "N", "ja|en", ... in the help
    DeclaredOption& defaultText(const std::string& text);  // "=3.0" in the help
    DeclaredOption& group(const std::string& key);
    DeclaredOption& required();
    // Called with each value given, before it is stored; throws to refuse it.
    DeclaredOption& check(std::function<void(const std::string&)> check);

private:
    CLI::Option* option_;
};

// A command as it is declared, and what was given to it once read.
class DeclaredCommand {
public:
    explicit DeclaredCommand(CLI::App* app) : app_(app) {}
    // A command of the program (this one being the program).
    DeclaredCommand command(const std::string& name, const std::string& helpKey);
    DeclaredCommand& footer(const std::string& key);
    // An option that stores its value as given.
    DeclaredOption text(const std::string& name, std::string& value, const std::string& helpKey);
    // An option that keeps each of its values, one per use.
    DeclaredOption texts(const std::string& name, std::vector<std::string>& values, const std::string& helpKey);
    // An option that hands its value to `take`.
    DeclaredOption action(const std::string& name, std::function<void(const std::string&)> take,
                          const std::string& helpKey);
    // The first value given to option `name`; none when it is not given.
    std::optional<std::string> given(std::string_view name) const;

    CLI::App* app() const { return app_; }

private:
    CLI::App* app_;
};

}  // namespace pachisim::cli
