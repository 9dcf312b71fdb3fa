// The declarations of declare.hpp on the parser's objects.

#include "declare.hpp"

#include <CLI/CLI.hpp>

#include <utility>

namespace pachisim::cli {

// Returns the object itself, as the other setters here do, so that a declaration can be written as
// one chain.
DeclaredOption& DeclaredOption::typeName(const std::string& name) {
    option_->type_name(name);
    return *this;
}

DeclaredOption& DeclaredOption::defaultText(const std::string& text) {
    option_->default_str(text);
    return *this;
}

DeclaredOption& DeclaredOption::group(const std::string& key) {
    option_->group(key);
    return *this;
}

DeclaredOption& DeclaredOption::required() {
    option_->required();
    return *this;
}

// CLI11 runs an `each` function on the values while it validates them and takes no verdict from
// it, so a value is refused only by the exception that leaves `check`.
DeclaredOption& DeclaredOption::check(std::function<void(const std::string&)> check) {
    option_->each(std::move(check));
    return *this;
}

DeclaredCommand DeclaredCommand::command(const std::string& name, const std::string& helpKey) {
    return DeclaredCommand(app_->add_subcommand(name, helpKey));
}

DeclaredCommand& DeclaredCommand::footer(const std::string& key) {
    app_->footer(key);
    return *this;
}

DeclaredOption DeclaredCommand::text(const std::string& name, std::string& value, const std::string& helpKey) {
    return DeclaredOption(app_->add_option(name, value, helpKey));
}

DeclaredOption DeclaredCommand::texts(const std::string& name, std::vector<std::string>& values,
                                      const std::string& helpKey) {
    // A vector option would otherwise go on taking the words that follow it; with this, each use
    // takes one value and the next word is left for the positional arguments.
    return DeclaredOption(app_->add_option(name, values, helpKey)->allow_extra_args(false));
}

DeclaredOption DeclaredCommand::action(const std::string& name, std::function<void(const std::string&)> take,
                                       const std::string& helpKey) {
    return DeclaredOption(app_->add_option_function<std::string>(name, std::move(take), helpKey));
}

// An undeclared name and an option that was not used both give nullopt. The answer means something
// only once the command line has been parsed.
std::optional<std::string> DeclaredCommand::given(std::string_view name) const {
    const CLI::Option* option = app_->get_option_no_throw(std::string(name));
    if (option == nullptr || option->count() == 0) return std::nullopt;
    return option->results().front();
}

}  // namespace pachisim::cli
