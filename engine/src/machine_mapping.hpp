// The one mapping of a machine's keys onto MachineDescription, for both
// readers of machines: machine files (TOML, machine_file.cpp) and JSON
// (machine_json.cpp). The keys, the order they are read in, what each
// value must be and the message of every problem are written here once; a
// reader parses its text and gives the mapping a view of what it parsed
// (MachineView). Then the checks of checkMachineDescription, at the line of
// the key their problem names.
#pragma once

#include <algorithm>
#include <array>
#include <concepts>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "pachisim/machine_file.hpp"

namespace pachisim::machine_mapping {

// A key of a table and the member its value goes into. The member's type
// says what the value must be: a text in quotes (std::string), a number
// (double), a whole number (std::int32_t), "high" or "short" (PlayMode),
// rows of an outcome table, or a table (the time trigger). A key that is not
// required and is absent leaves its member as it is.
template <class Into, class Member>
struct Key {
    std::string_view name;
    bool required;
    Member Into::*member;
};
template <class Into, class Member>
Key(std::string_view, bool, Member Into::*) -> Key<Into, Member>;

// [time-trigger]
inline constexpr std::tuple triggerKeys{
    Key{"normal-spins", true, &TimeTrigger::normalSpins},
    Key{"short-spins", true, &TimeTrigger::shortSpins},
};

// One row of an outcome table, [[normal-outcome]] or [[support-outcome]].
inline constexpr std::tuple rowKeys{
    Key{"share", true, &OutcomeRow::share},
    Key{"rounds", true, &OutcomeRow::rounds},
    Key{"next", true, &OutcomeRow::next},
    Key{"high-spins", false, &OutcomeRow::highSpins},
    Key{"short-spins", false, &OutcomeRow::shortSpins},
};

// The top of a machine, in the order its keys are read: of several problems
// the first is the one reported.
inline constexpr std::tuple machineKeys{
    Key{"name", true, &MachineDescription::name},
    Key{"description", false, &MachineDescription::description},
    Key{"normal-odds", true, &MachineDescription::normalOdds},
    Key{"high-odds", false, &MachineDescription::highOdds},
    Key{"short-odds", false, &MachineDescription::shortOdds},
    Key{"lottery-scale", false, &MachineDescription::lotteryScale},
    Key{"normal-outcome", true, &MachineDescription::normalOutcome},
    Key{"support-outcome", false, &MachineDescription::supportOutcome},
    Key{"high-spin-cap", false, &MachineDescription::highSpinCap},
    Key{"short-spins", false, &MachineDescription::shortSpins},
    Key{"short-spins-after-cap", false, &MachineDescription::shortSpinsAfterCap},
    Key{"balls-per-round", false, &MachineDescription::ballsPerRound},
    Key{"time-trigger", false, &MachineDescription::timeTrigger},
};

// What a reader gives the mapping. A Node is a handle of one parsed value
// (a pointer; null for an absent key); the mapping asks for a member only of
// the top, of a row and of a value that isTable accepts.
//   member(table, key)    the value of `key`, or null
//   eachMember(table, f)  f(name, value) for each member in the reader's
//                         order (which decides which of several unknown keys
//                         is named) until f returns false
//   isTable(node)         a table of keys
//   rowCount(node)        the rows of an array of tables, or none
//   row(node, i)          row i (from 0) of such an array
//   text(node)            a text in quotes, or null
//   number(node, key)     a number (`key` as written, for a reader that
//                         reads the number's text again), or none
//   whole(node)           a whole number (saturated far outside every
//                         limit), or none
//   hasLines, line(node)  a text of lines, and the line of a value
//   namesHeadings         a missing outcome table is named by its heading,
//                         [[normal-outcome]], in the English text
template <class V>
concept MachineView = requires(const V& view, typename V::Node node, std::string_view key, std::size_t i,
                               bool (*visit)(std::string_view, typename V::Node)) {
    requires std::is_pointer_v<typename V::Node>;
    { view.member(node, key) } -> std::same_as<typename V::Node>;
    view.eachMember(node, visit);
    { view.isTable(node) } -> std::same_as<bool>;
    { view.rowCount(node) } -> std::same_as<std::optional<std::size_t>>;
    { view.row(node, i) } -> std::same_as<typename V::Node>;
    { view.text(node) } -> std::same_as<const std::string*>;
    { view.number(node, key) } -> std::same_as<std::optional<double>>;
    { view.whole(node) } -> std::same_as<std::optional<std::int64_t>>;
    { V::hasLines } -> std::convertible_to<bool>;
    requires !V::hasLines || requires { { view.line(node) } -> std::same_as<std::int64_t>; };
    { V::namesHeadings } -> std::convertible_to<bool>;
};

// A text over machineLimits::fileBytes, refused before it is parsed.
inline std::optional<MachineFileError> tooLarge(std::string_view text) {
    if (text.size() <= machineLimits::fileBytes) return std::nullopt;
    const std::string most = std::to_string(machineLimits::fileBytes / 1024);
    return MachineFileError{0, "", "machine.error.tooLarge", {most}, "is over " + most + " KiB"};
}

template <MachineView V>
class Mapping {
public:
    using Node = typename V::Node;

