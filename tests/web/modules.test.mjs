// The page's two engine modules alone, under node, against the native
// build: the same answers, byte for byte, to a few hundred random runs
// (six figures, tally, days summary, a digest of every day and the chart)
// and to small sweeps; the page's texts against the catalogues and its
// Japanese labels, defaults and messages against the engine's; and the libc++ 13 stand-in of to_chars against
// libstdc++ on many doubles.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { describe, test } from "node:test";
import vm from "node:vm";

import { ask, assertSameMeasured, entryRequest, loadModule, nativeCommand, workerScope, nativeAnswers, nativeDir, program, random, repo, runRequests, siteDir,
  siteFile, formFacts, webBuildDir } from "./support.mjs";

const RUNS = runRequests(300, 20240601);

// Sweeps of a few values and runs, short days, with a bad request or two.
const SWEEPS = [
  { texts: ["3.0", "20.0", "71.0", "0", "12", "2500", "1", "30"], from: "16", to: "22", step: "1.5", runs: "4", seed: "5489" },
  { texts: ["2.5", "x", "60", "-2.5", "6", "0", "0", "12"], from: "15.5", to: "30", step: "2.25", runs: "3", seed: "4294967295" },
  { texts: ["4", "", "71", "3", "20", "1e999", "1", "2"], from: "17", to: "18", step: "0.1", runs: "2", seed: "77" },
  { texts: ["3.0", "20.0", "71.0", "0", "12", "2500", "1", "1000"], from: "16", to: "24", step: "1", runs: "2", seed: "1" },
  { texts: ["3.0", "20.0", "71.0", "0", "12", "2500", "1", "30"], from: "15", to: "20", step: "1", runs: "2", seed: "1" },
  { texts: ["3.0", "20.0", "71.0", "0", "12", "2500", "1", "30"], from: "16", to: "20", step: "0", runs: "2", seed: "1" },
  { texts: ["0", "20.0", "71.0", "0", "12", "2500", "1", "30"], from: "16", to: "20", step: "1", runs: "2", seed: "1" },
  { texts: ["3.0", "20.0", "71.0", "0", "12", "2500", "1", "30"], from: "16", to: "20", step: "1", runs: "0", seed: "1" },
  { texts: ["3.0", "20.0", "71.0", "0", "12", "2500", "1", "30"], from: "16", to: "20", step: "1", runs: "2", seed: "x" },
].map((s) => ({ kind: "sweep", ...s }));

// The player's analyses, small, with a bad request of each kind.
const SHORT = ["3.0", "20.0", "71.0", "0", "12", "2500", "1", "40"];
const SHEET_MACHINE = JSON.stringify({
  "name": "入力スペック", "normal-odds": 199.8, "high-odds": 60.0, "short-odds": 99.9, "lottery-scale": 1000,
  "balls-per-round": 140, "high-spin-cap": 130, "short-spins": 100, "short-spins-after-cap": 0,
  "normal-outcome": [{ "share": 505, "rounds": 3, "next": "high" }, { "share": 495, "rounds": 3, "next": "short" }],
  "support-outcome": [{ "share": 300, "rounds": 10, "next": "high", "high-spins": 50 },
    { "share": 700, "rounds": 3, "next": "short", "short-spins": 0 }],
  "time-trigger": { "normal-spins": 500, "short-spins": 300 },
});

