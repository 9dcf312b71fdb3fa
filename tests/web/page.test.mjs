// The page in Debian's chromium, driven by puppeteer-core, against the
// built site served on loopback: figures equal to `pachisim run
// --format=json`, rule messages exactly as the native program words them
// with nothing else changed, settings in the address, the border pane,
// cancelling, working offline, and a phone-sized screenshot. Every wait is
// for a condition.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";
import { after, before, describe, test } from "node:test";

import { assertSameMeasured, formFacts, nativeCommand, nativeRun, pageCatalogue, repo, serveSite, webBuildDir } from "./support.mjs";

const puppeteer = (await import("puppeteer-core")).default;

const KEYS = ["exchangeRate", "spinRate", "ballsPerRound", "supportBallDelta", "playHours", "savedBalls",
  "carryOver", "dayCount"];
const DEFAULTS = ["3.0", "20.0", "71.0", "0", "12", "2500", "1", "1000"];
const FIGURES = ["longestChain", "averagePayout", "bestWin", "averageInvestment", "maxInvestment", "averageNetGain"];
const WAIT = { timeout: 120000 };
const EMPTY = Object.fromEntries(FIGURES.map((key) => [key, ""]));

let server;
let browser;
let profile;

before(async () => {
  server = await serveSite();
  profile = fs.mkdtempSync(path.join(os.tmpdir(), "pachisim-chromium-"));
  const args = ["--disable-gpu", "--no-first-run", "--disable-background-networking", "--disable-component-update",
    "--disable-sync"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");  // chromium refuses root otherwise
  browser = await puppeteer.launch({
    executablePath: process.env.PACHISIM_CHROMIUM || "/usr/bin/chromium",
    headless: true,
    userDataDir: profile,
    args,
  });
});

after(async () => {
  await browser?.close();
  await server?.stop();
  if (profile) fs.rmSync(profile, { recursive: true, force: true });
});

// A page of its own browser context (no service worker or storage shared
// with other tests), at a phone's size; `before(page)` runs before the navigation.
async function openPage(query = "", base = server.url, before = null) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const problems = [];
  page.on("pageerror", (error) => problems.push(error.message));
  await page.setViewport({ width: 360, height: 740, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  if (before) await before(page);
  await page.goto(`${base}${query}`);
  page.problems = problems;
  page.closeAll = () => context.close();
  return page;
}

async function setFields(page, values) {
  for (const [name, value] of Object.entries(values)) {
    await page.$eval(`[name="${name}"]`, (input, text) => {
      input.value = text;
      input.dispatchEvent(new Event("input", { bubbles: true }));
    }, value);
  }
}

const idle = (page) => page.waitForFunction(() => document.documentElement.dataset.busy === "false", WAIT);

// Presses a button and waits until the job it started is over.
async function press(page, selector) {
  await idle(page);
  await page.click(selector);
  await idle(page);
}

const figures = (page) =>
  page.$$eval("[data-figure]", (elements) => Object.fromEntries(elements.map((e) => [e.dataset.figure, e.textContent])));

const alertText = (page) => page.$eval('[role="alert"]', (e) => e.textContent);

// The six figures of the native program as the page shows them.
function expectedFigures(texts, seed) {
  const native = nativeRun(texts, seed);
  assert.equal(native.status, 0, native.stderr);
  const results = JSON.parse(native.stdout).results;
  return Object.fromEntries(FIGURES.map((key) => [key, String(results[key])]));
}

describe("figures", () => {
  // Conditions and seeds whose figures must equal the native program's.
  const rows = [
    { name: "the largest run", set: { playHours: "20" }, seed: "5489" },
    { name: "one day", set: { dayCount: "1" }, seed: "5489" },
    { name: "carry-over 0", set: { carryOver: "0", dayCount: "200" }, seed: "42" },
    { name: "a comma ends the number", set: { exchangeRate: " 3,5", dayCount: "50" }, seed: "7" },
    { name: "the exponent letter d", set: { spinRate: "2d1", dayCount: "50" }, seed: "8" },
    { name: "an infinite spin rate", set: { spinRate: "1e999", dayCount: "30" }, seed: "9" },
    { name: "odd texts everywhere", set: { ballsPerRound: "60.5abc", supportBallDelta: "-.5", playHours: " 6",
      savedBalls: "2.5e3", carryOver: "1.9", dayCount: "1e3" }, seed: "4294967295" },
  ];

  let page;
  before(async () => {
    page = await openPage();
  });
  after(async () => page.closeAll());

  for (const row of rows) {
    test(row.name, async () => {
      const values = Object.fromEntries(KEYS.map((key, i) => [key, DEFAULTS[i]]));
      Object.assign(values, row.set, { seed: row.seed });
      await setFields(page, values);
      await press(page, "#start");
      assert.deepEqual(await figures(page), expectedFigures(KEYS.map((key) => values[key]), row.seed));
      assert.equal(await alertText(page), "");
      assert.match(await page.$eval("#seed-used", (e) => e.textContent), new RegExp(`\\b${row.seed}\\b`));
      assert.ok(await page.$eval("#run-chart svg", (svg) => svg.querySelectorAll("polyline, path").length > 0));
      assert.deepEqual(page.problems, []);
    });
  }
});

// The page's message for a broken rule of each field, in its own words.
const RULE_MESSAGES = {
  exchangeRate: "換金率：0より大きく4以下の数を入れてください（円／玉）",
  spinRate: "回転率：15より大きい数を入れてください",
  ballsPerRound: "1R出玉：0～200の数を入れてください",
  supportBallDelta: "時短中の増減（1回転）：-10～10の数を入れてください",
  playHours: "稼働時間：0より大きく20以下の数を入れてください",
  savedBalls: "貯玉再プレイ上限：0以上の整数を入れてください",
  carryOver: "閉店時の連チャン：最後まで消化か打ち切りを選んでください",
  dayCount: "日数：1～1000の整数を入れてください",
};

describe("rule messages", () => {
  // A bad text in each field, and the seed: the native program refuses the
  // same text, the page says its own message for that field, and nothing
  // else changes.
  const rows = [
    ["exchangeRate", "4.01"], ["spinRate", "15"], ["ballsPerRound", "200.5"], ["supportBallDelta", "-10.5"],
    ["playHours", "0"], ["savedBalls", "-1"], ["carryOver", "2"], ["dayCount", "1001"], ["spinRate", "１５"],
    ["exchangeRate", ""],
  ];

  let page;
  let before1;
  before(async () => {
    page = await openPage();
    await setFields(page, { dayCount: "20", seed: "5489" });
    await press(page, "#start");
    before1 = await figures(page);
    assert.notEqual(before1.longestChain, "");
  });
  after(async () => page.closeAll());

  for (const [key, text] of rows) {
    test(`${key} = ${JSON.stringify(text)}`, async () => {
      const texts = KEYS.map((k, i) => (k === key ? text : k === "dayCount" ? "20" : DEFAULTS[i]));
      const native = nativeCommand("run", texts, "5489", ["--format=json", "--lang=ja"]);
      assert.equal(native.status, 1);
      await setFields(page, Object.fromEntries(KEYS.map((k, i) => [k, texts[i]])));
      await press(page, "#start");
      assert.equal(await alertText(page), RULE_MESSAGES[key]);
      // The old figures go, and the field is marked and focused.
      assert.deepEqual(await figures(page), EMPTY);
      assert.deepEqual(await page.evaluate(() => [document.activeElement.name, document.activeElement.getAttribute("aria-invalid")]),
        [key, "true"]);
      await setFields(page, { [key]: DEFAULTS[KEYS.indexOf(key)] });
    });
  }



  test("a bad seed", async () => {
    await setFields(page, { seed: "4294967296" });
    await press(page, "#start");
    assert.equal(await alertText(page), "シード：0～4294967295の整数を入れてください");
    assert.deepEqual(await figures(page), EMPTY);
    assert.equal(await page.evaluate(() => document.activeElement.name), "seed");
    await setFields(page, { seed: "5489" });
  });

  test("English says the message in English, and the switch back says it in Japanese", async () => {
    await setFields(page, { playHours: "21" });
    await page.click("#language");
    await press(page, "#start");
    assert.equal(await alertText(page), "Play hours: enter a number above 0 and at most 20");
    assert.equal(await page.$eval('label[for="f-playHours"]', (e) => e.textContent), "Play hours");
    await page.click("#language");
    assert.equal(await alertText(page), RULE_MESSAGES.playHours);
    assert.equal(await page.$eval('label[for="f-playHours"]', (e) => e.textContent), "稼働時間");
    await setFields(page, { playHours: "12" });
  });
});

describe("settings in the address", () => {
  test("run=1 plays the settings of the query", async () => {
    const texts = ["2.5", "18.5", "70", "-1.5", "8", "1000", "0", "120"];
    const query = new URLSearchParams(KEYS.map((key, i) => [key, texts[i]]));
    query.set("seed", "31337");
    query.set("run", "1");
    const page = await openPage(`?${query}`);
    await page.waitForFunction(() => document.querySelector('[data-figure="averageNetGain"]').textContent !== "", WAIT);
    await idle(page);
    assert.deepEqual(await figures(page), expectedFigures(texts, "31337"));
    for (const [i, key] of KEYS.entries()) {
      assert.equal(await page.$eval(`input[name="${key}"]`, (e) => e.value), texts[i]);
    }
    await page.closeAll();
  });

  test("a run with a fresh seed leaves an address that repeats it", async () => {
    const page = await openPage();
    await setFields(page, { dayCount: "40", spinRate: " 19.5" });
    await press(page, "#start");
    const shown = await figures(page);
    const address = new URL(page.url());
    const seed = address.searchParams.get("seed");
    assert.match(seed, /^\d+$/);
    assert.equal(address.searchParams.get("spinRate"), " 19.5");
    address.searchParams.set("run", "1");
    const again = await openPage(address.search);
    await again.waitForFunction(() => document.querySelector('[data-figure="averageNetGain"]').textContent !== "", WAIT);
    await idle(again);
    assert.deepEqual(await figures(again), shown);
    await page.closeAll();
    await again.closeAll();
  });
});

describe("each pane's result in the address", () => {
  // The pane, its inputs, the start button, and what must be the same when the link is opened.
  const rows = [
    { pane: "border", start: "#border-start", fields: { borderFrom: "17", borderTo: "21", borderStep: "2", borderRuns: "3" },
      shown: ["#border-value", "#border-seeds", "#border-table"] },
    { pane: "bankroll", start: "#risk-start", fields: { riskRuns: "12", riskBankrolls: "30000,90000" },
      shown: ["#risk-headline", "#risk-ruin"] },
    { pane: "ab", start: "#compare-start", fields: { "compareB.exchangeRate": "3.5", "compareB.spinRate": "19", compareRuns: "6" },
      shown: ["#compare-headline", "#compare-difference"] },
    { pane: "measured", start: "#measured-start", fields: { measuredSpins: "200", measuredYen: "10000", measuredBreakEven: "", measuredRuns: "2" },
      shown: ["#measured-headline", "#measured-chance"] },
    { pane: "table", start: "#table-start", fields: { tableRuns: "2" }, shown: ["#table-headline", "#hall-table"] },
  ];
  const texts = (page, selectors) => Promise.all(selectors.map((s) => page.$eval(s, (e) => e.textContent)));
  for (const row of rows) {
    test(row.pane, async () => {
      const page = await openPage();
      await setFields(page, { dayCount: "20", playHours: "4" });  // a fresh seed
      await page.click(`.tab[data-pane="${row.pane}"]`);
      await setFields(page, row.fields);
      await press(page, row.start);
      assert.equal(await alertText(page), "");
      const address = new URL(page.url());
      assert.equal(address.searchParams.get("pane"), row.pane);
      assert.equal(address.searchParams.get("run"), null);
      for (const [name, value] of Object.entries(row.fields)) assert.equal(address.searchParams.get(name), value, name);
      assert.match(address.searchParams.get("seed"), /^\d+$/);
      const link = await page.$eval(`#${row.pane}-share`, (a) => (a.hidden ? "" : a.href));
      assert.equal(new URL(link).searchParams.get("run"), "1");
      const shown = await texts(page, row.shown);

      // The link opens on that pane, with its inputs, and plays the same result.
      const again = await openPage(new URL(link).search);
      await again.waitForFunction((selector) => document.querySelector(selector).textContent !== "", WAIT, row.shown[0]);
      await idle(again);
      assert.equal(await again.$eval(`.tab[aria-current="page"]`, (t) => t.dataset.pane), row.pane);
      for (const [name, value] of Object.entries(row.fields)) {
        assert.equal(await again.$eval(`[name="${name}"]`, (e) => e.value), value, name);
      }
      assert.deepEqual(await texts(again, row.shown), shown);
      assert.deepEqual(again.problems, []);
      await page.closeAll();
      await again.closeAll();
    });
  }
});

describe("bankroll", () => {
  test("the risk of ruin is written as the command line writes it, with the counts", async () => {
    const page = await openPage();
    await setFields(page, { dayCount: "20", seed: "5489" });
    await page.click('.tab[data-pane="bankroll"]');
    await setFields(page, { riskRuns: "12", riskBankrolls: "10000000" });
    await press(page, "#risk-start");
    assert.equal(await alertText(page), "");
    // Never ruined: the count, not a rounded "0.0%".
    assert.deepEqual(await page.$$eval("#risk-ruin li", (items) => items.map((e) => e.textContent)),
      ["軍資金 10,000,000 円で資金が尽きる確率 12回中0回"]);
    await page.closeAll();
  });
});

describe("border", () => {
  test("a sweep shows the break-even and its chart", async () => {
    const page = await openPage();
    await setFields(page, { dayCount: "100", seed: "5489" });
    await page.click('.tab[data-pane="border"]');
    await setFields(page, { borderFrom: "16", borderTo: "22", borderStep: "1", borderRuns: "5" });
    await press(page, "#border-start");
    assert.match(await page.$eval("#border-value", (e) => e.textContent), /^ボーダー \d+\.\d+ 回／千円/);
    assert.equal(await page.$$eval("#border-table tbody tr", (rows) => rows.length), 7);
    // 5 runs show the median, not p5 and p95 (59 needed): a dash and the note saying so.
    const percentiles = await page.$$eval("#border-table tbody tr", (rows) =>
      rows.map((row) => [3, 4, 5].map((c) => row.cells[c].textContent)));
    for (const [p5, p50, p95] of percentiles) assert.deepEqual([p5, p95, p50 === "-"], ["-", "-", false]);
    assert.equal(await page.$eval("#border-note", (e) => e.hidden), false);
    assert.match(await page.$eval("#border-note", (e) => e.textContent), /59/);
    assert.ok(await page.$eval("#border-chart svg", (svg) => svg !== null));
    assert.equal(await alertText(page), "");
    // The language switch redraws the results, charts included, of the run and of the sweep.
    await page.click('.tab[data-pane="run"]');
    await press(page, "#start");
    const chartTitles = () => page.$$eval("#run-chart svg > title, #border-chart svg > title", (titles) =>
      titles.map((title) => title.textContent));
    const japanese = /[\u3040-\u30ff\u4e00-\u9fff]/;
    const [runJa, borderJa] = await chartTitles();
    assert.match(runJa, japanese);
    assert.match(borderJa, japanese);
    await page.click("#language");
    const english = await chartTitles();
    assert.equal(english.length, 2);
    for (const title of english) assert.doesNotMatch(title, japanese);
    assert.match(await page.$eval("#border-value", (e) => e.textContent), /^Border \d+\.\d+ spins per 1000 yen/);
    await page.click("#language");
    assert.deepEqual(await chartTitles(), [runJa, borderJa]);
    await page.closeAll();
  });

  test("a bad grid is refused with the library's reason", async () => {
    const page = await openPage();
    await page.click('.tab[data-pane="border"]');
    await setFields(page, { borderFrom: "15", borderTo: "20", borderStep: "1", borderRuns: "2" });
    await press(page, "#border-start");
    assert.match(await alertText(page), /spin-rate=15/);
    assert.equal(await page.$eval("#border-result", (e) => e.hidden), true);
    await page.closeAll();
  });
});

describe("the player's analyses", () => {
  // Each pane's answer must be the native command's --format=json with the
  // same options, its text the command's text in either language, with the chart.
  const texts = KEYS.map((key, i) => (key === "dayCount" ? "100" : DEFAULTS[i]));
  const rows = [
    { name: "bankroll", pane: "bankroll", kind: "risk", command: "risk",
      fields: { riskRuns: "40", riskBankrolls: "20000,100000" }, options: ["--runs=40", "--bankroll=20000,100000"] },
    { name: "A/B with two changes", pane: "ab", kind: "compare", command: "compare",
      fields: { "compareB.spinRate": "21", "compareB.exchangeRate": "3.5", compareRuns: "30" },
      options: ["--runs=30", "--vs=exchange-rate=3.5", "--vs=spin-rate=21"] },
    { name: "A/B on the same spins", pane: "ab", kind: "compare", command: "compare",
      fields: { "compareB.spinRate": "", "compareB.exchangeRate": "4", compareRuns: "20" },
      options: ["--runs=20", "--vs=exchange-rate=4"] },
    { name: "measured with the border from a sweep", pane: "measured", kind: "measured", command: "measured",
      fields: { measuredSpins: "210", measuredYen: "10000", measuredBreakEven: "", measuredRuns: "4" },
      options: ["--spins=210", "--yen=10000", "--runs=4"] },
    { name: "measured with a given border", pane: "measured", kind: "measured", command: "measured",
      fields: { measuredSpins: "180", measuredYen: "10000", measuredBreakEven: "19.5", measuredRuns: "4" },
      options: ["--spins=180", "--yen=10000", "--break-even=19.5", "--runs=4"] },
  ];

  for (const row of rows) {
    test(row.name, async () => {
      const native = nativeCommand(row.command, texts, "5489", ["--format=json", ...row.options]);
      assert.equal(native.status, 0, native.stderr);
      const page = await openPage();
      await setFields(page, { ...Object.fromEntries(KEYS.map((key, i) => [key, texts[i]])), seed: "5489" });
      await page.click(`.tab[data-pane="${row.pane}"]`);
      await setFields(page, row.fields);
      await press(page, `#${row.kind}-start`);
      assert.equal(await alertText(page), "");
      const href = await page.$eval(`#${row.kind}-json`, (a) => a.getAttribute("href"));
      const shown = JSON.parse(decodeURIComponent(href.slice(href.indexOf(",") + 1)));
      if (row.kind === "measured") assertSameMeasured(assert, shown, JSON.parse(native.stdout), row.name);
      else assert.deepEqual(shown, JSON.parse(native.stdout));
      assert.ok(await page.$eval(`#${row.kind}-chart svg`, (svg) => svg.querySelectorAll("path, polyline, rect, line").length > 0));
      assert.notEqual(await page.$eval(`#${row.kind}-headline`, (e) => e.textContent), "");
      // The page shows the answer in its own words (no command-line text),
      // in the page's language.
      assert.equal(await page.$(`#${row.kind}-text`), null);
      const japanese = /[\u3040-\u30ff\u4e00-\u9fff]/;
      assert.match(await page.$eval(`#${row.kind}-headline`, (e) => e.textContent), japanese);
      await page.click("#language");
      assert.doesNotMatch(await page.$eval(`#${row.kind}-headline`, (e) => e.textContent), japanese);
      assert.equal(await page.evaluate(() => document.documentElement.scrollWidth), 360);
      const outside = await page.$$eval("input, textarea, button, .chart", (shown) =>
        shown.filter((c) => c.getClientRects().length > 0).map((c) => [c.name || c.id || c.tagName, c.getBoundingClientRect()])
          .filter(([, r]) => r.left < 0 || r.right > 360).map(([name]) => name));
      assert.deepEqual(outside, []);
      assert.deepEqual(page.problems, []);
      await page.closeAll();
    });
  }

  test("a bankroll request split over every core's worker answers as one worker does", async () => {
    const options = ["--runs=23", "--bankroll=20000,100000"];
    const native = nativeCommand("risk", texts, "5489", ["--format=json", ...options]);
    assert.equal(native.status, 0, native.stderr);
    const links = [];
    for (const cores of [1, 3, 8, 16]) {
      // The device's cores as the page reads them, and the workers it starts.
      const page = await openPage("", server.url, (p) => p.evaluateOnNewDocument((n) => {
        Object.defineProperty(Navigator.prototype, "hardwareConcurrency", { get: () => n });
        const Original = window.Worker;
        window.pachisimWorkers = 0;
        window.Worker = class extends Original {
          constructor(...args) {
            super(...args);
            window.pachisimWorkers += 1;
          }
        };
      }, cores));
      await setFields(page, { ...Object.fromEntries(KEYS.map((key, i) => [key, texts[i]])), seed: "5489" });
      await page.click('.tab[data-pane="bankroll"]');
      await setFields(page, { riskRuns: "23", riskBankrolls: "20000,100000" });
      await page.waitForFunction(() => performance.getEntriesByName("pachisim-ready").length > 0, WAIT);
      await press(page, "#risk-start");
      assert.equal(await alertText(page), "");
      links.push(await page.$eval("#risk-json", (a) => a.getAttribute("href")));
      assert.equal(await page.evaluate(() => window.pachisimWorkers), Math.min(cores, 8), `${cores} cores`);
      // A refused request is refused once, in its words, and the next one is split again.
      await setFields(page, { riskBankrolls: "abc" });
      await press(page, "#risk-start");
      assert.notEqual(await alertText(page), "");
      await setFields(page, { riskBankrolls: "20000,100000" });
      await press(page, "#risk-start");
      assert.equal(await page.$eval("#risk-json", (a) => a.getAttribute("href")), links.at(-1));
      assert.deepEqual(page.problems, []);
      await page.closeAll();
    }
    for (const link of links) assert.equal(link, links[0]);
    assert.deepEqual(JSON.parse(decodeURIComponent(links[0].slice(links[0].indexOf(",") + 1))), JSON.parse(native.stdout));
  });

  test("bad options are refused with the library's reason, in the page's words on their field, and change nothing", async () => {
    const page = await openPage();
    const cases = [
      ["bankroll", "risk", { riskRuns: "10", riskBankrolls: "abc" }, ["--runs=10", "--bankroll=abc"], "riskBankrolls",
        ["軍資金：100000 や 100,000 のような金額を一つ、または 100000,200000 のようにカンマで区切って入れてください（「abc」）",
          "Bankrolls: enter one amount such as 100000 or 100,000, or several separated by commas, such as 100000,200000 (got 'abc')"]],
      ["measured", "measured", { measuredSpins: "210", measuredYen: "10001", measuredBreakEven: "20", measuredRuns: "1" },
        ["--spins=210", "--yen=10001", "--break-even=20", "--runs=1"], "measuredYen",
        ["投資額：10001 円は 4 円の倍数ではありません（4 円で 1 玉）", "Yen spent: 10001 yen is not a multiple of 4 yen (4 yen buy one ball)"]],
      ["measured", "measured", { measuredYen: "10000", measuredBreakEven: "17.7.1" },
        ["--spins=210", "--yen=10000", "--break-even=17.7.1", "--runs=1"], "measuredBreakEven",
        ["ボーダー：「17.7.1」は 17.7 のような数ではありません", "Border: '17.7.1' is not a number such as 17.7"]],
    ];
    const texts = KEYS.map((key, i) => DEFAULTS[i]);
    for (const [pane, kind, fields, options, field, messages] of cases) {
      await page.click(`.tab[data-pane="${pane}"]`);
      await setFields(page, fields);
      await press(page, `#${kind}-start`);
      // The command line refuses the same texts; the page says it without option names.
      const native = nativeCommand(kind, texts, "1", options);
      assert.equal(native.status, 2, native.stderr);
      assert.equal(await page.evaluate(() => document.activeElement.name), field);
      for (const message of messages) {
        assert.equal(await alertText(page), message, `${kind} ${field}`);
        await page.click("#language");
      }
      assert.equal(await page.$eval(`#${kind}-result`, (e) => e.hidden), true, kind);
    }
    // B's field that breaks its rule is marked with the page's message.
    await page.click('.tab[data-pane="ab"]');
    await setFields(page, { "compareB.spinRate": "15", compareRuns: "10" });
    await press(page, "#compare-start");
    assert.equal(await alertText(page), RULE_MESSAGES.spinRate);
    assert.deepEqual(await page.evaluate(() => [document.activeElement.name, document.activeElement.getAttribute("aria-invalid")]),
      ["compareB.spinRate", "true"]);
    assert.equal(await page.$eval("#compare-result", (e) => e.hidden), true);
    await page.closeAll();
  });
});

// The form is the registry's (the build makes it from the registry of
// questions and the catalogue): every condition in the catalogue's order
// with its default text, option and label; B's side of each but the days;
// each pane's inputs of its question, at the page's run count, the default
// or the page's example, within the limits, labelled and with their units
// in both languages; the figures in their order. Which pane shows which
// question, under which prefix of its catalogue keys, is the page's; a
// question the page has no pane for has a plain pane of its own name, but
// those named here with why no pane shows them.
describe("the form is the registry's", () => {
  const PANES = {
    sweep: { pane: "border", prefix: "border" }, risk: { pane: "bankroll", prefix: "risk" },
    compare: { pane: "ab", prefix: "compare" }, measured: { pane: "measured", prefix: "measured" },
    table: { pane: "table", prefix: "table" },
  };
  // run: the run pane's start plays it on the conditions; days: the command line's table of days.
  const NOT_IN_A_PANE = ["run", "days"];
  // The conditions form's inputs and what only the command line offers.
  const NOT_IN_PANES = ["condition", "machine", "ballsPer100Yen", "seed", "precision", "textList"];
  const { registry, figures } = formFacts();
  const characters = Math.floor(registry.maxTextBytes / 3);

  // The page's inputs as a player finds them: by the catalogue key of their label.
  const shownForm = (page) => page.evaluate(() => {
    const described = (input) => ({
      id: input.id, name: input.name, value: input.value, maxLength: input.maxLength, form: input.getAttribute("form"),
      option: input.dataset.option, label: input.labels[0]?.textContent, labelKey: input.labels[0]?.dataset.text,
      unit: input.closest(".field")?.querySelector(".unit")?.textContent ?? null, placeholder: input.placeholder,
      pane: input.closest(".pane")?.dataset.pane ?? null,
    });
    return {
      conditions: [...document.querySelectorAll("#conditions input[data-option]")].map(described),
      byLabel: Object.fromEntries([...document.querySelectorAll("input")].filter((i) => i.labels[0]?.dataset.text)
        .map((i) => [i.labels[0].dataset.text, described(i)])),
      sideB: [...document.querySelectorAll("#ab-fields tbody tr")].map((row) => row.dataset.key),
      figures: [...document.querySelectorAll("[data-figure]")].map((slot) => ({
        key: slot.dataset.figure, label: slot.closest(".figure").querySelector("dt").textContent,
        unit: slot.nextElementSibling.textContent,
      })),
    };
  });

  for (const language of ["ja", "en"]) {
    test(`in ${language === "ja" ? "Japanese" : "English"}`, async () => {
      const texts = pageCatalogue(language);
      const shown = (key) => {
        assert.ok(texts.has(key), `page.${key}`);
        return texts.get(key);
      };
      const page = await openPage();
      if (language === "en") {
        await page.click("#language");
        await page.waitForFunction(() => document.documentElement.lang === "en", WAIT);
      }
      const form = await shownForm(page);

      assert.deepEqual(form.conditions.map((c) => c.name), registry.conditions.map((c) => c.key));
      registry.conditions.forEach((c, i) => {
        const input = form.conditions[i];
        assert.deepEqual([input.id, input.option, input.value, input.maxLength, input.label, input.unit],
          [`f-${c.key}`, c.option, c.defaultText, characters, shown(`fields.${c.key}.label`), shown(`fields.${c.key}.unit`)], c.key);
      });
      assert.deepEqual(form.sideB, registry.conditions.map((c) => c.key).filter((key) => key !== "dayCount"));

      // A pane's inputs: prefix and label key by the question, the rest by the registry.
      const expectInputs = (question, { pane, prefix, plain = false }, blank = false, only = null) => {
        const inputs = question.inputs.filter((i) => !NOT_IN_PANES.includes(i.kind) && (!only || only.includes(i.key)));
        assert.ok(inputs.length > 0, question.name);
        for (const input of inputs) {
          const first = input.key === "runs" && question.pageRuns > 0 ? String(question.pageRuns)
            : input.default ?? input.pageText ?? "";
          // A grid NAME=FROM:TO:STEP is an input for each bound, but in a plain pane.
          const grid = plain ? null : /^[A-Z]+=([A-Z:]+)$/.exec(input.valueName ?? "");
          const parts = grid ? grid[1].toLowerCase().split(":").map((part, i) => [part, first.split("=")[1].split(":")[i]])
            : [[input.key, first]];
          for (const [key, value] of parts) {
            const found = form.byLabel[`${prefix}Fields.${key}`];
            assert.ok(found, `${question.name}: ${prefix}Fields.${key}`);
            assert.deepEqual([found.pane, found.value, found.maxLength, found.label],
              [pane, blank ? "" : value, characters, shown(`${prefix}Fields.${key}`)], `${question.name}.${key}`);
            if (texts.has(`${prefix}Units.${key}`)) assert.equal(found.unit, shown(`${prefix}Units.${key}`), key);
            if (texts.has(`${prefix}Placeholders.${key}`)) assert.equal(found.placeholder, shown(`${prefix}Placeholders.${key}`), key);
            if (input.kind === "wholeNumber" && !blank) {
              assert.ok(Number(value) >= input.least && Number(value) <= input.most, `${question.name}.${key} ${value}`);
            }
          }
        }
      };
      // Every other question in a plain pane of its own name.
      for (const question of registry.questions.filter((q) => !NOT_IN_A_PANE.includes(q.name))) {
        expectInputs(question, PANES[question.name] ?? { pane: question.name, prefix: question.name, plain: true });
      }
      // The run pane's count of spins and yen, for measured's rate: blank, the conditions' rate then.
      expectInputs(registry.questions.find((q) => q.name === "measured"), { pane: "run", prefix: "quick" }, true, ["spins", "yen"]);
      for (const key of ["seed", "ballsPer100Yen"]) {
        assert.deepEqual([form.byLabel[`${key}.label`]?.name, form.byLabel[`${key}.label`]?.maxLength], [key, characters], key);
      }

      assert.deepEqual(form.figures, figures.map(({ key }) => ({
        key, label: shown(`figures.${key}.label`), unit: shown(`figures.${key}.unit`),
      })));
      assert.deepEqual(page.problems, []);
      await page.closeAll();
    });
  }

  // A ninth condition, a new option of a question and a new question, as the
  // registry and the catalogue would give them, with no edit of the page's
  // files: the page made from them has the condition's field after the
  // others, its B side and its place in the address, the option in its
  // question's pane at its default, and the question in a plain pane of its
  // own, at the page's run count.
  test("a new condition, option or question needs no edit of the page's files", async () => {
    const facts = formFacts();
    facts.registry.conditions.push({ key: "ballCost", option: "ball-cost", label: "玉単価", unit: "円", defaultText: "4.0" });
    facts.typing.ballCost = { whole: false, negative: false };
    facts.registry.questions.find((q) => q.name === "risk").inputs.push({
      key: "hours", option: "hours", kind: "wholeNumber", default: "8", valueName: "H", least: 1, most: 24,
      required: false, help: "help.risk.hours",
    });
    // A question of its own: the conditions, a count of runs and the seed.
    const table = facts.registry.questions.find((q) => q.name === "table");
    facts.registry.questions.push({ ...table, name: "hourly", pageRuns: 20, inputs: table.inputs.map((i) =>
      (i.key === "runs" ? { ...i, help: "help.hourly.runs" } : i)) });
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), "pachisim-form-"));
    try {
      const file = (name) => path.join(dir, name);
      fs.writeFileSync(file("facts.json"), JSON.stringify(facts));
      const added = {
        ja: ["page.fields.ballCost.label = 玉単価", "page.fields.ballCost.unit = 円／玉", "page.riskFields.hours = 1日の時間",
          "page.riskUnits.hours = 時間", "page.tabs.hourly = 時給", "page.hourlyFields.runs = 試行数", "page.hourlyStart = 時給を計算"],
        en: ["page.fields.ballCost.label = Ball cost", "page.fields.ballCost.unit = yen a ball", "page.riskFields.hours = Hours a day",
          "page.riskUnits.hours = hours", "page.tabs.hourly = Hourly", "page.hourlyFields.runs = Runs",
          "page.hourlyStart = Work out the hourly result"],
      };
      for (const language of ["ja", "en"]) {
        fs.writeFileSync(file(`${language}.txt`), `${fs.readFileSync(path.join(repo, `render/messages/${language}.txt`), "utf8")}\n` +
          `${added[language].join("\n")}\n`);
      }
      const stage = file("stage");
      fs.cpSync(path.join(webBuildDir, "web/stage"), stage, { recursive: true });
      for (const args of [
        ["web/form.mjs", path.join(repo, "web/index.html"), file("facts.json"), file("ja.txt"), path.join(stage, "index.html"),
          file("made.json")],
        ["web/catalogue.mjs", file("ja.txt"), file("en.txt"), path.join(stage, "messages.js")],
        ["web/layout.mjs", stage, file("site")],
      ]) {
        const made = spawnSync(process.execPath, [path.join(repo, args[0]), ...args.slice(1)], { encoding: "utf8" });
        assert.equal(made.status, 0, made.stderr);
      }
      const own = await serveSite(file("site"));
      try {
        const page = await openPage("?ballCost=3.5&pane=bankroll&riskHours=6", own.url);
        const form = await shownForm(page);
        const last = form.conditions.at(-1);
        assert.deepEqual([form.conditions.length, last.name, last.option, last.value, last.label, last.unit],
          [registry.conditions.length + 1, "ballCost", "ball-cost", "3.5", "玉単価", "円／玉"]);
        assert.equal(form.sideB.at(-1), "ballCost");
        const hours = form.byLabel["riskFields.hours"];
        assert.deepEqual([hours.name, hours.id, hours.pane, hours.value, hours.unit], ["riskHours", "r-hours", "bankroll", "6", "時間"]);
        assert.equal(await page.$eval('#ab-fields tr[data-key="ballCost"] th', (e) => e.textContent), "玉単価");
        // The new question's tab opens its plain pane, which the address names with its input.
        assert.equal(await page.$eval('.tab[data-pane="hourly"]', (e) => e.textContent), "時給");
        await page.click('.tab[data-pane="hourly"]');
        assert.deepEqual(await page.$eval("#pane-hourly", (e) => [e.hidden, e.dataset.question]), [false, "hourly"]);
        assert.deepEqual(await page.$eval("#hourly-runs", (e) => [e.name, e.value, e.dataset.key, e.getAttribute("form")]),
          ["hourlyRuns", "20", "runs", "hourly"]);
        // Its start asks the question with its inputs by their keys (the engine does not know it: an alert).
        const opened = await openPage("?pane=hourly&hourlyRuns=7&seed=5", own.url, (p) => p.evaluateOnNewDocument(() => {
          const post = Worker.prototype.postMessage;
          Worker.prototype.postMessage = function sent(message, ...rest) {
            if (message.type === "answer") (self.sentRequests ||= []).push(message.request);
            return post.call(this, message, ...rest);
          };
        }));
        assert.deepEqual(await opened.$eval("#pane-hourly", (e) => [e.hidden, e.querySelector("input").value]), [false, "7"]);
        await press(opened, "#hourly-start");
        const asked = await opened.evaluate(() => self.sentRequests.at(-1));
        assert.deepEqual([asked.question ?? asked.kind, asked.runs, asked.seed], ["hourly", "7", "5"]);
        assert.notEqual(await opened.$eval("#alert", (e) => e.textContent), "");
        assert.equal(new URL(opened.url()).searchParams.get("hourlyRuns"), "7");
        assert.deepEqual(opened.problems, []);
        await opened.closeAll();
        await page.click("#language");
        assert.equal(await page.$eval('label[for="f-ballCost"]', (e) => e.textContent), "Ball cost");
        assert.deepEqual(page.problems, []);
        await page.closeAll();
      } finally {
        await own.stop();
      }
    } finally {
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });
});