    explicit Mapping(const V& view) : view_(view) {}

    // The machine whose top is `root`, or its first problem.
    std::variant<MachineDescription, MachineFileError> machine(Node root) {
        MachineDescription d;
        table<machineKeys>(root, "", 0, d);
        if (error_) return std::move(*error_);
        if (const auto problem = checkMachineDescription(d)) {
            return MachineFileError{lineOfKey(problem->key), problem->key, problem->messageKey, problem->arguments,
                                    problem->english};
        }
        return d;
    }

private:
    // Whether a member is optional (a key that may be absent), and whether
    // it holds the rows of an outcome table.
    template <class Member>
    struct Optional {
        static constexpr bool is = false;
        static constexpr bool rows = std::is_same_v<Member, std::vector<OutcomeRow>>;
    };
    template <class Member>
    struct Optional<std::optional<Member>> {
        static constexpr bool is = true;
        static constexpr bool rows = Optional<Member>::rows;
    };

    std::int64_t lineOf(Node node) const {
        if constexpr (V::hasLines) {
            return view_.line(node);
        } else {
            return 0;
        }
    }

    // The first problem is kept: the key `prefix` + `name`, at `line`.
    void failAt(std::int64_t line, const std::string& prefix, std::string_view name, const char* messageKey,
                std::vector<std::string> arguments, std::string english) {
        if (!error_) {
            error_ = MachineFileError{line, prefix + std::string(name), messageKey, std::move(arguments),
                                      std::move(english)};
        }
    }
    void fail(Node node, const std::string& prefix, std::string_view name, const char* messageKey,
              std::string english) {
        failAt(lineOf(node), prefix, name, messageKey, {}, std::move(english));
    }

    // The line of `key` or, when it has none, of the nearest table around it.
    std::int64_t lineOfKey(std::string key) const {
        std::int64_t line = 0;
        if constexpr (V::hasLines) {
            while (!key.empty() && line == 0) {
                const auto known = lines_.find(key);
                if (known != lines_.end()) line = known->second;
                const std::size_t cut = key.find_last_of(".[");
                key = cut == std::string::npos ? std::string() : key.substr(0, cut);
            }
        }
        return line;
    }

    // The keys of `Keys` from the table `node`, named `prefix` + key; a
    // required key that is missing is a problem at `line`.
    template <const auto& Keys, class Into>
    void table(Node node, const std::string& prefix, std::int64_t line, Into& into) {
        static constexpr auto names =
            std::apply([](const auto&... key) { return std::array{std::string_view(key.name)...}; }, Keys);
        onlyKeys(node, prefix, names);
        std::apply([&](const auto&... key) { (read(node, prefix, line, key, into), ...); }, Keys);
    }

    void onlyKeys(Node node, const std::string& prefix, std::span<const std::string_view> names) {
        view_.eachMember(node, [&](std::string_view name, Node value) {
            const bool known = std::find(names.begin(), names.end(), name) != names.end();
            if (!known) fail(value, prefix, name, "machine.error.unknownKey", "is not a key of a machine file");
            return known;
        });
    }

    // One key into its member, inlined where the keys are listed (the page's
    // module is smaller so than with a function for each member's type).
    template <class Into, class Member>
    [[gnu::always_inline]] void read(Node table, const std::string& prefix, std::int64_t line,
                                     const Key<Into, Member>& key, Into& into) {
        Member& member = into.*key.member;
        const Node node = lookUp(table, prefix, key.name, key.required, Optional<Member>::rows, line);
        if (node == nullptr) return;
        if constexpr (Optional<Member>::is) {
            if (!valueOf(node, prefix, key.name, member.emplace())) member.reset();
        } else {
            valueOf(node, prefix, key.name, member);
        }
    }

