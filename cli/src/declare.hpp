// How a command declares its options: the program's own small interface to
// the parser (parser.cpp holds the parser's side). Names are "--NAME" for
// an option and a bare NAME for a positional argument; help texts, groups
// and footers are catalogue keys.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pachisim::cli {

// The parser's side of the declarations: the program, its commands and
// their options, each by its place in the parser's tables.
class Parser;

// An option as it is declared, to say more of it; it also names the option
// a value read is for.
class DeclaredOption {
public:
    DeclaredOption(Parser& parser, std::size_t index) : parser_(&parser), index_(index) {}
    DeclaredOption& typeName(const std::string& name);     // "N", "ja|en", ... in the help
    DeclaredOption& defaultText(const std::string& text);  // "=3.0" in the help
    DeclaredOption& group(const std::string& key);
    DeclaredOption& required();
    // Called with each value given, before it is stored; throws to refuse it.
    DeclaredOption& check(std::function<void(const std::string&)> check);

    std::size_t index() const { return index_; }  // its place among the options of the parser
    bool operator==(const DeclaredOption&) const = default;

private:
    Parser* parser_;
    std::size_t index_;
};

// A command as it is declared (or the program, index 0), and what was given
// to it once read.
class DeclaredCommand {
public:
    DeclaredCommand() = default;  // none yet
    DeclaredCommand(Parser& parser, std::size_t index) : parser_(&parser), index_(index) {}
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

    std::string name() const;                     // "run"; the program's is "pachisim"
    std::size_t index() const { return index_; }  // its place among the commands of the parser
    Parser& parser() const { return *parser_; }
    bool operator==(const DeclaredCommand&) const = default;

private:
    Parser* parser_ = nullptr;
    std::size_t index_ = 0;
};

}  // namespace pachisim::cli