test("an old A/B link's compareChanges opens the same comparison in B's fields", async () => {
  const texts = KEYS.map((key, i) => (key === "dayCount" ? "100" : DEFAULTS[i]));
  const native = nativeCommand("compare", texts, "5489", ["--format=json", "--runs=30", "--vs=exchange-rate=3.5",
    "--vs=spin-rate=21"]);
  assert.equal(native.status, 0, native.stderr);
  const conditions = new URLSearchParams({ ...Object.fromEntries(KEYS.map((key, i) => [key, texts[i]])), seed: "5489" });
  // Comma or newline separated; a change of the days (B plays A's) and a
  // name that is no condition are passed over.
  for (const changes of ["spin-rate=21,exchange-rate=3.5", "exchange-rate=3.5\nspin-rate=21\ndays=3\nnot-a-name=1"]) {
    const query = `?${conditions}&pane=ab&compareChanges=${encodeURIComponent(changes)}&compareRuns=30&run=1`;
    const page = await openPage(query);
    await page.waitForFunction(() => document.getElementById("compare-json").getAttribute("href") !== "", WAIT);
    const b = await page.$$eval('#ab-fields input[name^="compareB."]', (e) => Object.fromEntries(e.map((f) => [f.name, f.value])));
    assert.deepEqual(b, { "compareB.exchangeRate": "3.5", "compareB.spinRate": "21", "compareB.ballsPerRound": "",
      "compareB.supportBallDelta": "", "compareB.playHours": "", "compareB.savedBalls": "", "compareB.carryOver": "" });
    const href = await page.$eval("#compare-json", (a) => a.getAttribute("href"));
    assert.deepEqual(JSON.parse(decodeURIComponent(href.slice(href.indexOf(",") + 1))), JSON.parse(native.stdout), changes);
    // The page's own address now keeps B's fields.
    assert.equal(new URL(page.url()).searchParams.get("compareB.exchangeRate"), "3.5");
    assert.deepEqual(page.problems, []);
    await page.closeAll();
  }
});