    // The value of `name` in `table`, its line kept for the checks'
    // problems; a required key that is missing is a problem at `line`.
    Node lookUp(Node table, const std::string& prefix, std::string_view name, bool required, bool rows,
                std::int64_t line) {
        const Node node = view_.member(table, name);
        if (node == nullptr) {
            if (required) {
                std::string english = "is required";
                if (rows && V::namesHeadings) english += " ([[" + prefix + std::string(name) + "]])";
                failAt(line, prefix, name, "machine.error.required", {}, std::move(english));
            }
            return nullptr;
        }
        if constexpr (V::hasLines) lines_[prefix + std::string(name)] = view_.line(node);
        return node;
    }

    // The value of a found key into `out`, by its type; false, and `out` as
    // it was, when the value is not of that type.
    bool valueOf(Node node, const std::string& prefix, std::string_view name, std::string& out) {
        const std::string* text = view_.text(node);
        if (text != nullptr) {
            out = *text;
        } else {
            fail(node, prefix, name, "machine.error.notString", "must be a text in quotes");
        }
        return text != nullptr;
    }
    bool valueOf(Node node, const std::string& prefix, std::string_view name, double& out) {
        const std::optional<double> number = view_.number(node, name);
        if (number) {
            out = *number;
        } else {
            fail(node, prefix, name, "machine.error.notNumber", "must be a number");
        }
        return number.has_value();
    }
    bool valueOf(Node node, const std::string& prefix, std::string_view name, std::int32_t& out) {
        const std::optional<std::int64_t> whole = view_.whole(node);
        if (whole) {
            // Far outside every limit either way: the checks name the limit.
            out = static_cast<std::int32_t>(std::clamp<std::int64_t>(*whole, -2147483647 - 1, 2147483647));
        } else {
            fail(node, prefix, name, "machine.error.notWhole", "must be a whole number (such as 40, not 40.0)");
        }
        return whole.has_value();
    }
    bool valueOf(Node node, const std::string& prefix, std::string_view name, PlayMode& out) {
        const std::string* text = view_.text(node);
        if (text != nullptr && (*text == "high" || *text == "short")) {
            out = *text == "high" ? PlayMode::ProbabilityChange : PlayMode::TimeShortening;
            return true;
        }
        fail(node, prefix, name, "machine.error.next", "must be \"high\" or \"short\"");
        return false;
    }
    bool valueOf(Node node, const std::string& prefix, std::string_view name, TimeTrigger& out) {
        const std::string path = prefix + std::string(name);
        if (!view_.isTable(node)) {
            fail(node, prefix, name, "machine.error.notTable", "must be a table, [" + path + "]");
            return false;
        }
        table<triggerKeys>(node, path + ".", lineOf(node), out);
        return true;
    }
    bool valueOf(Node node, const std::string& prefix, std::string_view name, std::vector<OutcomeRow>& out) {
        const std::string path = prefix + std::string(name);
        const std::optional<std::size_t> count = view_.rowCount(node);
        if (!count) {
            failAt(lineOf(node), prefix, name, "machine.error.notTables", {path},
                   "must be rows written as [[" + path + "]]");
            return false;
        }
        for (std::size_t i = 0; i < *count && !error_; ++i) {
            const Node row = view_.row(node, i);
            const std::string rowPrefix = path + "[" + std::to_string(i + 1) + "].";
            if constexpr (V::hasLines) lines_[rowPrefix.substr(0, rowPrefix.size() - 1)] = view_.line(row);
            OutcomeRow r;
            table<rowKeys>(row, rowPrefix, lineOf(row), r);
            out.push_back(r);
        }
        return true;
    }

    struct NoLines {};
    const V& view_;
    // The line of each value read, when the text has lines.
    [[no_unique_address]] std::conditional_t<V::hasLines, std::map<std::string, std::int64_t>, NoLines> lines_;
    std::optional<MachineFileError> error_;
};

// The machine whose top, a table, is `root` in `view`.
template <MachineView V>
std::variant<MachineDescription, MachineFileError> readMachine(const V& view, typename V::Node root) {
    return Mapping<V>(view).machine(root);
}

}  // namespace pachisim::machine_mapping
