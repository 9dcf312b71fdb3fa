// What an analysis gives back: its result, or the error that stopped it.
// Analyses throw nothing for an expected error; each front end turns the
// error into its own message and exit code.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "pachisim/analysis/placeholders.hpp"

namespace pachisim::analysis {

enum class ErrorKind {
    BrokenRule,  // a condition broke its rule; `message` is the rule's message
    Usage,       // the request itself is wrong (a bad grid, a limit); `message` says why
    Cancelled,   // the caller cancelled the work
};

struct Error {
    ErrorKind kind = ErrorKind::Usage;
    std::string message;  // UTF-8; a usage error's in English
    int rule = -1;        // for BrokenRule: the index (0-7) of the broken rule
    // For a usage error: the key of the same message in the front ends'
    // catalogues ("error.vary.shape"), and its arguments in order.
    std::string key;
    std::vector<std::string> arguments;
};

// A value of T, or an Error.
template <class T>
class Outcome {
public:
    Outcome(T value) : state_(std::move(value)) {}
    Outcome(Error error) : state_(std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T& value() const& { return std::get<0>(state_); }
    T& value() & { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    const T& operator*() const& { return value(); }
    const T* operator->() const { return &value(); }

    const Error& error() const { return std::get<1>(state_); }

private:
    std::variant<T, Error> state_;
};

inline Error usageError(std::string message) { return Error{ErrorKind::Usage, std::move(message), -1, {}, {}}; }

// A usage error whose English message is `pattern` with "{k}" replaced by
// the k-th argument (the same pattern as the English catalogue's `key`).
inline Error usageError(std::string key, std::string_view pattern, std::vector<std::string> arguments) {
    std::string message = substituted(pattern, arguments);
    return Error{ErrorKind::Usage, std::move(message), -1, std::move(key), std::move(arguments)};
}

}  // namespace pachisim::analysis