describe("machines", () => {
  // Every pane plays the machine of the picker: its answer equals the native
  // command's with --machine and the same conditions.
  const texts = KEYS.map((key, i) => (key === "dayCount" ? "60" : DEFAULTS[i]));
  const conditions = Object.fromEntries(KEYS.map((key, i) => [key, texts[i]]));
  const rows = [
    { machine: "amadigi", pane: "bankroll", kind: "risk", command: "risk",
      fields: { riskRuns: "20", riskBankrolls: "20000,100000" }, options: ["--runs=20", "--bankroll=20000,100000"] },
    { machine: "middle-time-trigger", pane: "bankroll", kind: "risk", command: "risk",
      fields: { riskRuns: "20", riskBankrolls: "50000" }, options: ["--runs=20", "--bankroll=50000"] },
    { machine: "light-middle-st", pane: "ab", kind: "compare", command: "compare",
      fields: { "compareB.spinRate": "22", compareRuns: "10" }, options: ["--runs=10", "--vs=spin-rate=22"] },
    { machine: "middle-loop", pane: "table", kind: "table", command: "table",
      fields: { tableRuns: "2" }, options: ["--runs=2"] },
  ];

  for (const row of rows) {
    test(`${row.machine}: ${row.pane}`, async () => {
      const native = nativeCommand(row.command, texts, "5489", ["--format=json", `--machine=${row.machine}`, ...row.options]);
      assert.equal(native.status, 0, native.stderr);
      const expected = JSON.parse(native.stdout);
      assert.equal(typeof expected.machine, "object");
      const page = await openPage();
      await page.waitForSelector(`#f-machine option[value="${row.machine}"]`, WAIT);
      await page.select("#f-machine", row.machine);
      await setFields(page, { ...conditions, seed: "5489" });
      await page.click(`.tab[data-pane="${row.pane}"]`);
      await setFields(page, row.fields);
      await press(page, `#${row.kind}-start`);
      assert.equal(await alertText(page), "");
      const href = await page.$eval(`#${row.kind}-json`, (a) => a.getAttribute("href"));
      assert.deepEqual(JSON.parse(decodeURIComponent(href.slice(href.indexOf(",") + 1))), expected);
      assert.equal(new URL(page.url()).searchParams.get("machine"), row.machine);
      assert.deepEqual(page.problems, []);
      await page.closeAll();
    });
  }

  test("the run pane plays the machine, kept in the address by id or Japanese name", async () => {
    for (const machine of ["amadigi", "middle-time-trigger"]) {
      const native = nativeCommand("run", texts, "77", ["--format=json", `--machine=${machine}`]);
      assert.equal(native.status, 0, native.stderr);
      const results = JSON.parse(native.stdout).results;
      const page = await openPage(`?machine=${machine}&${new URLSearchParams({ ...conditions, seed: "77" })}&run=1`);
      await page.waitForFunction(() => document.querySelector('[data-figure="averageNetGain"]').textContent !== "", WAIT);
      assert.deepEqual(await figures(page), Object.fromEntries(FIGURES.map((key) => [key, String(results[key])])));
      assert.equal(new URL(page.url()).searchParams.get("machine"), machine);
      await page.closeAll();
    }
    // A Japanese name chooses the same machine, and the page writes its id.
    const page = await openPage(`?machine=${encodeURIComponent("甘デジ")}`);
    await page.waitForSelector('#f-machine option[value="amadigi"]', WAIT);
    await page.waitForFunction(() => document.getElementById("f-machine").value === "amadigi", WAIT);
    assert.equal(await page.$$eval('#f-machine option[data-known="false"]', (o) => o.length), 0);
    // The names and figures are the engine's, ミラクシオ first.
    const names = await page.$$eval("#f-machine option", (o) => o.map((e) => e.textContent));
    assert.equal(names[0], "ミラクシオ");
    assert.ok(names.includes("甘デジ"), names.join());
    assert.notEqual(await page.$eval("#machine-figures", (e) => e.textContent), "");
    await page.closeAll();
  });

  test("an unknown machine in the address is refused on the picker and nothing runs", async () => {
    for (const name of ["constructor", "__proto__", "no-such-machine"]) {
      const page = await openPage(`?machine=${name}&seed=1&dayCount=5&run=1`);
      await page.waitForFunction(() => document.querySelector('[role="alert"]').textContent !== "", WAIT);
      assert.equal(await alertText(page), "その機種はありません。一覧から選んでください。");
      assert.equal(await page.$eval("#f-machine", (e) => e.getAttribute("aria-invalid")), "true");
      assert.deepEqual(await figures(page), EMPTY);
      assert.deepEqual(page.problems, []);
      await page.closeAll();
    }
  });
});

