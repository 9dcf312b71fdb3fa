// `pachisim completion bash|zsh|fish`: a shell completion script made from
// the commands and options the program declares, so that a new command or
// option completes without anything written for it here.

#include "completion.hpp"

#include <algorithm>

namespace pachisim::cli {
namespace {

// One option as a shell completes it.
struct CompletedOption {
    // An option with several long names becomes one entry per name, so the shells can complete
    // each spelling.
    std::string name;                 // without the leading dashes
    bool takesValue = false;
    // Empty when the type name is no such list; the scripts then go by `takesValue` alone and
    // offer no values.
    std::vector<std::string> values;  // a fixed set, from a type name "a|b|c"
    std::string description;
};

// One command and its options.
struct CompletedCommand {
    std::string name;
    std::string description;
    std::vector<CompletedOption> options;
};

// "ja|en" → {ja, en}; a type name that is not such a list gives none.
std::vector<std::string> fixedValues(const std::string& typeName) {
    // A type name without a bar, such as "N", names a kind of value and not a choice, so there is
    // nothing to offer.
    if (typeName.find('|') == std::string::npos) return {};
    std::vector<std::string> values;
    std::string value;
    // The bar added at the end closes the last value in the same branch as the others: "ja|en" is
    // read as "ja|en|" and gives ja, then en.
    for (const char c : typeName + '|') {
        if (c == '|') {
            // An empty piece, as in "a||b" or "a|", rejects the whole text, not just that piece.
            if (value.empty()) return {};
            values.push_back(value);
            // Just lower-case letters, digits and '-' are let through. The script writers rely on
            // this: they put the values between single quotes, separated by spaces, without
            // escaping them. One other character, as in "N|M", makes the whole type name count as
            // no list.
            value.clear();
        } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-') {
            value += c;
        } else {
            return {};
        }
    }
    return values;
}

// Flattens declared options into one entry per long name, with the description in `language`. A
// positional has no long name and so drops out here; `positionalWords` picks up its values from
// the tree instead.
std::vector<CompletedOption> optionsOf(const std::vector<CommandTree::Option>& declared, render::Language language) {
    std::vector<CompletedOption> options;
    for (const CommandTree::Option& option : declared) {
        for (const std::string& name : option.longNames) {
            CompletedOption completed;
            completed.name = name;
            completed.takesValue = option.takesValue;
            completed.values = fixedValues(option.typeName);
            completed.description = std::string(render::message(language, option.helpKey));
            options.push_back(std::move(completed));
        }
    }
    return options;
}

// Keeps the order of the tree and leaves out the commands that the help does not list, so their
// names are not offered. Positional arguments are lost in this form, which is why the script
// writers go back to the tree for them.
std::vector<CompletedCommand> commandsOf(const CommandTree& tree, render::Language language) {
    std::vector<CompletedCommand> commands;
    for (const CommandTree::Command& command : tree.commands) {
        if (!command.listed) continue;
        commands.push_back(
            {command.name, std::string(render::message(language, command.helpKey)), optionsOf(command.options, language)});
    }
    return commands;
}

// The options offered at one place, each once (`--name=` for one that
// takes a value): a command's own, then the global ones it lacks.
std::string wordList(const std::vector<CompletedOption>& options, const std::vector<CompletedOption>& global = {}) {
    std::string words;
    std::vector<std::string> names;
    for (const std::vector<CompletedOption>* list : {&options, &global}) {
        for (const CompletedOption& option : *list) {
            // The command's own list is walked first, so when a global option has the same name,
            // the command's version decides whether '=' is added.
            if (std::find(names.begin(), names.end(), option.name) != names.end()) continue;
            names.push_back(option.name);
            // An option `seed` with a value and a flag `help` give "--seed= --help".
            words += (words.empty() ? "--" : " --") + option.name + (option.takesValue ? "=" : "");
        }
    }
    return words;
}

// The case arms, on "COMMAND WORD", that complete `--name=VALUE` from a
// fixed set of values; `command` empty: an option of every command.
std::string bashValueArms(const std::vector<CompletedOption>& options, const std::string& command) {
    std::string arms;
    for (const CompletedOption& option : options) {
        // Without a fixed set there is no arm, and the word falls through to the general word
        // list.
        if (option.values.empty()) continue;
        std::string values;
        for (const std::string& value : option.values) values += (values.empty() ? "" : " ") + value;
        // The quoted part matches literally and the open star after it takes whatever has been
        // typed of the value. For a global option the leading star stands for any command, or for
        // none: before a command is typed the subject is just a space and the word.
        const std::string pattern = command.empty() ? "*\" --" + option.name + "=\"*" : "\"" + command + " --" + option.name + "=\"*";
        // The word being completed includes the option name, so `${cur#*=}` cuts it off for
        // matching and `-P` puts it back. With the values text, csv and json, "--format=js" is
        // matched as "js" and completed to "--format=json". The `return 0` keeps the word list
        // further down from replacing this answer.
        arms += "    " + pattern + ") COMPREPLY=($(compgen -P --" + option.name + "= -W '" + values +
                "' -- \"${cur#*=}\")); return 0 ;;\n";
    }
    return arms;
}

// The words a command's arguments take from a fixed set (`completion`'s shell).
std::string positionalWords(const CommandTree::Command& command) {
    // Each word is preceded by a space, so the result can be appended directly to a word list;
    // `fishScript` cuts the first space off.
    std::string words;
    for (const CommandTree::Option& option : command.options)
        if (option.positional)
            for (const std::string& value : fixedValues(option.typeName)) words += " " + value;
    return words;
}

// Builds one shell function in two stages: a first `case` answers for values after '=', and a
// second picks the word list for the command found, which `compgen` then filters by the current
// word. The command is the first word before the cursor that does not start with '-', so global
// options may precede it.
std::string bashScript(const CommandTree& tree, render::Language language) {
    const std::vector<CompletedOption> global = optionsOf(tree.options, language);
    const std::vector<CompletedCommand> commands = commandsOf(tree, language);
    std::string commandWords;
    for (const CompletedCommand& command : commands) commandWords += (commandWords.empty() ? "" : " ") + command.name;

    std::string script =
        "# Completion of pachisim's commands and options for bash (and zsh through\n"
        "# bashcompinit), made by 'pachisim completion bash'. Load it with\n"
        "#   source <(pachisim completion bash)\n"
        "# or save it as ~/.local/share/bash-completion/completions/pachisim.\n"
        "# An option and its value are one word (--format=json), so '=' is taken out\n"
        "# of the characters that split words.\n"
        "COMP_WORDBREAKS=${COMP_WORDBREAKS//=/}\n"
        "_pachisim() {\n"
        "  local cur=${COMP_WORDS[COMP_CWORD]} command= i\n"
        "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
        "    case ${COMP_WORDS[i]} in -*) ;; *) command=${COMP_WORDS[i]}; break ;; esac\n"
        "  done\n"
        "  case \"$command $cur\" in\n" +
        bashValueArms(global, "");
    for (const CompletedCommand& command : commands) script += bashValueArms(command.options, command.name);
    // Before a command is typed, both the command names and the global options are offered; after
    // `help`, just the command names.
    script += "  esac\n  local words\n  case $command in\n    '') words='" + commandWords + " " + wordList(global) +
              "' ;;\n    help) words='" + commandWords + "' ;;\n";
    // This walks the tree, not `commands`, because `positionalWords` needs the declared options.
    // The unlisted commands must therefore be skipped again, and `help` has its arm already.
    for (const CommandTree::Command& command : tree.commands) {
        if (!command.listed || command.name == "help") continue;
        script += "    " + command.name + ") words='" + wordList(optionsOf(command.options, language), global) +
                  positionalWords(command) + "' ;;\n";
    }
    // When the single match left ends in '=', such as "--seed=", the space usually added after a
    // completion is held back so that the value can follow directly. Where `compopt` does not
    // exist this step is passed over.
    script +=
        "  esac\n"
        "  COMPREPLY=($(compgen -W \"$words\" -- \"$cur\"))\n"
        "  # No space after an option that waits for its value.\n"
        "  if [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]] && type compopt >/dev/null 2>&1; then\n"
        "    compopt -o nospace 2>/dev/null\n"
        "  fi\n"
        "  return 0\n"
        "}\n"
        "complete -F _pachisim pachisim\n";
    return script;
}

// `bashcompinit` has to run before the bash script, since it supplies the `complete` command that
// the script's last line calls.
std::string zshScript(const CommandTree& tree, render::Language language) {
    return "# Completion of pachisim for zsh, made by 'pachisim completion zsh': the bash\n"
           "# completion through zsh's bashcompinit. Load it with\n"
           "#   source <(pachisim completion zsh)\n"
           "autoload -Uz bashcompinit && bashcompinit\n" +
           bashScript(tree, language);
}

// A description in single quotes for fish, on one line.
std::string fishQuoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\n') {
            quoted += ' ';
            continue;
        }
        // Inside fish's single quotes the quote and the backslash are the characters that need a
        // backslash: "it's" becomes 'it\'s'.
        if (c == '\'' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "'";
}

