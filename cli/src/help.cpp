// The help texts, translated where the catalogue has them.

#include "help.hpp"

#include <sstream>

namespace pachisim::cli {

HelpFormatter::HelpFormatter(render::Language language) : language_(language) {
    for (const char* name : {"Usage", "OPTIONS", "SUBCOMMAND", "Positionals", "REQUIRED", "Subcommands"})
        label(name, translated(std::string("help.label.") + name));
}

std::string HelpFormatter::translated(std::string_view text) const {
    return std::string(render::message(language_, text));
}

std::string HelpFormatter::make_group(std::string group, bool is_positional,
                                      std::vector<const CLI::Option*> opts) const {
    // CLI11's own group names ("Options") have keys "help.group.NAME".
    const std::string key = "help.group." + group;
    const std::string name = translated(key);
    return CLI::Formatter::make_group(name != key ? name : translated(group), is_positional, std::move(opts));
}

// The option groups in the order they were made, one blank line apart.
std::string HelpFormatter::optionGroups(const CLI::App* app) const {
    std::string out;
    for (const std::string& group : app->get_groups()) {
        const std::vector<const CLI::Option*> opts = app->get_options(
            [&](const CLI::Option* opt) { return opt->get_group() == group && opt->nonpositional(); });
        if (!group.empty() && !opts.empty()) out += make_group(group, false, opts);
    }
    return out;
}

// Description, usage, arguments, options, commands, footer.
std::string HelpFormatter::make_help(const CLI::App* app, std::string name, CLI::AppFormatMode) const {
    return make_description(app) + make_usage(app, std::move(name)) + make_positionals(app) + optionGroups(app) +
           make_subcommands(app, CLI::AppFormatMode::Normal) + '\n' + make_footer(app);
}

std::string HelpFormatter::make_subcommands(const CLI::App* app, CLI::AppFormatMode) const {
    const std::vector<const CLI::App*> subcommands =
        app->get_subcommands([](const CLI::App* sub) { return !sub->get_disabled() && !sub->get_name().empty(); });
    if (subcommands.empty()) return {};
    std::string out = "\n" + get_label("Subcommands") + ":\n";
    for (const CLI::App* sub : subcommands) out += make_subcommand(sub);
    return out;
}

std::string HelpFormatter::make_subcommand(const CLI::App* sub) const {
    std::ostringstream out;
    CLI::detail::format_help(out, sub->get_display_name(true), translated(sub->get_description()), column_width_);
    return out.str();
}

std::string HelpFormatter::make_footer(const CLI::App* app) const {
    std::string footer = app->get_footer().empty() ? std::string() : translated(app->get_footer()) + "\n";
    if (app->get_parent() != nullptr) footer += translated("help.globalOptions") + "\n";
    return footer + translated("help.exitCodes") + "\n";
}

std::string HelpFormatter::make_description(const CLI::App* app) const {
    const std::string description = translated(app->get_description());
    return description.empty() ? std::string() : description + "\n";
}

std::string HelpFormatter::make_option_desc(const CLI::Option* opt) const { return translated(opt->get_description()); }

}  // namespace pachisim::cli