describe("the machine-sheet form", () => {
  const texts = KEYS.map((key, i) => (key === "dayCount" ? "60" : DEFAULTS[i]));
  const conditions = Object.fromEntries(KEYS.map((key, i) => [key, texts[i]]));
  // A machine unlike the built-in ones, as a player types it off a sheet
  // sheet (odds as 1/x, shares in percent, one with a decimal), and the
  // same machine as a file: odds of its own in 時短, separate support rows,
  // an ST count per row, a 0-spin 時短, a time trigger.
  const SHEET = {
    "sheet.name": "テストST", "sheet.normalOdds": "1/199.8", "sheet.highOdds": "60", "sheet.shortOdds": "1/99.9",
    "sheet.highSpinCap": "130", "sheet.shortSpins": "100", "sheet.shortSpinsAfterCap": "0", "sheet.triggerNormal": "500",
    "sheet.triggerShort": "300", ballsPerRound: "140",
  };
  const SHEET_ROWS = {
    normal: [["50.5", "3", "high", ""], ["49.5", "3", "short", ""], ["", "", "high", ""]],
    support: [["30", "10", "high", "50"], ["70", "3", "short", "0"]],
  };
  const SHEET_FILE = `name = "テストST"
normal-odds = 199.8
high-odds = 60
short-odds = 99.9
lottery-scale = 1000
balls-per-round = 140
high-spin-cap = 130
short-spins = 100
short-spins-after-cap = 0
[[normal-outcome]]
share = 505
rounds = 3
next = "high"
[[normal-outcome]]
share = 495
rounds = 3
next = "short"
[[support-outcome]]
share = 300
rounds = 10
next = "high"
high-spins = 50
[[support-outcome]]
share = 700
rounds = 3
next = "short"
short-spins = 0
[time-trigger]
normal-spins = 500
short-spins = 300
`;
  // ライトミドルST's figures as its machine sheet gives them.
  const LIGHT_MIDDLE = {
    "sheet.name": "", "sheet.normalOdds": "199.8", "sheet.highOdds": "60.0", "sheet.shortOdds": "", "sheet.highSpinCap": "110",
    "sheet.shortSpins": "100", "sheet.shortSpinsAfterCap": "0", "sheet.triggerNormal": "", "sheet.triggerShort": "",
    ballsPerRound: "140",
  };
  const LIGHT_MIDDLE_ROWS = {
    normal: [["0.5", "10", "high", ""], ["50", "3", "high", ""], ["49.5", "3", "short", ""]],
    support: [["20", "10", "high", ""], ["80", "3", "high", ""]],
  };

  // Chooses the form and types the sheet: its fields, then its rows (rows
  // added as needed; the values of rows beyond `rows` stay).
  async function typeSheet(page, fields, rows) {
    await page.select("#f-machine", "sheet");
    await page.waitForSelector('[name="sheet.normal.1.share"]', WAIT);  // the form's rows come with its code
    await setFields(page, fields);
    for (const [table, values] of Object.entries(rows)) {
      for (let i = 1; i <= values.length; ++i) {
        if (!(await page.$(`[name="sheet.${table}.${i}.share"]`))) {
          await page.click(`[data-table="${table}"] .sheet-add`);
        }
        const [share, rounds, next, spins] = values[i - 1];
        await setFields(page, { [`sheet.${table}.${i}.share`]: share, [`sheet.${table}.${i}.rounds`]: rounds,
          [`sheet.${table}.${i}.spins`]: spins });
        await page.select(`[name="sheet.${table}.${i}.next"]`, next);
      }
    }
  }

  const nativeFigures = (extra, seed) => {
    const native = nativeCommand("run", texts.map((t, i) => (KEYS[i] === "ballsPerRound" ? "140" : t)), seed,
      ["--format=json", ...extra]);
    assert.equal(native.status, 0, native.stderr);
    const results = JSON.parse(native.stdout).results;
    return Object.fromEntries(FIGURES.map((key) => [key, String(results[key])]));
  };

  test("the form's machine plays as the command line plays its file, and its address replays it", async () => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), "pachisim-sheet-"));
    try {
      const file = path.join(dir, "sheet.toml");
      fs.writeFileSync(file, SHEET_FILE);
      const expected = nativeFigures([`--machine=${file}`], "5489");
      const page = await openPage();
      await setFields(page, { ...conditions, seed: "5489" });
      await typeSheet(page, SHEET, SHEET_ROWS);
      await press(page, "#start");
      assert.equal(await alertText(page), "");
      assert.deepEqual(await figures(page), expected);
      // The heading and the answer's heading name the machine.
      assert.equal(await page.$eval("#heading", (e) => e.textContent), "テストST");
      assert.equal(await page.$eval('[data-answer-machine="run"]', (e) => e.textContent), "機種：テストST");
      const address = new URL(page.url()).searchParams;
      assert.equal(address.get("machine"), "sheet");
      assert.equal(address.get("sheet.normal.1.share"), "50.5");
      const link = await page.$eval("#share", (a) => a.href);
      await page.closeAll();
      // The link plays the same machine again, the blank third row included.
      const again = await openPage(new URL(link).search);
      await again.waitForFunction(() => document.querySelector('[data-figure="averageNetGain"]').textContent !== "", WAIT);
      assert.deepEqual(await figures(again), expected);
      assert.equal(await again.$eval('[name="sheet.normal.3.share"]', (e) => e.value), "");
      assert.deepEqual(again.problems, []);
      await again.closeAll();
    } finally {
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });

  test("a built-in machine entered in the form gives the figures of picking it", async () => {
    const page = await openPage();
    await setFields(page, { ...conditions, seed: "77" });
    await typeSheet(page, LIGHT_MIDDLE, LIGHT_MIDDLE_ROWS);
    await press(page, "#start");
    assert.equal(await alertText(page), "");
    assert.deepEqual(await figures(page), nativeFigures(["--machine=light-middle-st"], "77"));
    // A machine copied into the form from the picker plays as picking it.
    await page.waitForSelector('#f-machine option[value="middle-time-trigger"]', WAIT);
    await page.$eval("#conditions-box", (box) => { box.open = true; });
    await page.select("#f-machine", "middle-time-trigger");
    await page.click("#sheet-copy");
    assert.equal(await page.$eval("#f-machine", (e) => e.value), "sheet");
    assert.equal(await page.$eval('[name="sheet.triggerNormal"]', (e) => e.value), "950");
    await setFields(page, { ballsPerRound: "140" });
    await press(page, "#start");
    assert.deepEqual(await figures(page), nativeFigures(["--machine=middle-time-trigger"], "77"));
    assert.deepEqual(page.problems, []);
    await page.closeAll();
  });

  test("bad figures get the engine's message at their field, in the page's language, and nothing runs", async () => {
    const rows = [
      { set: { "sheet.normalOdds": "1/abc" }, field: "sheet.normalOdds",
        ja: "normal-odds: は数で書いてください", en: "normal-odds: must be a number" },
      { set: { "sheet.normal.2.rounds": "4.0" }, field: "sheet.normal.2.rounds",
        ja: "normal-outcome[2].rounds: は整数で書いてください（40.0 ではなく 40）",
        en: "normal-outcome[2].rounds: must be a whole number (such as 40, not 40.0)" },
      { set: { "sheet.normal.1.share": "20" }, field: "sheet.normal.1.share",
        ja: "normal-outcome: share の合計が 110 で、lottery-scale の 100 になっていません",
        en: "normal-outcome: the shares add up to 110, not to lottery-scale 100" },
      { set: { "sheet.shortSpins": "20000" }, field: "sheet.shortSpins",
        ja: "short-spins: 0 から 10000 までの整数にしてください", en: "short-spins: must be a whole number from 0 to 10000" },
      { set: { "sheet.triggerNormal": "950" }, field: "sheet.triggerShort",
        ja: "time-trigger.short-spins: が必要です", en: "time-trigger.short-spins: is required" },
    ];
    const page = await openPage();
    await setFields(page, { ...conditions, seed: "1" });
    await page.select("#f-machine", "sheet");
    await press(page, "#start");
    const shown = await figures(page);
    for (const row of rows) {
      const before = await page.$$eval("#sheet input", (inputs) => inputs.map((e) => e.value));
      await setFields(page, row.set);
      await press(page, "#start");
      assert.equal(await alertText(page), row.ja, row.field);
      assert.equal(await page.$eval(`[name="${row.field}"]`, (e) => e.getAttribute("aria-invalid")), "true", row.field);
      assert.deepEqual(await figures(page), EMPTY, row.field);
      await page.click("#language");
      assert.equal(await alertText(page), row.en, row.field);
      await page.click("#language");
      // Put right again, the form plays as before.
      await page.$$eval("#sheet input", (inputs, values) => inputs.forEach((e, i) => { e.value = values[i]; }), before);
      await press(page, "#start");
      assert.equal(await alertText(page), "");
      assert.deepEqual(await figures(page), shown);
    }
    assert.deepEqual(page.problems, []);
    await page.closeAll();
  });

  test("picking a machine sets 1R出玉 to its balls per round, and a value typed afterwards wins", async () => {
    const page = await openPage();
    await setFields(page, { ...conditions, seed: "9" });
    await page.waitForSelector('#f-machine option[value="amadigi"]', WAIT);
    await page.select("#f-machine", "amadigi");
    assert.equal(await page.$eval('[name="ballsPerRound"]', (e) => e.value), "100");
    assert.equal(await page.$eval("#heading", (e) => e.textContent), "甘デジ");
    assert.equal(await page.evaluate(() => document.title), "甘デジ シミュレーター");
    await setFields(page, { ballsPerRound: "90" });
    await press(page, "#start");
    const native = nativeCommand("run", texts.map((t, i) => (KEYS[i] === "ballsPerRound" ? "90" : t)), "9",
      ["--format=json", "--machine=amadigi"]);
    const results = JSON.parse(native.stdout).results;
    assert.deepEqual(await figures(page), Object.fromEntries(FIGURES.map((key) => [key, String(results[key])])));
    assert.equal(new URL(page.url()).searchParams.get("ballsPerRound"), "90");
    assert.equal(await page.$eval('[data-answer-machine="run"]', (e) => e.textContent), "機種：甘デジ");
    // The answer keeps the name of the machine it was played on.
    await page.select("#f-machine", "middle-loop");
    assert.equal(await page.$eval('[data-answer-machine="run"]', (e) => e.textContent), "機種：甘デジ");
    assert.equal(await page.$eval('[name="ballsPerRound"]', (e) => e.value), "140");
    assert.deepEqual(page.problems, []);
    await page.closeAll();
  });
});

