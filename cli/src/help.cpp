// The help texts, translated where the catalogue has them.

#include "help.hpp"

#include "exit_codes.hpp"

#include "pachisim/render/format.hpp"

namespace pachisim::cli {

HelpFormatter::HelpFormatter(render::Language language) : language_(language) {
    column_width(31);  // "  --balls-per-round TEXT=71.0" and two spaces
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

// Description, usage, arguments, options, commands, footer. In Japanese
// the headings end in the full-width colon, as the Japanese texts write it.
std::string HelpFormatter::make_help(const CLI::App* app, std::string name, CLI::AppFormatMode) const {
    std::string head = make_usage(app, std::move(name)) + make_positionals(app) + optionGroups(app) +
                       make_subcommands(app, CLI::AppFormatMode::Normal);
    if (language_ == render::Language::Japanese) {
        std::string out;
        std::size_t start = 0;
        while (start < head.size()) {
            const std::size_t end = std::min(head.find('\n', start), head.size());
            std::string line = head.substr(start, end - start);
            if (!line.empty() && line[0] != ' ') {
                if (line.back() == ':') {
                    line.pop_back();
                    line += "：";
                } else if (const std::size_t colon = line.find(": "); colon != std::string::npos) line.replace(colon, 2, "：");
            }
            out += line + (end < head.size() ? "\n" : "");
            start = end + 1;
        }
        head = std::move(out);
    }
    return make_description(app) + head + '\n' + make_footer(app);
}

std::string HelpFormatter::make_subcommands(const CLI::App* app, CLI::AppFormatMode) const {
    const std::vector<const CLI::App*> subcommands =
        app->get_subcommands([](const CLI::App* sub) { return !sub->get_disabled() && !sub->get_name().empty(); });
    if (subcommands.empty()) return {};
    std::string out = "\n" + get_label("Subcommands") + ":\n";
    for (const CLI::App* sub : subcommands) out += make_subcommand(sub);
    return out;
}

// "  NAME        description": the name padded to the column of the
// descriptions (counted in terminal columns), or alone on its line when it
// leaves less than two spaces before that column.
std::string HelpFormatter::row(const std::string& name, const std::string& description) const {
    const std::string line = "  " + name;
    if (description.empty()) return line + '\n';
    if (render::displayWidth(line) + 2 > column_width_)
        return line + '\n' + std::string(column_width_, ' ') + description + '\n';
    return render::padRight(line, column_width_) + description + '\n';
}

std::string HelpFormatter::make_option(const CLI::Option* opt, bool is_positional) const {
    return row(make_option_name(opt, is_positional) + make_option_opts(opt), make_option_desc(opt));
}

std::string HelpFormatter::make_subcommand(const CLI::App* sub) const {
    return row(sub->get_display_name(true), translated(sub->get_description()));
}

std::string HelpFormatter::make_footer(const CLI::App* app) const {
    std::string footer = app->get_footer().empty() ? std::string() : translated(app->get_footer()) + "\n";
    if (app->get_parent() != nullptr) footer += translated("help.globalOptions") + "\n";
    // "Exit codes: 0 done; 1 ...", from the one table of exit codes.
    std::string codes;
    for (const ExitCode& exit : exitCodes) {
        const std::string item = std::to_string(exit.code) + " " + translated(exit.helpKey);
        codes = codes.empty() ? item : render::message(language_, "help.exitCodes.join", {codes, item});
    }
    return footer + render::message(language_, "help.exitCodes", {codes}) + "\n";
}

std::string HelpFormatter::make_description(const CLI::App* app) const {
    const std::string description = translated(app->get_description());
    return description.empty() ? std::string() : description + "\n";
}

std::string HelpFormatter::make_option_desc(const CLI::Option* opt) const { return translated(opt->get_description()); }

}  // namespace pachisim::cli
