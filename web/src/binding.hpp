// What the page asks of the engine and the analysis library, as texts in
// and JSON text out. The same functions serve the WebAssembly modules
// (exports.cpp) and the native helper that the page's tests compare the
// modules with, so both give the same bytes for the same request.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "pachisim/parameters.hpp"

namespace pachisim::web {

// The longest text a request may give, in bytes of UTF-8: a longer one is
// refused before any rule reads it. The page's inputs take at most
// maxTextCharacters characters (their maxlength), which always fit: a
// UTF-16 unit is at most 3 bytes of UTF-8.
inline constexpr std::size_t maxTextBytes = 4096;
inline constexpr std::size_t maxTextCharacters = 1000;
static_assert(3 * maxTextCharacters <= maxTextBytes);

// The seed rule of the page: a whole number from 0 to 4294967295 in plain
// digits, at most 10 of them; surrounding white space is ignored. False
// when `text` breaks it.
bool parseSeedText(std::string_view text, std::uint32_t& seed);

// Every answer is one JSON object. The conditions' machine (texts.machine,
// none for ミラクシオ) is played by every request; on another machine an
// answer carries its description as the first member "machine" (of the
// report for the analyses), as the command line's --machine gives it. A request that cannot be played gives
// {"error":{...}}: a broken field rule {"kind":"rule","field":KEY,
// "rule":I,"message":...} with the form's message of the first broken rule
// (fields are judged before anything else); a bad seed {"kind":"seed"};
// another bad request {"kind":"usage","message":...}, worded by the
// analysis library, with "messageJa" and "messageEn", the command line's
// wording in each language, when the library names its message.

// One seeded run of the eight field texts, shown day by day:
// {"seed","days","results":{the six figures},"tally":{the seven sums},
// "summary":{worst day, winning days, percentiles, drawdown, means},
// "check":digest of every day, "svg":the cumulative net gain chart}.
std::string runJson(const ParameterTexts& texts, std::string_view seedText);

// Told the runs done and the runs in all after each run of a sweep.
using Progress = std::function<void(std::int64_t done, std::int64_t total)>;

// A spin-rate sweep of the conditions `texts` (their spin rate is not read)
// over FROM:TO:STEP with `runsText` runs at each value, run k seeded with
// seed + k: {"seed","runs","days","grid":[{"text","value","mean","standardError",
// "hourly","p5","p50","p95","aheadShare","texts":[mean, standard error,
// p5, p50, p95, share ahead, rounded for reading]}],"breakEven":{"value","low",
// "high","lowAtGridEnd","highAtGridEnd","crossings", and the texts of the
// value and the ends as the chart writes them} or null, "svg":the chart}.
std::string sweepJson(const ParameterTexts& texts, std::string_view from, std::string_view to,
                      std::string_view step, std::string_view runsText, std::string_view seedText,
                      const Progress& progress = {});

// The answers of the player's three analyses share one form: {"report":the
// JSON of the command line's --format=json for the same request,
// "svgJa","svgEn":its chart}. (The page writes its own words from the
// report; the command line's text, with its option names, is not shown.)

// Bankroll and risk of ruin: `runsText` seeded runs of the conditions, run r
// from seed + r, judged against the comma-separated `bankrollsText` yen.
std::string riskJson(const ParameterTexts& texts, std::string_view runsText, std::string_view bankrollsText,
                     std::string_view seedText, const Progress& progress = {});

// The same request split over the page's workers: part `partText` (k, from
// 0) of `partsText` (n) plays runs k * runs / n to (k + 1) * runs / n - 1
// (rounded down) and gives "" with their money as bytes in `part` (each
// run's cumulative net gains, then its cash needed, day by day, as
// doubles), or the request's error as riskJson gives it. riskMergeJson
// takes the n parts' bytes one after the other and answers as riskJson,
// byte for byte, for any n.
std::string riskPartJson(const ParameterTexts& texts, std::string_view runsText, std::string_view bankrollsText,
                         std::string_view seedText, std::string_view partText, std::string_view partsText,
                         std::string& part, const Progress& progress = {});
std::string riskMergeJson(const ParameterTexts& texts, std::string_view runsText, std::string_view bankrollsText,
                          std::string_view seedText, std::string_view parts);

// A against B: B is A with the NAME=VALUE changes of `changesText`, one a
// line (blank lines are skipped), both sides played from the same seeds.
std::string compareJson(const ParameterTexts& texts, std::string_view changesText, std::string_view runsText,
                        std::string_view seedText, const Progress& progress = {});

// A against B given as two sets of the eight field texts (B's days are
// A's): a broken rule of B is {"error":{"kind":"rule","side":"b",...}} with
// the form's message; otherwise compareJson with B's differing texts as
// the changes.
std::string compareSidesJson(const ParameterTexts& a, const ParameterTexts& b, std::string_view runsText,
                             std::string_view seedText, const Progress& progress = {});

// A counted spin rate: `spinsText` spins for `yenText` yen against the
// break-even `breakEvenText`, or, when it is blank, against the break-even
// of a spin-rate sweep of the conditions with `runsText` runs at each rate.
std::string measuredJson(const ParameterTexts& texts, std::string_view spinsText, std::string_view yenText,
                         std::string_view breakEvenText, std::string_view runsText, std::string_view seedText,
                         const Progress& progress = {});

// The hall table: the border and hourly result by exchange rate, on won
// balls and on cash, `runsText` seeded runs of the conditions (their
// exchange rate and saved balls are not read): {"report":the JSON of
// `pachisim table --format=json` for the same request,"texts":[for each
// row, for each cell {"border","low","high","hourly","hourlyError"} as the
// command's text writes them]}.
std::string tableJson(const ParameterTexts& texts, std::string_view runsText, std::string_view seedText,
                      const Progress& progress = {});

// A built-in machine by its id or its name, or none for any other text.
// The machine lives until the program ends.
const Machine* builtinMachineNamed(std::string_view name);

// A machine given in JSON with exactly the keys and nesting of its file,
// as the page's spec-sheet form writes it: the compiled machine (alive
// until the next call) and no error, or no machine and the error
// {"error":{"kind":"machineField","key":KEY,"messageKey","messageJa",
// "messageEn"}}, KEY the path of the key at fault (such as
// "normal-outcome[2].share", empty for the whole text) and the problem
// worded in each language as --machine=FILE words it after the file.
struct MachineAnswer {
    const Machine* machine = nullptr;
    std::string error;
};
MachineAnswer machineFromJson(std::string_view json);

// The built-in machines, ミラクシオ first: [{"id","name","normalOdds",
// "ballsPerRound","ballsPerFirstHit","continuation","borderOwnBalls",
// "borderCash" (at the default exchange rate),"machine":the description
// with its file's keys}].
std::string machinesJson();

// The exchange rate of N balls for 100 yen by the command line's rule
// (analysis::ballsPer100YenRate): {"exchangeRate": the shortest text of
// 100 / N, which the decimal rule reads back as that number}, or an error
// answer (its key error.ballsPer100Yen.shape or .range).
std::string exchangeRateJson(std::string_view ballsText);

// The engine's catalogue as the page shows it: {"conditions":[{"key",
// "label","unit","defaultText"}],"figures":[{"key","label","unit"}],
// "messages":[the eight rule messages],"maxTextBytes","maxTextCharacters"}.
std::string catalogueJson();

}  // namespace pachisim::web