test("a long sweep can be cancelled, and the page goes on", async () => {
  const page = await openPage();
  await setFields(page, { seed: "5489", dayCount: "60" });
  await press(page, "#start");
  const shown = await figures(page);
  await page.click('.tab[data-pane="border"]');
  await setFields(page, { borderFrom: "16", borderTo: "30", borderStep: "0.5", borderRuns: "10000" });
  await page.click("#border-start");
  // Busy, with progress coming in, and the page still answers.
  await page.waitForFunction(() => document.documentElement.dataset.busy === "true" &&
    document.getElementById("progress").value > 0, WAIT);
  assert.equal(await page.evaluate(() => 1 + 1), 2);
  await page.click("#cancel");
  await idle(page);
  assert.equal(await page.$eval("#border-result", (e) => e.hidden), true);
  assert.match(await page.$eval("#status", (e) => e.textContent), /中止/);
  await page.click('.tab[data-pane="run"]');
  assert.deepEqual(await figures(page), shown);
  await setFields(page, { dayCount: "61" });
  await press(page, "#start");
  assert.deepEqual(await figures(page), expectedFigures(KEYS.map((k, i) => (k === "dayCount" ? "61" : DEFAULTS[i])), "5489"));
  await page.closeAll();
});

test("a long bankroll analysis can be cancelled through the same job bar", async () => {
  const page = await openPage();
  await setFields(page, { seed: "5489" });
  await page.click('.tab[data-pane="bankroll"]');
  await setFields(page, { riskRuns: "5000" });
  await page.click("#risk-start");
  await page.waitForFunction(() => document.documentElement.dataset.busy === "true" &&
    document.getElementById("progress").value > 0, WAIT);
  await page.click("#cancel");
  await idle(page);
  assert.equal(await page.$eval("#risk-result", (e) => e.hidden), true);
  assert.match(await page.$eval("#status", (e) => e.textContent), /中止/);
  await setFields(page, { riskRuns: "3", dayCount: "20" });
  await press(page, "#risk-start");
  assert.equal(await page.$eval("#risk-result", (e) => e.hidden), false);
  await page.closeAll();
});

