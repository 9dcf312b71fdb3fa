// The keys a machine may have, the same in its file (TOML) and in JSON:
// both readers refuse any other.
#pragma once

#include <array>
#include <string_view>

namespace pachisim::machine_keys {

// Holds the key names of a machine in three compile-time lists, one for each kind of table: the
// top, a row of an outcome table and the time trigger. They are the same names as in the Key
// tuples of machine_mapping.hpp, so a key added or renamed in one place has to change in the
// other.
inline constexpr std::array<std::string_view, 13> top{"name",
                                                      "description",
                                                      "normal-odds",
                                                      "high-odds",
                                                      "short-odds",
                                                      "lottery-scale",
                                                      "normal-outcome",
                                                      "support-outcome",
                                                      "high-spin-cap",
                                                      "short-spins",
                                                      "short-spins-after-cap",
                                                      "time-trigger",
                                                      "balls-per-round"};
// The length is part of the type: one name too many does not compile, one too few leaves an empty
// name at the end.
inline constexpr std::array<std::string_view, 5> row{
    "share", "rounds", "next", "high-spins", "short-spins"};
inline constexpr std::array<std::string_view, 2> timeTrigger{"normal-spins",
                                                             "short-spins"};

} // namespace pachisim::machine_keys