// `condition` is put in as it stands, so it must bring its own leading space; an empty one offers
// the options everywhere.
std::string fishOptionLines(const std::vector<CompletedOption>& options, const std::string& condition) {
    std::string lines;
    for (const CompletedOption& option : options) {
        lines += "complete -c pachisim" + condition + " -l " + option.name;
        // `-x` says that the option needs a value and that file names are not offered for it; `-a`
        // adds the fixed set where there is one.
        if (!option.values.empty()) {
            std::string values;
            for (const std::string& value : option.values) values += (values.empty() ? "" : " ") + value;
            lines += " -x -a '" + values + "'";
        } else if (option.takesValue) {
            lines += " -x";
        }
        lines += " -d " + fishQuoted(option.description) + "\n";
    }
    return lines;
}

// Writes independent `complete` lines, each with the condition under which it applies, where the
// bash script has one function that decides. The first of them, `-f`, turns off file names for the
// program as a whole.
std::string fishScript(const CommandTree& tree, render::Language language) {
    const std::vector<CompletedCommand> commands = commandsOf(tree, language);
    std::string names;
    for (const CompletedCommand& command : commands) names += (names.empty() ? "" : " ") + command.name;
    std::string script =
        "# Completion of pachisim's commands and options for fish, made by\n"
        "# 'pachisim completion fish'. Load it with\n"
        "#   pachisim completion fish | source\n"
        "# or save it as ~/.config/fish/completions/pachisim.fish.\n"
        "complete -c pachisim -f\n" +
        fishOptionLines(optionsOf(tree.options, language), "");
    // `__fish_use_subcommand` holds until a subcommand has been typed, so the names are not
    // offered a second time after it.
    for (const CompletedCommand& command : commands)
        script += "complete -c pachisim -n '__fish_use_subcommand' -a " + command.name + " -d " +
                  fishQuoted(command.description) + "\n";
    script += "complete -c pachisim -n '__fish_seen_subcommand_from help' -a '" + names + "'\n";
    for (const CommandTree::Command& command : tree.commands) {
        const std::string words = positionalWords(command);
        // `substr(1)` drops the leading space of the list; the check for an empty list also keeps
        // commands without such arguments from getting a line.
        if (!words.empty())
            script += "complete -c pachisim -n '__fish_seen_subcommand_from " + command.name + "' -a '" +
                      words.substr(1) + "'\n";
    }
    for (const CompletedCommand& command : commands)
        script += fishOptionLines(command.options, " -n '__fish_seen_subcommand_from " + command.name + "'");
    return script;
}

}  // namespace

// A shell name other than these three, compared exactly, gives an empty text, which a caller can
// tell from a script because none of the scripts is empty.
std::string completionScript(const CommandTree& tree, std::string_view shell, render::Language language) {
    if (shell == "bash") return bashScript(tree, language);
    if (shell == "zsh") return zshScript(tree, language);
    if (shell == "fish") return fishScript(tree, language);
    return {};
}

}  // namespace pachisim::cli