test("after the first visit the page works offline", async (t) => {
  const own = await serveSite();
  const page = await openPage("", own.url);
  await page.waitForFunction(() => performance.getEntriesByName("pachisim-ready").length > 0, WAIT);
  const loadMs = await page.evaluate(() => performance.getEntriesByName("pachisim-ready")[0]?.startTime);
  t.diagnostic(`first load: module ready ${Math.round(loadMs)} ms after navigation`);
  // The service worker comes with the first result.
  await setFields(page, { dayCount: "5", seed: "1" });
  await press(page, "#start");
  await page.waitForFunction(() => navigator.serviceWorker && navigator.serviceWorker.controller !== null, WAIT);
  await own.stop();
  await assert.rejects(fetch(own.url));
  await page.reload();
  await page.waitForFunction(() => performance.getEntriesByName("pachisim-ready").length > 0, WAIT);
  await setFields(page, { dayCount: "25", seed: "99" });
  await press(page, "#start");
  const texts = KEYS.map((k, i) => (k === "dayCount" ? "25" : DEFAULTS[i]));
  assert.deepEqual(await figures(page), expectedFigures(texts, "99"));
  // The machine-sheet form's code is kept as well: its first machine (the rows
  // of ミドル確変ループ) plays offline.
  await page.select("#f-machine", "sheet");
  await press(page, "#start");
  const native = nativeCommand("run", texts, "99", ["--format=json", "--machine=middle-loop"]);
  const results = JSON.parse(native.stdout).results;
  assert.deepEqual(await figures(page), Object.fromEntries(FIGURES.map((key) => [key, String(results[key])])));
  assert.deepEqual(page.problems, []);
  await page.closeAll();
});

