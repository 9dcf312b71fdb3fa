#!/usr/bin/env python3
"""Turns the built-in machine files into C++: for each one its id, name and
file text, and a function that builds its MachineDescription, so that the
program reads no file and parses nothing at start-up.

    machines_to_cpp.py OUTPUT.cpp MACHINE.toml...

The first file is the default machine. The program's own reader checks the
same texts in the engine suites (BuiltinMachines.FilesReadAsGenerated)."""

import sys
import tomllib

KEYS = {"name", "description", "normal-odds", "high-odds", "short-odds", "lottery-scale",
        "normal-outcome", "support-outcome", "high-spin-cap", "short-spins",
        "short-spins-after-cap", "time-trigger", "balls-per-round"}
ROW_KEYS = {"share", "rounds", "next", "high-spins", "short-spins"}
NEXT = {"high": "PlayMode::ProbabilityChange", "short": "PlayMode::TimeShortening"}


def literal(text):
    """A C++ string literal of the UTF-8 bytes of `text`, in octal escapes
    where a byte is not plain printable ASCII."""
    parts = []
    line = ""
    for byte in text.encode("utf-8"):
        c = chr(byte)
        if 0x20 <= byte < 0x7f and c not in '"\\?':
            line += c
        else:
            line += "\\%03o" % byte
        if c == "\n":
            parts.append('"%s"' % line)
            line = ""
    if line or not parts:
        parts.append('"%s"' % line)
    return "\n        ".join(parts)


def number(value, where):
    if isinstance(value, bool) or not isinstance(value, (int, float)):
        sys.exit("%s: not a number" % where)
    return repr(float(value))


def whole(value, where):
    if isinstance(value, bool) or not isinstance(value, int):
        sys.exit("%s: not a whole number" % where)
    return str(value)


def rows(table, where):
    out = []
    for i, row in enumerate(table):
        unknown = set(row) - ROW_KEYS
        if unknown:
            sys.exit("%s[%d]: unknown keys %s" % (where, i + 1, sorted(unknown)))
        high = "std::optional<std::int32_t>{%s}" % whole(row["high-spins"], where) if "high-spins" in row else "std::nullopt"
        short = "std::optional<std::int32_t>{%s}" % whole(row["short-spins"], where) if "short-spins" in row else "std::nullopt"
        out.append("OutcomeRow{%s, %s, %s, %s, %s}" % (whole(row["share"], where), whole(row["rounds"], where),
                                                       NEXT[row["next"]], high, short))
    return "{" + ", ".join(out) + "}"


def describe(path, data, index):
    unknown = set(data) - KEYS
    if unknown:
        sys.exit("%s: unknown keys %s" % (path, sorted(unknown)))
    lines = ["MachineDescription describe%d() {" % index, "    MachineDescription d;"]
    lines.append("    d.name = %s;" % literal(data["name"]))
    lines.append("    d.description = %s;" % literal(data.get("description", "")))
    lines.append("    d.normalOdds = %s;" % number(data["normal-odds"], path))
    for key, field in (("high-odds", "highOdds"), ("short-odds", "shortOdds")):
        if key in data:
            lines.append("    d.%s = %s;" % (field, number(data[key], path)))
    for key, field in (("lottery-scale", "lotteryScale"), ("high-spin-cap", "highSpinCap"),
                       ("short-spins", "shortSpins")):
        if key in data:
            lines.append("    d.%s = %s;" % (field, whole(data[key], path)))
    if "short-spins-after-cap" in data:
        lines.append("    d.shortSpinsAfterCap = %s;" % whole(data["short-spins-after-cap"], path))
    if "balls-per-round" in data:
        lines.append("    d.ballsPerRound = %s;" % number(data["balls-per-round"], path))
    lines.append("    d.normalOutcome = %s;" % rows(data["normal-outcome"], path))
    if "support-outcome" in data:
        lines.append("    d.supportOutcome = std::vector<OutcomeRow>%s;" % rows(data["support-outcome"], path))
    if "time-trigger" in data:
        t = data["time-trigger"]
        lines.append("    d.timeTrigger = TimeTrigger{%s, %s};" % (whole(t["normal-spins"], path),
                                                                  whole(t["short-spins"], path)))
    lines.append("    return d;")
    lines.append("}")
    return "\n".join(lines)


def main():
    output, paths = sys.argv[1], sys.argv[2:]
    functions, entries = [], []
    for index, path in enumerate(paths):
        with open(path, "rb") as f:
            raw = f.read()
        text = raw.decode("utf-8")
        data = tomllib.loads(text)
        ident = path.rsplit("/", 1)[-1][: -len(".toml")]
        functions.append(describe(path, data, index))
        entries.append("    BuiltinMachine{%s, %s,\n        %s,\n        describe%d}," %
                       (literal(ident), literal(data["name"]), literal(text), index))
    source = ["// Generated from engine/machines/*.toml by cmake/machines_to_cpp.py; do not edit.",
              "",
              '#include "pachisim/builtin_machines.hpp"',
              "",
              "#include <optional>",
              "",
              "namespace pachisim {",
              "namespace {",
              ""]
    source += [f + "\n" for f in functions]
    source += ["const BuiltinMachine kMachines[] = {"] + entries + ["};", "", "}  // namespace", "",
               "std::span<const BuiltinMachine> builtinMachines() { return kMachines; }", "",
               "}  // namespace pachisim", ""]
    with open(output, "w", encoding="utf-8") as f:
        f.write("\n".join(source))


main()