const ANALYSES = [
  { kind: "risk", texts: SHORT, runs: "25", bankrolls: "10000,50000", seed: "5489" },
  { kind: "risk", texts: ["2.5", "18", "60", "-1", "8", "0", "0", "15"], runs: "7", bankrolls: " 300000", seed: "4294967295" },
  { kind: "risk", texts: SHORT, runs: "5", bankrolls: "1e5", seed: "1" },
  { kind: "risk", texts: ["3.0", "15", "71.0", "0", "12", "2500", "1", "40"], runs: "5", bankrolls: "1000", seed: "1" },
  { kind: "compare", texts: SHORT, changes: "spin-rate=22\n\nplay-hours=8", runs: "12", seed: "5489" },
  { kind: "compare", texts: SHORT, changes: "exchange-rate=3.57", runs: "9", seed: "77" },
  { kind: "compare", texts: SHORT, changes: "days=3", runs: "5", seed: "1" },
  { kind: "compare", texts: SHORT, changes: "spin-rate=21", runs: "1", seed: "1" },
  { kind: "measured", texts: SHORT, spins: "210", yen: "10000", breakEven: "", runs: "3", seed: "5489" },
  { kind: "measured", texts: SHORT, spins: "95", yen: "4000", breakEven: "18.5", runs: "1", seed: "1" },
  { kind: "measured", texts: SHORT, spins: "210", yen: "10002", breakEven: "19", runs: "1", seed: "1" },
  { kind: "table", texts: ["x", "18.5", "71.0", "0", "6", "abc", "1", "20"], runs: "4", seed: "5489" },
  { kind: "table", texts: ["3.0", "1e999", "60", "-1", "12", "2500", "0", "8"], runs: "2", seed: "4294967295" },
  { kind: "table", texts: SHORT, runs: "0", seed: "1" },
  { kind: "compareSides", texts: SHORT, textsB: ["3.5", "21", "71.0", "0", "12", "2500", "1", "3"], runs: "6", seed: "5489" },
  { kind: "compareSides", texts: SHORT, textsB: ["3.0", "15", "71.0", "0", "12", "2500", "1", "40"], runs: "6", seed: "1" },
  { kind: "table", texts: ["3.0", "15", "71.0", "0", "12", "2500", "1", "40"], runs: "2", seed: "1" },
  // Every kind of request on machines other than ミラクシオ, by id and by name.
  { kind: "run", texts: SHORT, seed: "5489", machine: "amadigi" },
  { kind: "run", texts: SHORT, seed: "1", machine: "遊タイム付きミドル" },
  { kind: "risk", texts: SHORT, runs: "5", bankrolls: "10000,50000", seed: "5489", machine: "light-middle-st" },
  { kind: "compare", texts: SHORT, changes: "spin-rate=22", runs: "4", seed: "5489", machine: "middle-loop" },
  { kind: "compareSides", texts: SHORT, textsB: ["3.5", "21", "71.0", "0", "12", "2500", "1", "3"], runs: "3", seed: "9",
    machine: "middle-time-trigger" },
  { kind: "measured", texts: SHORT, spins: "95", yen: "4000", breakEven: "18.5", runs: "1", seed: "1", machine: "amadigi" },
  { kind: "table", texts: SHORT, runs: "1", seed: "1", machine: "ライトミドルST" },
  { kind: "sweep", texts: SHORT, from: "16", to: "20", step: "2", runs: "2", seed: "3", machine: "middle-loop" },
  // Machines given as JSON, as the machine-sheet form writes them (odds of their
  // own in 時短, separate support rows, ST caps, 0-spin 時短, a time trigger),
  // and machines refused with their key.
  { kind: "run", texts: SHORT, seed: "5489", machineJson: SHEET_MACHINE },
  { kind: "risk", texts: SHORT, runs: "4", bankrolls: "30000", seed: "8", machineJson: SHEET_MACHINE },
  { kind: "run", texts: SHORT, seed: "1", machineJson: SHEET_MACHINE.replace('"share":700', '"share":70.0') },
  { kind: "run", texts: SHORT, seed: "1", machineJson: '{"name":"x","normal-odds":"1/99.9"}' },
  { kind: "run", texts: SHORT, seed: "1", machineJson: "{" },
];

// Requests of every kind with one text of a million characters or more (up
// to 3 million) in a random place, of digits or of other characters, and
// texts around the limit of 4096 bytes: the long ones are refused with a
// message, not copied onto the module's stack (which broke it before).
function longTextRequests(seed) {
  const r = random(seed);
  const bases = [RUNS[1], SWEEPS[0], ANALYSES[0], ANALYSES[4], ANALYSES[8], ANALYSES[11]];
  const pieces = ["9", "９", "1e", " ", "\u0007", "\u001b[2J", "😀", "円", ",", "-", "\n"];
  const textCount = (request) => 8 + Object.keys(request).filter((k) => !["kind", "texts"].includes(k)).length;
  const requests = [];
  const place = (request, index, text) => {
    const copy = structuredClone(request);
    if (index < 8) copy.texts[index] = text;
    else copy[Object.keys(copy).filter((k) => !["kind", "texts"].includes(k))[index - 8]] = text;
    return copy;
  };
  for (let i = 0; i < 24; ++i) {
    const base = r.pick(bases);
    const piece = r.pick(pieces);
    const length = r.int(1000000, 3000000);
    requests.push(place(base, r.int(0, textCount(base) - 1), piece.repeat(Math.ceil(length / piece.length))));
  }
  // At the limit a text is read by its rule; one byte more is refused.
  for (const base of bases) {
    for (let index = 0; index < textCount(base); ++index) {
      requests.push(place(base, index, "1".repeat(4096)), place(base, index, `${"円".repeat(1365)}1`));
      requests.push(place(base, index, "1".repeat(4097)));
    }
  }
  return requests;
}
const LONG = longTextRequests(20261218);