// The pixels of a PNG that puppeteer took (8 bits a channel, not interlaced).
function decodePng(buffer) {
  const width = buffer.readUInt32BE(16);
  const height = buffer.readUInt32BE(20);
  const channels = { 2: 3, 6: 4 }[buffer[25]];
  const chunks = [];
  for (let at = 8; at < buffer.length;) {
    const length = buffer.readUInt32BE(at);
    if (buffer.toString("latin1", at + 4, at + 8) === "IDAT") chunks.push(buffer.subarray(at + 8, at + 8 + length));
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(chunks));
  const stride = width * channels;
  const pixels = Buffer.alloc(height * stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; ++x) {
      const value = raw[y * (stride + 1) + 1 + x];
      const left = x >= channels ? pixels[y * stride + x - channels] : 0;
      const up = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const corner = y > 0 && x >= channels ? pixels[(y - 1) * stride + x - channels] : 0;
      const paeth = () => {
        const p = left + up - corner;
        const [a, b, c] = [Math.abs(p - left), Math.abs(p - up), Math.abs(p - corner)];
        return a <= b && a <= c ? left : b <= c ? up : corner;
      };
      const predictor = [0, left, up, (left + up) >> 1, paeth()][filter];
      pixels[y * stride + x] = (value + predictor) & 0xff;
    }
  }
  return { width, height, channels, pixels };
}

