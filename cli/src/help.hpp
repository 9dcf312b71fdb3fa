// The help of the program and of each command in the language of the
// output: descriptions, group names and footers are catalogue keys, shown
// translated (a text that is not a key is shown as it stands).
#pragma once

#include <CLI/CLI.hpp>

#include <string>
#include <string_view>

#include "pachisim/render/messages.hpp"

namespace pachisim::cli {

class HelpFormatter : public CLI::Formatter {
public:
    explicit HelpFormatter(render::Language language);

    std::string make_group(std::string group, bool is_positional, std::vector<const CLI::Option*> opts) const override;
    std::string make_help(const CLI::App* app, std::string name, CLI::AppFormatMode mode) const override;
    std::string make_subcommands(const CLI::App* app, CLI::AppFormatMode mode) const override;
    std::string make_subcommand(const CLI::App* sub) const override;
    std::string make_footer(const CLI::App* app) const override;
    std::string make_description(const CLI::App* app) const override;
    std::string make_option_desc(const CLI::Option* opt) const override;
    std::string make_option(const CLI::Option* opt, bool is_positional) const override;

private:
    std::string translated(std::string_view text) const;
    std::string optionGroups(const CLI::App* app) const;
    std::string row(const std::string& name, const std::string& description) const;

    render::Language language_;
};

}  // namespace pachisim::cli