// Texts with a NUL inside: the module reads each whole text, as the native
// binding does, never only the part before the NUL.
const NUL = "\u0000";
// (A condition's number is read up to the first character that is not part
// of it, as the Windows form reads it, so there the NUL changes nothing; a
// whole number, a list, a count or balls per 100 yen are refused whole.)
const WITH_NUL = [
  { kind: "run", texts: SHORT, seed: `5${NUL}4` },
  { kind: "run", texts: SHORT, seed: "5", balls: `28${NUL}` },
  { kind: "risk", texts: SHORT, runs: "3", bankrolls: `50000${NUL},100000`, seed: "5" },
  { kind: "measured", texts: SHORT, spins: `210${NUL}`, yen: "10000", breakEven: "17.7", runs: "1", seed: "5" },
  { kind: "run", texts: SHORT.map((t, i) => (i === 1 ? `20${NUL}.5` : t)), seed: "5" },
  { kind: "run", texts: SHORT.map((t, i) => (i === 5 ? `2500${NUL}` : t)), seed: "5" },
];
const READ_UP_TO_NUL = 2;  // the last rows: the same answer as the text cut at its NUL
const CUT_AT_NUL = WITH_NUL.map((request) => JSON.parse(JSON.stringify(request).replace(/\\u0000[^"]*/g, "")));
const expectedWithNul = nativeAnswers(WITH_NUL);
const expectedCut = nativeAnswers(CUT_AT_NUL);

const expectedRuns = nativeAnswers(RUNS);
const expectedSweeps = nativeAnswers(SWEEPS);
const expectedAnalyses = nativeAnswers(ANALYSES);

for (const name of ["simd", "scalar"]) {
  describe(`module ${name}`, async () => {
    const module = await loadModule(name);

    test("reads a text with a NUL inside as the native binding does, whole", () => {
      WITH_NUL.forEach((request, i) => {
        assert.equal(ask(module, request), expectedWithNul[i], JSON.stringify(request));
        // The whole text is read: answered otherwise than the text cut at its NUL, where the rule reads past it.
        assert.equal(expectedWithNul[i] === expectedCut[i], i >= WITH_NUL.length - READ_UP_TO_NUL, JSON.stringify(request));
        assert.doesNotMatch(expectedWithNul[i], /"kind":"usage".*unknown|not a key/, JSON.stringify(request));
      });
    });

    test("reports its generator level", () => {
      assert.equal(module.UTF8ToString(module._pachisim_level()), name === "simd" ? "simd128" : "scalar");
    });

    test("answers random runs as the native binding does", () => {
      let errors = 0;
      for (let i = 0; i < RUNS.length; ++i) {
        const answer = ask(module, RUNS[i]);
        assert.equal(answer, expectedRuns[i], `request ${i}: ${JSON.stringify(RUNS[i])}`);
        if (JSON.parse(answer).error) ++errors;
      }
      // The table holds both kinds, or it would test half of the answers.
      assert.ok(errors > 0 && errors < RUNS.length / 2, `${errors} broken requests`);
    });

    test("answers sweeps as the native binding does", () => {
      for (let i = 0; i < SWEEPS.length; ++i) {
        assert.equal(ask(module, SWEEPS[i]), expectedSweeps[i], `sweep ${i}: ${JSON.stringify(SWEEPS[i])}`);
      }
      assert.equal(JSON.parse(expectedSweeps[0]).report.grid.length, 5);
      assert.equal(JSON.parse(expectedSweeps[0]).texts.grid.length, 5);
      assert.ok(JSON.parse(expectedSweeps[0]).report.breakEven);
    });

    test("writes the border table's cells as the command line's sweep table does", () => {
      const { texts, from, to, step, runs, seed } = SWEEPS[0];
      const cli = nativeCommand("sweep", texts, seed, [`--vary=spin-rate=${from}:${to}:${step}`, `--runs=${runs}`]);
      assert.equal(cli.status, 0, cli.stderr);
      const lines = cli.stdout.split("\n").map((line) => line.trim().replace(/ {2,}/g, " "));
      const grid = JSON.parse(ask(module, SWEEPS[0])).texts.grid;
      assert.equal(grid.length, 5);
      // The page's row is the command line's without the hourly result (its fourth cell).
      for (const [value, mean, error, ...rest] of grid) {
        const row = lines.find((line) => line.startsWith(`${value} ${mean} ${error} `));
        assert.ok(row, `no row ${value} ${mean} ${error} in\n${cli.stdout}`);
        assert.ok(row.endsWith(` ${rest.join(" ")}`), `${row} against ${rest.join(" ")}`);
      }
    });

    test("answers the player's analyses as the native binding does", () => {
      let errors = 0;
      for (let i = 0; i < ANALYSES.length; ++i) {
        const answer = ask(module, ANALYSES[i]);
        const message = `analysis ${i}: ${JSON.stringify(ANALYSES[i])}`;
        if (answer !== expectedAnalyses[i] && ANALYSES[i].kind === "measured") {
          // Only the posterior's integrals may differ, in their last bits.
          const [shown, native] = [JSON.parse(answer), JSON.parse(expectedAnalyses[i])];
          assertSameMeasured(assert, shown.report, native.report, message);
          assert.deepEqual({ ...shown, report: null }, { ...native, report: null }, message);
        } else {
          assert.equal(answer, expectedAnalyses[i], message);
        }
        if (JSON.parse(answer).error) ++errors;
      }
      assert.equal(errors, 11);
    });

    test("a risk request split into any number of parts merges to the bytes of one answer", () => {
      const context = workerScope();
      const risks = ANALYSES.map((request, i) => [entryRequest(request), expectedAnalyses[i]])
        .filter(([r]) => r.question === "risk");
      let split = 0;
      for (const [request, expected] of risks) {
        const runs = Number(request.runs);
        for (const parts of [1, 2, 3, 4, 7, 8, runs + 2]) {
          const message = `${JSON.stringify(request)} in ${parts} parts`;
          const played = [...Array(parts).keys()].map((part) =>
            context.ask(module, { ...request, part: String(part), parts: String(parts) }));
          if (JSON.parse(expected).error) {
            // A refused request is refused by every part, as by the whole.
            for (const p of played) assert.equal(p, expected, message);
            continue;
          }
          assert.ok(played.every((p) => Object.prototype.toString.call(p.bytes) === "[object ArrayBuffer]"), message);
          assert.equal(played.reduce((n, p) => n + p.bytes.byteLength, 0), runs * 16 * Number(request.dayCount),
            message);
          assert.equal(context.merge(module, request, played.map((p) => p.bytes)), expected, message);
          ++split;
        }
      }
      assert.ok(split >= 21, `${split} splits`);
      // Parts that do not make the request's runs are refused, and a part
      // outside the parts too, and parts of a kind that is not split; the
      // module goes on.
      const [request, expected] = risks.find(([, e]) => !JSON.parse(e).error);
      const half = context.ask(module, { ...request, part: "0", parts: "2" }).bytes;
      assert.equal(JSON.parse(context.merge(module, request, [half])).error.kind, "usage");
      assert.equal(JSON.parse(context.merge(module, request, [half, half, half])).error.kind, "usage");
      for (const [part, parts] of [["2", "2"], ["-1", "2"], ["0", "0"], ["0", "65"], ["x", "2"]]) {
        assert.equal(JSON.parse(context.ask(module, { ...request, part, parts })).error.kind, "usage", `${part}/${parts}`);
      }
      assert.equal(JSON.parse(context.ask(module, { question: "days", seed: "1", dayCount: "2", part: "0", parts: "2" }))
        .error.key, "error.request.part");
      assert.equal(context.ask(module, request), expected);
    });

    test("texts of a million characters are refused with a message, and the module goes on", () => {
      const expected = nativeAnswers(LONG);
      let refused = 0;
      for (let i = 0; i < LONG.length; ++i) {
        const answer = ask(module, LONG[i]);
        // The texts as the entry gets them (a sweep's grid is one text).
        const lengths = Object.values(entryRequest(LONG[i])).flat().map((t) => Buffer.byteLength(t));
        const message = `long request ${i}: ${LONG[i].kind}, texts of ${lengths.join(", ")} bytes`;
        if (answer !== expected[i] && LONG[i].kind === "measured") {
          assertSameMeasured(assert, JSON.parse(answer).report, JSON.parse(expected[i]).report, message);
        } else {
          assert.equal(answer, expected[i], message);
        }
        const error = JSON.parse(answer).error;
        // A request over 64 KiB is refused whole, before its texts are read.
        const tooLarge = Buffer.byteLength(JSON.stringify(entryRequest(LONG[i]))) > 65536;
        const tooLong = Math.max(...lengths) > 4096;
        assert.equal(error?.messageEn?.startsWith("a request of ") ?? false, tooLarge, message);
        assert.equal(error?.messageEn?.startsWith("a text of ") ?? false, tooLong && !tooLarge, message);
        if (tooLarge) assert.match(error.messageJa, /^依頼が大きすぎます/);
        else if (tooLong) assert.match(error.messageJa, /^入力が長すぎます/);
        if (tooLong) ++refused;
      }
      assert.ok(refused >= 24, `${refused} refused`);
      // The module still answers as before.
      for (let i = 0; i < 5; ++i) assert.equal(ask(module, RUNS[i]), expectedRuns[i]);
    });
  });
}

// Each condition and figure: the Windows form's label (the engine's
// catalogue, which the form shows), and the page's own words in Japanese
// and English, one name per field.
const WORDING = {
  exchangeRate: ["換金率", "換金率", "Exchange rate"],
  spinRate: ["回転率", "回転率", "Spin rate"],
  ballsPerRound: ["大当出玉", "1R出玉", "Balls per round"],
  supportBallDelta: ["時短増減", "時短中の増減（1回転）", "Balls per supported spin"],
  playHours: ["打つ時間", "稼働時間", "Play hours"],
  savedBalls: ["貯玉", "貯玉再プレイ上限", "Saved balls to replay"],
  carryOver: ["持ち越し", "閉店時の連チャン", "A chain at closing"],
  dayCount: ["日数", "日数", "Days"],
  longestChain: ["最大連チャン", "最大連チャン", "Longest chain"],
  averagePayout: ["平均出玉", "初当たり1回の平均出玉", "Average payout of a first hit"],
  bestWin: ["最高勝ち額", "最高勝ち額", "Best win"],
  averageInvestment: ["平均投資", "1日の平均投資", "Average yen spent"],
  maxInvestment: ["最大投資", "1日の最大投資", "Most yen spent"],
  averageNetGain: ["平均収支", "1日の平均収支（期待値）", "Expected result"],
};

// The form's maker refuses, with a message that names what is missing, a
// registry that the catalogue has no texts for (a new question without its
// tab, an input without its label) and a template with a directive it does
// not know, and writes no page then.
test("the form's maker names the catalogue text or directive that is missing", () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "pachisim-form-"));
  const file = (name) => path.join(dir, name);
  const question = (facts, name) => facts.registry.questions.find((q) => q.name === name);
  const cases = [
    { name: "a question without its tab", says: "page.tabs.hourly",
      change: (facts) => facts.registry.questions.push({ ...question(facts, "table"), name: "hourly" }) },
    { name: "an input without its label", says: "page.riskFields.hours",
      change: (facts) => question(facts, "risk").inputs.push({ key: "hours", option: "hours", kind: "text" }) },
    { name: "an unknown directive", says: "<!--@figure-->", template: (text) => text.replace("<!--@figures-->", "<!--@figure-->") },
  ];
  try {
    for (const c of cases) {
      const facts = formFacts();
      if (c.change) c.change(facts);
      fs.writeFileSync(file("facts.json"), JSON.stringify(facts));
      const template = fs.readFileSync(path.join(repo, "web/index.html"), "utf8");
      fs.writeFileSync(file("template.html"), c.template ? c.template(template) : template);
      const run = spawnSync(process.execPath, [path.join(repo, "web/form.mjs"), file("template.html"), file("facts.json"),
        path.join(repo, "render/messages/ja.txt"), file("index.html"), file("made.json")], { encoding: "utf8" });
      assert.equal(run.status, 1, c.name);
      assert.ok(run.stderr.startsWith("form.mjs: ") && run.stderr.includes(c.says), `${c.name}: ${run.stderr}`);
      assert.ok(!fs.existsSync(file("index.html")), c.name);
    }
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

// The site's scripts and style sheet are minified by node modules that node
// finds in NODE_PATH: without one the layout names it and lays nothing out;
// with both it lays out the same files, byte for byte, as the build did.
test("the layout needs its minifiers and lays out the same site every time", () => {
  const modules = process.env.NODE_PATH;
  assert.ok(modules && fs.existsSync(path.join(modules, "terser")), `NODE_PATH=${modules}`);
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "pachisim-layout-"));
  const lay = (nodePath) => spawnSync(process.execPath, [path.join(repo, "web/layout.mjs"), path.join(webBuildDir, "web/stage"),
    path.join(dir, "site")], { encoding: "utf8", env: { ...process.env, NODE_PATH: nodePath } });
  try {
    const cases = [
      { name: "neither", links: [], says: "layout.mjs: terser is missing" },
      { name: "terser only", links: ["terser", "@jridgewell", "acorn"], says: "layout.mjs: clean-css is missing" },
    ];
    for (const c of cases) {
      const some = path.join(dir, c.name);
      fs.mkdirSync(some);
      for (const link of c.links.filter((l) => fs.existsSync(path.join(modules, l)))) {
        fs.symlinkSync(path.join(modules, link), path.join(some, link));
      }
      const run = lay(some);
      assert.equal(run.status, 1, c.name);
      assert.ok(run.stderr.startsWith(c.says), `${c.name}: ${run.stderr}`);
      assert.ok(!fs.existsSync(path.join(dir, "site")), c.name);
    }
    const run = lay(modules);
    assert.equal(run.status, 0, run.stderr);
    const files = (site) => fs.readdirSync(site).filter((f) => !/\.(gz|br)$/.test(f)).sort();
    assert.deepEqual(files(path.join(dir, "site")), files(siteDir));
    for (const f of files(siteDir)) {
      assert.ok(fs.readFileSync(path.join(dir, "site", f)).equals(fs.readFileSync(path.join(siteDir, f))), f);
    }
    // What the page runs is minified: no comment, no indentation, and the
    // names of locals are not the source's.
    const source = fs.readFileSync(path.join(repo, "web/app.js"), "utf8");
    const app = fs.readFileSync(siteFile("app.js"), "utf8");
    assert.ok(source.includes("const carrySwitch =") && source.includes("\n  // "));
    assert.ok(!app.includes("carrySwitch") && !/^\s*\/\//m.test(app) && !/^[ \t]/m.test(app), "app.js minified");
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test("the page's texts are the catalogues', in its own words; its defaults the engine's", async () => {
  const context = {};
  const scripts = [siteFile("messages.js"), path.join(repo, "web/i18n.js")].map((f) => fs.readFileSync(f, "utf8"));
  vm.runInNewContext(`${scripts.join(";\n")}; this.page = PACHISIM_PAGE; this.catalogues = PACHISIM_CATALOGUES;`, context);
  // The page gets the catalogues' page.* lines as they are, and no others.
  for (const language of ["ja", "en"]) {
    const lines = fs.readFileSync(path.join(repo, `render/messages/${language}.txt`), "utf8").split("\n");
    const page = lines.filter((line) => /^[ \t]*page\./.test(line));
    assert.ok(page.length > 100 && page.length < lines.length / 2, `${page.length} of ${lines.length} lines`);
    assert.equal(context.catalogues[language], page.map((line) => `${line}\n`).join(""));
  }
  const ja = (key, ...args) => context.page.text("ja", key, ...args);
  const en = (key, ...args) => context.page.text("en", key, ...args);
  // The page as laid out: its form is made from the registry and the catalogue.
  const html = fs.readFileSync(path.join(siteDir, "index.html"), "utf8");
  const { registry, figures } = formFacts();
  assert.equal(registry.conditions.length, 8);
  for (const c of registry.conditions) {
    const [windows, pageJa, pageEn] = WORDING[c.key];
    assert.equal(c.label, windows, c.key);  // the Windows form keeps its labels
    assert.deepEqual([ja(`fields.${c.key}.label`), en(`fields.${c.key}.label`)], [pageJa, pageEn], c.key);
    assert.match(html, new RegExp(`<input[^>]* name="${c.key}" value="${c.defaultText.replace(".", "\\.")}"`), c.key);
  }
  assert.equal(figures.length, 6);
  for (const f of figures) {
    const [windows, pageJa, pageEn] = WORDING[f.key];
    assert.equal(f.label, windows, f.key);
    assert.deepEqual([ja(`figures.${f.key}.label`), en(`figures.${f.key}.label`)], [pageJa, pageEn], f.key);
    assert.ok(html.includes(`data-figure="${f.key}"`), f.key);
  }
  // Each rule's message begins with the page's name of its field, in both
  // languages; none speaks of half-width digits (the page turns full-width
  // ones into them as they are typed) or of options.
  registry.conditions.forEach((c, rule) => {
    assert.ok(ja(`ruleMessage.${rule}`).startsWith(`${ja(`fields.${c.key}.label`)}：`), c.key);
    assert.ok(en(`ruleMessage.${rule}`).startsWith(`${en(`fields.${c.key}.label`)}: `), c.key);
  });
  for (const language of ["ja", "en"]) {
    const lines = context.catalogues[language].split("\n");
    for (const line of lines) assert.doesNotMatch(line, /半角|half-width|--[a-z]|[a-z]=[0-9]/, line);
  }
  assert.equal(ja("start"), "シミュレーション開始！");
  // Every input takes at most the characters that always fit the registry's
  // limit on a text in bytes (a UTF-16 unit is at most 3 bytes of UTF-8),
  // and the page refuses a longer text from the address by the same number
  // (web.page).
  const fields = [...html.matchAll(/<(input|textarea)\b[^>]*>/g)].map(([tag]) => tag);
  assert.ok(fields.length > 15);
  const characters = Math.floor(registry.maxTextBytes / 3);
  assert.ok(characters >= 1000 && 3 * characters <= registry.maxTextBytes);
  for (const tag of fields) assert.match(tag, new RegExp(` maxlength="${characters}"`), tag);
  // What the page shows before its script runs is the Japanese of the catalogue.
  const inline = [...html.matchAll(/data-text="([^"]+)"[^>]*>([^<]*)</g)];
  assert.ok(inline.length > 50, `${inline.length} texts`);
  for (const [, key, shown] of inline) assert.equal(shown, ja(key), key);
  for (const [, shown, key] of html.matchAll(/placeholder="([^"]*)" data-placeholder="([^"]+)"/g)) assert.equal(shown, ja(key), key);
  assert.ok(html.includes(`<title>${ja("title", "ミラクシオ")}</title>`));
  assert.ok(html.includes(`<h1 id="heading">${ja("heading", "ミラクシオ")}</h1>`));
  // Arguments, and a key the catalogue lacks.
  assert.equal(en("progressRuns", 3, 40), "run 3 of 40");
  assert.equal(ja("no.such.text"), "no.such.text");
});

// The shared table of readings (tests/support/readings.json): each text read
// by the page's entry as the command line, run as a process, reads it: the
// same reading, the same message key, the same English words. The module
// carries no texts of a precision (the page asks for none), so those rows
// are the command line's alone.
test("the page reads the shared table of texts as the command line does", async () => {
  const table = JSON.parse(fs.readFileSync(path.join(repo, "tests/support/readings.json"), "utf8"));
  const module = await loadModule("simd");
  const context = workerScope();
  const registry = formFacts().registry;
  let compared = 0;
  for (const row of table.rows) {
    if (row.key === "precision") continue;
    // The page's form always sends its bankrolls and run counts; both sides get the same texts.
    const sent = { risk: { bankroll: "50000" }, measured: { runs: "2" } };
    const request = { question: row.question, ...sent[row.question], ...table.with[row.question], [row.key]: row.text };
    const message = JSON.stringify(row);
    const answer = context.ask(module, request);
    const error = JSON.parse(answer).error;
    const cli = spawnSync(program(nativeDir, "cli/pachisim"), [...commandLine(registry, request), "--format=json"],
      { encoding: "utf8" });
    if (row.reading === "ok") {
      assert.equal(error, undefined, message);
      assert.equal(cli.status, 0, `${message}: ${cli.stderr}`);
      if (row.question !== "measured") assert.ok(answer.startsWith(`{"report":${cli.stdout}`), message);
    } else if (row.reading === "rule") {
      assert.equal(error.kind, "rule", message);
      assert.equal(cli.status, 1, message);
      assert.ok(cli.stderr.includes(error.message), `${message}: ${cli.stderr}`);
    } else {
      assert.equal(error.key, row.reading, message);
      assert.equal(cli.status, 2, message);
      assert.ok(cli.stderr.includes(error.messageEn), `${message}: ${cli.stderr} / ${error.messageEn}`);
    }
    ++compared;
  }
  assert.ok(compared >= 35, `${compared} rows`);
});

// A request in the registry's shape ({question, KEY: TEXT}) as the command
// line's arguments: each input by its option, a list once for each of its texts.
function commandLine(registry, request) {
  const question = registry.questions.find((q) => q.name === request.question);
  const args = [request.question];
  for (const [key, value] of Object.entries(request)) {
    if (key === "question") continue;
    const input = question.inputs.find((i) => i.key === key);
    assert.ok(input, `${request.question} has no input ${key}`);
    for (const text of Array.isArray(value) ? value : [value]) args.push(`--${input.option}=${text}`);
  }
  return args;
}

// A small request of every question the registry declares, on other
// machines and with balls per 100 yen among them.
const QUESTION_REQUESTS = {
  run: { seed: "5", dayCount: "3", playHours: "2" },
  days: { seed: "5", dayCount: "3", playHours: "2", machine: "amadigi" },
  sweep: { vary: "spin-rate=17:19:2", runs: "2", seed: "5", dayCount: "2", playHours: "2" },
  risk: { runs: "3", seed: "5", dayCount: "3", playHours: "2", bankroll: "30,000円", ballsPer100Yen: "28" },
  compare: { vs: ["spin-rate=20", "saved-balls=0", "machine=middle-loop"], runs: "2", seed: "5", dayCount: "2", playHours: "2" },
  measured: { spins: "300", yen: "15000", breakEven: "18", runs: "2", seed: "5", dayCount: "2", playHours: "2" },
  table: { runs: "1", seed: "5", dayCount: "2", playHours: "1", machine: "light-middle-st" },
};

// Every question of the registry: the page's answer holds the command
// line's --format=json for the same request, byte for byte (measured: its
// beta functions' figures to their last bits), then the page's own members.
test("the page's entry answers every question of the registry as the command line's --format=json", async () => {
  const registry = formFacts().registry;
  assert.deepEqual(registry.questions.map((q) => q.name).sort(), Object.keys(QUESTION_REQUESTS).sort());
  const context = workerScope();
  for (const name of ["simd", "scalar"]) {
    const module = await loadModule(name);
    for (const question of registry.questions) {
      const request = { question: question.name, ...QUESTION_REQUESTS[question.name] };
      const cli = spawnSync(program(nativeDir, "cli/pachisim"), [...commandLine(registry, request), "--format=json"],
        { encoding: "utf8" });
      assert.equal(cli.status, 0, `${question.name}: ${cli.stderr}`);
      const answer = context.ask(module, { ...request, chartWidth: "500" });
      const message = `${name}: ${question.name}`;
      if (question.name === "measured") assertSameMeasured(assert, JSON.parse(answer).report, JSON.parse(cli.stdout), message);
      else assert.ok(answer.startsWith(`{"report":${cli.stdout}`), message);
      // The plots are drawn for the page's chart boxes, in both languages.
      const page = JSON.parse(answer);
      if (page.svgJa !== undefined) {
        for (const svg of [page.svgJa, page.svgEn]) assert.match(svg, /^<svg[^>]* width="500\.00"/, message);
        assert.notEqual(page.svgJa, page.svgEn, message);
      }
    }
  }
});

test("to_chars of the WebAssembly build equals libstdc++", () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "pachisim-to-chars-"));
  try {
    const native = path.join(dir, "native.txt");
    const wasm = path.join(dir, "wasm.txt");
    assert.equal(spawnSync(program(nativeDir, "tests/web/web_to_chars_check"), [native]).status, 0);
    const script = program(webBuildDir, "tests/web/web_to_chars_check.js");
    assert.equal(spawnSync(process.execPath, [script, wasm]).status, 0);
    const a = fs.readFileSync(native, "utf8").split("\n");
    const b = fs.readFileSync(wasm, "utf8").split("\n");
    assert.ok(a.length > 300000, `${a.length} lines`);
    assert.equal(b.length, a.length);
    for (let i = 0; i < a.length; ++i) assert.equal(b[i], a[i], `line ${i + 1}`);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