test("at a phone's size nothing scrolls sideways and Japanese is drawn", async (t) => {
  const page = await openPage("?seed=5489&dayCount=1000&run=1");
  await page.waitForFunction(() => document.querySelector('[data-figure="averageNetGain"]').textContent !== "", WAIT);
  await idle(page);
  assert.equal(await page.evaluate(() => document.documentElement.scrollWidth), 360);
  // Every control lies within the width of the screen.
  const outside = await page.$$eval("input, button", (controls) =>
    controls.filter((c) => c.offsetParent !== null).map((c) => [c.name || c.id || c.textContent, c.getBoundingClientRect()])
      .filter(([, r]) => r.left < 0 || r.right > 360).map(([name]) => name));
  assert.deepEqual(outside, []);

  const file = path.join(webBuildDir, "tests/web/phone.png");
  const shot = await page.screenshot({ path: file });
  t.diagnostic(`screenshot: ${file}`);
  const { width, height, channels, pixels } = decodePng(Buffer.from(shot));
  assert.deepEqual([width, height], [720, 1480]);
  const counts = new Map();
  for (let i = 0; i < pixels.length; i += channels) {
    const colour = pixels.readUIntBE(i, 3);
    counts.set(colour, (counts.get(colour) || 0) + 1);
  }
  const mostCommon = Math.max(...counts.values());
  assert.ok(mostCommon < 0.8 * width * height, "one colour covers most of the screenshot");
  assert.ok(counts.size > 50, `only ${counts.size} colours`);

  // Two kanji of a label drawn apart from each other and from a character
  // no font has: without a Japanese font all three are the same empty box.
  const glyph = async (text) => {
    await page.evaluate((t) => {
      const probe = document.getElementById("glyph-probe") || document.body.appendChild(document.createElement("span"));
      probe.id = "glyph-probe";
      probe.style.cssText = "position:fixed;left:0;top:0;font-size:48px;line-height:1;background:#fff;color:#000;padding:4px";
      probe.textContent = t;
    }, text);
    return (await page.$("#glyph-probe")).screenshot();
  };
  const kai = Buffer.from(await glyph("回"));
  const ritsu = Buffer.from(await glyph("率"));
  const none = Buffer.from(await glyph("\u{10fffd}"));
  assert.notDeepEqual(kai, ritsu);
  assert.notDeepEqual(kai, none);
  await page.closeAll();
});
