// The page at a phone's size (360×740 and 390×844): the hall table against
// `pachisim table`, inputs as a phone's Japanese keyboard types them, errors
// on their field, Escape and the focus during a job, tap targets, no
// sideways scrolling, no option names on any pane, the share button,
// installability, and a screenshot of every pane at 360×740
// (build/web-cmake/tests/web/pane-NAME.png). Every wait is for a condition.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { createRequire } from "node:module";
import { after, before, describe, test } from "node:test";

import { alertText, figures, idle, launch, openPage, PHONES, press, setFields, WAIT } from "./browser.mjs";
import { spawnSync } from "node:child_process";

import { nativeCommand, nativeDir, program, serveSite, siteDir, webBuildDir } from "./support.mjs";

const KEYS = ["exchangeRate", "spinRate", "ballsPerRound", "supportBallDelta", "playHours", "savedBalls",
  "carryOver", "dayCount"];
const DEFAULTS = ["3.0", "20.0", "71.0", "0", "12", "2500", "1", "1000"];

let browser;
let server;
before(async () => {
  browser = await launch();
  server = await serveSite();
});
after(async () => {
  await browser?.closeAll();
  await server?.stop();
});

const axeSource = createRequire(import.meta.url)("axe-core").source;

// axe-core's critical and serious findings on the page as it is now; the
// checker goes in through page.evaluate, not a script tag.
async function axeFindings(page) {
  if (!(await page.evaluate(() => typeof window.axe === "object"))) await page.evaluate(axeSource);
  const found = await page.evaluate(async () => {
    const result = await window.axe.run(document, { resultTypes: ["violations"] });
    return result.violations.map((v) => ({ id: v.id, impact: v.impact, nodes: v.nodes.map((n) => n.target.join(" ")) }));
  });
  return found.filter((v) => v.impact === "critical" || v.impact === "serious");
}

const numbers = (text) => text.match(/[+-]?\d[\d,]*(\.\d+)?/g) || [];

describe("the hall table", () => {
  test("shows what pachisim table answers, JSON and figures", async () => {
    const texts = KEYS.map((key, i) => ({ spinRate: "18.5", dayCount: "30", playHours: "8" })[key] ?? DEFAULTS[i]);
    const native = nativeCommand("table", texts, "5489", ["--format=json", "--runs=3"]);
    assert.equal(native.status, 0, native.stderr);
    const page = await openPage(browser, server.url);
    await setFields(page, { ...Object.fromEntries(KEYS.map((key, i) => [key, texts[i]])), seed: "5489" });
    await page.click('.tab[data-pane="table"]');
    await setFields(page, { tableRuns: "3" });
    await press(page, "#table-start");
    assert.equal(await alertText(page), "");
    const href = await page.$eval("#table-json", (a) => a.getAttribute("href"));
    assert.deepEqual(JSON.parse(decodeURIComponent(href.slice(href.indexOf(",") + 1))), JSON.parse(native.stdout));

    // Every figure of the command's text, row by row (the text adds the yen a ball).
    const words = nativeCommand("table", texts, "5489", ["--lang=ja", "--runs=3"]);
    assert.equal(words.status, 0, words.stderr);
    const nativeRows = words.stdout.split("\n").filter((line) => /^\s+(等価|\d+玉)/.test(line))
      .map((line) => numbers(line).filter((_, i) => i !== 1));
    const pageRows = await page.$$eval("#hall-table tbody tr", (rows) =>
      rows.map((row) => [...row.querySelectorAll("th, span")].map((e) => e.textContent).join(" ")));
    assert.equal(pageRows.length, 5);
    assert.deepEqual(pageRows.map(numbers), nativeRows);
    assert.equal(await page.evaluate(() => document.documentElement.scrollWidth), 360);
    // The table fits the phone's width: no sideways scrolling inside it either.
    assert.ok(await page.$eval("#hall-table", (t) => t.getBoundingClientRect().right <= window.innerWidth));
    assert.deepEqual(page.problems, []);
    await page.closeAll();
  });
});

describe("inputs as a phone's Japanese keyboard types them", () => {
  // Typed key by key: what the field then shows, which is what is read.
  const rows = [
    ["savedBalls", "2,500", "2500"],
    ["savedBalls", "２５００", "2500"],
    ["supportBallDelta", "－２", "-2"],
    ["carryOver", "１", "1"],
    ["spinRate", "１９．５", "19.5"],
    ["exchangeRate", "＋３", "+3"],
    ["riskBankrolls", "50,000", "50000"],
    ["riskBankrolls", "50000,100000", "50000,100000"],  // a list keeps its commas
    ["riskBankrolls", "１００,０００", "100000"],
    ["savedBalls", "2,50", "2,50"],  // not a grouped amount: as typed, for the rules to read
  ];
  let page;
  before(async () => {
    page = await openPage(browser, server.url);
  });
  after(async () => page.closeAll());
  for (const [name, typed, shown] of rows) {
    test(`${name}: ${typed}`, async () => {
      if (name.startsWith("risk")) await page.click('.tab[data-pane="bankroll"]');
      await page.$eval(`[name="${name}"]`, (field) => {
        field.value = "";
      });
      await page.focus(`[name="${name}"]`);
      for (const c of typed) await page.keyboard.sendCharacter(c);
      assert.equal(await page.$eval(`[name="${name}"]`, (field) => field.value), shown);
    });
  }

  test("the tidied texts play as the command line reads them", async () => {
    await page.click('.tab[data-pane="run"]');
    for (const [name, typed] of [["savedBalls", "２,５００"], ["supportBallDelta", "－２"], ["carryOver", "０"],
      ["dayCount", "２０"], ["seed", "５４８９"]]) {
      await page.$eval(`[name="${name}"]`, (field) => {
        field.value = "";
      });
      await page.focus(`[name="${name}"]`);
      for (const c of typed) await page.keyboard.sendCharacter(c);
    }
    await page.$eval('[name="spinRate"]', (field) => {
      field.value = "19.5";
    });
    await press(page, "#start");
    const native = nativeCommand("run", ["3.0", "19.5", "71.0", "-2", "12", "2500", "0", "20"], "5489", ["--format=json"]);
    assert.equal(native.status, 0, native.stderr);
    const results = JSON.parse(native.stdout).results;
    assert.deepEqual(await figures(page), Object.fromEntries(Object.entries(results).map(([k, v]) => [k, String(v)])));
    assert.equal(await page.$eval("#carry-switch", (e) => e.getAttribute("aria-checked")), "false");
    // The answer comes first: the day's expected result and the hourly one with their errors,
    // the figures of `pachisim days` for the same run.
    const days = nativeCommand("days", ["3.0", "19.5", "71.0", "-2", "12", "2500", "0", "20"], "5489", ["--format=json"]);
    assert.equal(days.status, 0, days.stderr);
    const summary = JSON.parse(days.stdout).summary;
    const answer = await page.$eval("#run-answer", (e) => e.textContent);
    const shown = answer.match(/^1日の平均収支（期待値）(-?[\d,]+)円 ±[\d,]+、期待時給 (-?[\d,]+)円 ±[\d,]+（20日の平均/);
    assert.ok(shown, answer);
    const [mean, hourly] = shown.slice(1).map((t) => Number(t.replace(/,/g, "")));
    assert.ok(Math.abs(mean - summary.meanDailyNetGain) <= 0.5, `${answer} against ${summary.meanDailyNetGain}`);
    assert.ok(Math.abs(hourly - summary.expectedHourlyResult) <= 0.5, `${answer} against ${summary.expectedHourlyResult}`);
    // The result folds the conditions; the answer and the questions are on the first screen.
    assert.equal(await page.$eval("#conditions-box", (box) => box.open), false);
    const below = await page.$$eval('.tab, [data-figure="averageNetGain"], #run-answer', (shown) =>
      shown.filter((e) => e.getBoundingClientRect().bottom > window.innerHeight).map((e) => e.dataset.pane || e.dataset.figure || e.id));
    assert.deepEqual(below, []);
  });

  test("every input has the keyboard it needs", async () => {
    const modes = await page.$$eval("input", (fields) => fields.map((f) => [f.name, f.inputMode]));
    for (const [name, mode] of modes) assert.match(mode, /^(decimal|numeric|text)$/, name);
    assert.equal(await page.$eval('[name="supportBallDelta"]', (f) => f.inputMode), "text");  // a minus sign
  });

  test("the exchange-rate presets and the carry-over switch", async () => {
    await page.$eval("#conditions-box", (box) => {
      box.open = true;  // folded after the result above
    });
    // A preset fills balls per 100 yen (the engine reads N) and empties the rate.
    await page.click('[data-balls="28"]');
    assert.deepEqual(await page.$$eval('[name="exchangeRate"], [name="ballsPer100Yen"]', (f) => f.map((e) => e.value)), ["", "28"]);
    await page.click('[data-balls="25"]');
    assert.deepEqual(await page.$$eval('[name="exchangeRate"], [name="ballsPer100Yen"]', (f) => f.map((e) => e.value)), ["", "25"]);
    await page.click("#carry-switch");
    assert.equal(await page.$eval('[name="carryOver"]', (f) => f.value), "1");
    assert.equal(await page.$eval("#carry-switch", (e) => e.getAttribute("aria-checked")), "true");
    await page.click("#carry-switch");
    assert.equal(await page.$eval('[name="carryOver"]', (f) => f.value), "0");
  });
});

// The words on every pane, as a player reads them (the charts' own texts
// are pictures, left out): the page's names of the fields, none of the
// Windows form's labels, no option names, no "half-width" demands.
const WORDS = {
  ja: {
    present: ["1R出玉", "時短中の増減（1回転）", "稼働時間", "貯玉再プレイ上限", "閉店時の連チャン", "100円あたりの玉数",
      "1日の平均収支（期待値）", "数えた回転数", "投資額", "この台、打つ？", "勝率", "累計収支の最大の落ち込み"],
    absent: ["大当出玉", "時短増減", "打つ時間", "玉使用", "持ち越し", "最大ドローダウン", "半角", "--", "WebAssembly"],
  },
  en: {
    present: ["Balls per round", "Balls per supported spin", "Play hours", "Saved balls to replay", "A chain at closing",
      "Balls per 100 yen", "Expected result", "yen a day", "Spins counted", "Yen spent", "Play this machine?", "28 balls"],
    absent: ["Jackpot payout", "Support delta", "Carry-over", "Yen in", "balls used", "spins / 1000 yen", "half-width", "--",
      "WebAssembly", "玉"],
  },
};

describe("the page's words at a phone's size", () => {
  for (const size of ["small", "large"]) {
    test(size, async () => {
      const page = await openPage(browser, server.url, { phone: PHONES[size] });
      await setFields(page, { dayCount: "20", seed: "5489" });
      await press(page, "#start");
      await page.$eval("#conditions-box", (box) => {
        box.open = true;
      });
      for (const language of ["ja", "en"]) {
        if (language === "en") await page.click("#language");
        let seen = "";
        for (const pane of ["run", "border", "bankroll", "ab", "measured", "table"]) {
          await page.click(`.tab[data-pane="${pane}"]`);
          // The visible text outside the charts.
          seen += await page.evaluate(() => {
            const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
            const parts = [];
            for (let node = walker.nextNode(); node; node = walker.nextNode()) {
              const element = node.parentElement;
              if (element.closest("svg, [hidden], option") || element.getClientRects().length === 0) continue;
              parts.push(node.textContent);
            }
            return `${parts.join(" ")} ${[...document.querySelectorAll("input")].filter((i) => i.getClientRects().length)
              .map((i) => i.placeholder).join(" ")}`;
          });
        }
        // The machine's own name (ミラクシオ) is a name in either language.
        const words = seen.replace(/ミラクシオ/g, "");
        for (const word of WORDS[language].present) assert.ok(words.includes(word), `${language}: ${word} missing`);
        for (const word of WORDS[language].absent) assert.ok(!words.includes(word), `${language}: ${word} shown`);
      }
      assert.deepEqual(page.problems, []);
      await page.closeAll();
    });
  }
});

describe("balls per 100 yen beside the exchange rate", () => {
  // Typed or a preset, N is read by the command line's rule: the run is
  // --balls-per-100-yen=N's, and a refused N is marked with the page's words.
  const texts = KEYS.map((key, i) => (key === "dayCount" ? "20" : DEFAULTS[i]));
  const conditions = (balls) => ["run", `--seed=5489`, `--balls-per-100-yen=${balls}`,
    ...["spin-rate", "balls-per-round", "support-delta", "play-hours", "saved-balls", "carry-over", "days"].map((o, i) => `--${o}=${texts[i + 1]}`)];
  let page;
  before(async () => {
    page = await openPage(browser, server.url);
    await setFields(page, { ...Object.fromEntries(KEYS.map((key, i) => [key, texts[i]])), seed: "5489" });
  });
  after(async () => page.closeAll());
  for (const [how, balls] of [["preset", "33"], ["typed", "27.5"], ["typed", "３０玉"]]) {
    test(`${how} ${balls}`, async () => {
      await page.$eval("#conditions-box", (box) => {
        box.open = true;
      });
      if (how === "preset") await page.click(`[data-balls="${balls}"]`);
      else {
        await page.$eval('[name="ballsPer100Yen"]', (field) => {
          field.value = "";
        });
        await page.focus('[name="ballsPer100Yen"]');
        for (const c of balls) await page.keyboard.sendCharacter(c);
      }
      const read = await page.$eval('[name="ballsPer100Yen"]', (f) => f.value);
      assert.equal(await page.$eval('[name="exchangeRate"]', (f) => f.value), "");
      await press(page, "#start");
      assert.equal(await alertText(page), "");
      const native = spawnSync(program(nativeDir, "cli/pachisim"), [...conditions(read), "--format=json"], { encoding: "utf8" });
      assert.equal(native.status, 0, native.stderr);
      assert.deepEqual(await figures(page), Object.fromEntries(Object.entries(JSON.parse(native.stdout).results).map(([k, v]) => [k, String(v)])));
      // The link repeats N, not a rate worked out from it.
      assert.equal(new URL(page.url()).searchParams.get("ballsPer100Yen"), read);
    });
  }
  for (const [balls, message] of [["24", "100円あたりの玉数：24 は25より小さい値です（25玉交換が1玉4円で、いちばん高い換金率です）"],
    ["28.5.1", "100円あたりの玉数：「28.5.1」は 28 や 27.5 のような玉数ではありません"]]) {
    test(`${balls} is refused as the command line refuses it`, async () => {
      await setFields(page, { ballsPer100Yen: balls });
      await press(page, "#start");
      const native = spawnSync(program(nativeDir, "cli/pachisim"), conditions(balls), { encoding: "utf8" });
      assert.equal(native.status, 2, native.stderr);
      assert.equal(await alertText(page), message);
      assert.deepEqual(await page.evaluate(() => [document.activeElement.name, document.activeElement.getAttribute("aria-invalid")]),
        ["ballsPer100Yen", "true"]);
      assert.equal(await page.$eval('[data-figure="averageNetGain"]', (e) => e.textContent), "");
    });
  }
  test("a NUL in an address's text is read with the rest of the text, as the engine reads it natively", async () => {
    for (const [query, field, message] of [
      ["seed=5%004", "seed", "シード：0～4294967295の整数を入れてください"],
      ["seed=5&ballsPer100Yen=28%00", "ballsPer100Yen", "100円あたりの玉数：「28\u0000」は 28 や 27.5 のような玉数ではありません"],
    ]) {
      const opened = await openPage(browser, `${server.url}?dayCount=20&${query}&run=1`);
      await opened.waitForFunction(() => document.querySelector('[role="alert"]').textContent !== "", WAIT);
      await idle(opened);
      assert.equal(await alertText(opened), message);
      assert.equal(await opened.evaluate(() => document.activeElement.name), field);
      assert.equal(await opened.$eval('[data-figure="averageNetGain"]', (e) => e.textContent), "");
      await opened.closeAll();
    }
  });

  test("typing a rate empties balls per 100 yen, and the rate plays", async () => {
    await setFields(page, { ballsPer100Yen: "28", exchangeRate: "3.5" });
    assert.equal(await page.$eval('[name="ballsPer100Yen"]', (f) => f.value), "");
    await press(page, "#start");
    assert.equal(await alertText(page), "");
    const native = nativeCommand("run", texts.map((t, i) => (i === 0 ? "3.5" : t)), "5489", ["--format=json"]);
    assert.deepEqual(await figures(page), Object.fromEntries(Object.entries(JSON.parse(native.stdout).results).map(([k, v]) => [k, String(v)])));
    assert.deepEqual(page.problems, []);
  });
});

describe("the first screen answers この台、打つ？", () => {
  // The counts typed (or none), the conditions, and the engine's answers to
  // the same questions on the command line: measured, then the run and one
  // day's risk at the rate counted; without a count, the run, the day's risk
  // and the border's sweep at the rate given.
  const texts = KEYS.map((key, i) => ({ dayCount: "30", playHours: "8" })[key] ?? DEFAULTS[i]);
  const rows = [
    { phone: "small", spins: "210", yen: "10000" },
    { phone: "large", spins: "95", yen: "5000" },
    { phone: "small", spins: "", yen: "" },
  ];
  const fixed = (x) => Number(x).toFixed(2);
  const yen = (x) => Math.round(x).toLocaleString("en-US");
  const json = (command, conditions, extra) => {
    const answer = nativeCommand(command, conditions, "5489", ["--format=json", ...extra]);
    assert.equal(answer.status, 0, answer.stderr);
    return JSON.parse(answer.stdout);
  };
  for (const row of rows) {
    test(`${row.spins || "no"} spins for ${row.yen || "no"} yen at ${row.phone} size`, async (t) => {
      const counted = row.spins !== "";
      const measured = counted ? json("measured", texts, [`--spins=${row.spins}`, `--yen=${row.yen}`, "--runs=10"]) : null;
      // The chance as the command line's text writes it ("76.0 %", "0.1 %未満").
      const chanceText = counted ? nativeCommand("measured", texts, "5489", [`--spins=${row.spins}`, `--yen=${row.yen}`, "--runs=10", "--lang=ja"])
        .stdout.match(/超える確率: ([\d.]+ %(?:未満|超)?)/)?.[1] : null;
      const rate = counted ? String(measured.spinRate.measured) : texts[1];
      const played = texts.map((t, i) => (i === 1 ? rate : t));
      const risk = json("risk", played.map((t, i) => (i === 7 ? "1" : t)), ["--runs=1000", "--bankroll=100000"]);
      const days = json("days", played, []);
      const sweep = counted ? null : json("sweep", texts, ["--vary=spin-rate=16:24:1", "--runs=10"]);

      const page = await openPage(browser, server.url, { phone: PHONES[row.phone] });
      await setFields(page, { ...Object.fromEntries(KEYS.map((key, i) => [key, texts[i]])), seed: "5489",
        quickSpins: row.spins, quickYen: row.yen });
      await press(page, "#start");
      assert.equal(await alertText(page), "");
      const shown = await page.$$eval("#verdict li, #run-answer", (items) => Object.fromEntries(items.map((e) => [e.id, e.textContent])));
      // The rate, counted with its interval or as given.
      assert.equal(shown["verdict-rate"], counted
        ? `回転率 ${fixed(rate)} 回／千円（数えた値、95 %区間: ${fixed(measured.spinRate.low95)} 〜 ${fixed(measured.spinRate.high95)}）`
        : `回転率 ${fixed(rate)} 回／千円（条件の値）`);
      // The border with its interval, and the chance of beating it.
      const border = counted ? measured.sweep.breakEven : sweep.breakEven;
      assert.equal(shown["verdict-border"], `ボーダー ${fixed(border.value)} 回／千円（95 %区間: ${fixed(border.low)} 〜 ${fixed(border.high)}）`);
      assert.equal(shown["verdict-chance"], counted
        ? `本当の回転率がボーダーを超えている確率 ${chanceText}`
        : "数えた回転数と投資額を入れると、本当の回転率がボーダーを超えている確率も出ます");
      // The day's expected result and the hourly one with their errors, at that rate.
      const answer = shown["run-answer"].match(/^1日の平均収支（期待値）(-?[\d,]+)円 ±[\d,]+、期待時給 (-?[\d,]+)円 ±[\d,]+（30日の平均/);
      assert.ok(answer, shown["run-answer"]);
      assert.equal(answer[1], yen(days.summary.meanDailyNetGain));
      assert.equal(answer[2], yen(days.summary.expectedHourlyResult));
      // Today's cash at 95 % and 99 %.
      assert.equal(shown["verdict-bankroll"], `今日の軍資金（換金率 3.00 円／玉、稼働 8 時間の1日、1000回の試行）：${
        yen(risk.cashNeeded.p95.value)} 円あれば95%、${yen(risk.cashNeeded.p99.value)} 円あれば99%の試行で足ります`);
      // All of it on the first screen, with nothing to open, and no option names.
      const below = await page.$$eval("#verdict, #verdict li", (items) =>
        items.filter((e) => e.getBoundingClientRect().bottom > window.innerHeight).map((e) => e.id));
      assert.deepEqual(below, []);
      assert.doesNotMatch(await page.$eval("#verdict", (e) => e.textContent), /--|[a-z]=/);
      if (row === rows[0]) {
        const file = path.join(webBuildDir, "tests/web/first-screen.png");
        await page.screenshot({ path: file });
        t.diagnostic(`screenshot: ${file}`);
      }
      // In English, the same answer in English words.
      await page.click("#language");
      assert.match(await page.$eval("#verdict-bankroll", (e) => e.textContent), /^Cash for today \(3\.00 yen a ball, one day of 8 hours, 1000 runs\)/);
      assert.deepEqual(page.problems, []);
      await page.closeAll();
    });
  }

  test("a count the engine refuses is marked on its field, with no old answer beside it", async () => {
    const page = await openPage(browser, server.url);
    await setFields(page, { dayCount: "20", seed: "5489" });
    await press(page, "#start");
    assert.equal(await page.$eval("#verdict", (e) => e.hidden), false);
    for (const [name, value, message] of [["quickSpins", "-3", "数えた回転数：「-3」は負の数です。回転数は 0 から数えます"],
      ["quickYen", "10001", "投資額：10001 円は 4 円の倍数ではありません（4 円で 1 玉）"],
      // 100 spins for 10,000 yen is 10 a 1000 yen: the run refuses that rate, and the count is marked.
      ["quickSpins", "100", "回転率：15より大きい数を入れてください"]]) {
      await setFields(page, { quickSpins: "210", quickYen: "10000", [name]: value });
      await press(page, "#start");
      assert.equal(await alertText(page), message);
      assert.deepEqual(await page.evaluate(() => [document.activeElement.name, document.activeElement.getAttribute("aria-invalid")]),
        [name, "true"]);
      assert.equal(await page.$eval("#verdict", (e) => e.hidden), true);
      assert.equal(await page.$eval('[data-figure="averageNetGain"]', (e) => e.textContent), "");
    }
    assert.deepEqual(page.problems, []);
    await page.closeAll();
  });
});

test("installable: a manifest with icons of 192 and 512 px, a theme colour and a touch icon", async () => {
  const page = await openPage(browser, server.url);
  const head = await page.evaluate(() => ({
    manifest: document.querySelector('link[rel="manifest"]')?.href,
    theme: document.querySelector('meta[name="theme-color"]')?.content,
    touch: document.querySelector('link[rel="apple-touch-icon"]')?.href,
  }));
  assert.equal(head.theme, "#6a3d9a");
  const manifest = await (await fetch(head.manifest)).json();
  assert.equal(manifest.display, "standalone");
  assert.equal(manifest.start_url, "./");
  assert.equal(manifest.theme_color, "#6a3d9a");
  assert.ok(manifest.name && manifest.short_name);
  const sizes = [];
  for (const icon of manifest.icons.filter((i) => i.type === "image/png")) {
    const png = Buffer.from(await (await fetch(new URL(icon.src, head.manifest))).arrayBuffer());
    assert.equal(png.toString("latin1", 1, 4), "PNG");
    sizes.push(`${png.readUInt32BE(16)}x${png.readUInt32BE(20)}`);
    assert.equal(icon.sizes, sizes.at(-1));
  }
  assert.deepEqual(sizes.sort(), ["192x192", "512x512"]);
  const touch = Buffer.from(await (await fetch(head.touch)).arrayBuffer());
  assert.equal(touch.toString("latin1", 1, 4), "PNG");
  // What chromium itself says once the service worker is there.
  await setFields(page, { dayCount: "5", seed: "1" });
  await press(page, "#start");
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, WAIT);
  const client = await page.createCDPSession();
  const { installabilityErrors } = await client.send("Page.getInstallabilityErrors");
  // The test's own browser context is a private one, which no page can change.
  assert.deepEqual(installabilityErrors.filter((e) => e.errorId !== "in-incognito"), []);
  await page.closeAll();
});

test("the share button shares the result's link, or copies it where sharing is missing", async () => {
  for (const canShare of [true, false]) {
    const page = await openPage(browser, server.url, {
      before: (p) => p.evaluateOnNewDocument((share) => {
        window.pachisimShared = [];
        if (share) {
          navigator.share = async (data) => window.pachisimShared.push(`share ${data.url}`);
        } else {
          Object.defineProperty(navigator, "share", { value: undefined });
          Object.defineProperty(navigator, "clipboard", {
            value: { writeText: async (text) => window.pachisimShared.push(`copy ${text}`) },
          });
        }
      }, canShare),
    });
    await setFields(page, { dayCount: "5", seed: "77" });
    await press(page, "#start");
    const link = await page.$eval("#share", (a) => a.href);
    await page.click("#share + .share-button");
    await page.waitForFunction(() => window.pachisimShared.length > 0, WAIT);
    assert.deepEqual(await page.evaluate(() => window.pachisimShared), [`${canShare ? "share" : "copy"} ${link}`]);
    assert.equal(new URL(link).searchParams.get("run"), "1");
    if (!canShare) assert.match(await page.$eval("#status", (e) => e.textContent), /コピー/);
    await page.closeAll();
  }
});

test("while a job runs the focus is on cancel, Escape cancels, and the focus comes back", async () => {
  const page = await openPage(browser, server.url);
  await idle(page);
  await page.click('.tab[data-pane="border"]');
  await setFields(page, { seed: "5489", dayCount: "60", borderFrom: "16", borderTo: "30", borderStep: "0.5", borderRuns: "10000" });
  await page.focus("#border-start");
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => document.documentElement.dataset.busy === "true", WAIT);
  assert.equal(await page.evaluate(() => document.activeElement.id), "cancel");
  await page.keyboard.press("Escape");
  await idle(page);
  assert.match(await page.$eval("#status", (e) => e.textContent), /中止/);
  assert.equal(await page.evaluate(() => document.activeElement.id), "border-start");
  assert.equal(await page.$eval("#border-result", (e) => e.hidden), true);
  await page.closeAll();
});

// Each pane with a small result, for the checks that follow.
const PANES = [
  { pane: "run", start: "#start", fields: {}, result: "#run-summary" },
  { pane: "border", start: "#border-start", fields: { borderFrom: "17", borderTo: "21", borderStep: "1", borderRuns: "2" },
    result: "#border-result" },
  { pane: "bankroll", start: "#risk-start", fields: { riskRuns: "8" }, result: "#risk-result" },
  { pane: "ab", start: "#compare-start", fields: { compareRuns: "4" }, result: "#compare-result" },
  { pane: "measured", start: "#measured-start", fields: { measuredRuns: "1" }, result: "#measured-result" },
  { pane: "table", start: "#table-start", fields: { tableRuns: "2" }, result: "#table-result" },
];

async function showResult(page, row) {
  await page.click(`.tab[data-pane="${row.pane}"]`);
  await setFields(page, row.fields);
  await press(page, row.start);
  assert.equal(await alertText(page), "", row.pane);
  assert.equal(await page.$eval(row.result, (e) => e.hidden), false, row.pane);
}

for (const [size, phone] of Object.entries(PHONES)) {
  describe(`every pane at ${phone.width}×${phone.height}`, () => {
    let page;
    before(async () => {
      page = await openPage(browser, server.url, { phone });
      await setFields(page, { dayCount: "30", playHours: "6", seed: "5489" });
    });
    after(async () => page.closeAll());

    for (const row of PANES) {
      test(row.pane, async (t) => {
        await showResult(page, row);
        await page.evaluate(() => window.scrollTo(0, 0));
        // Nothing wider than the screen.
        assert.equal(await page.evaluate(() => document.documentElement.scrollWidth), phone.width, "sideways scroll");
        // Every control a finger can hit is at least 44 CSS pixels high (and wide).
        const small = await page.$$eval("button, input, textarea, a, summary", (controls) =>
          controls.filter((c) => c.getClientRects().length > 0)
            .map((c) => [c.id || c.name || c.textContent.trim().slice(0, 20), c.getBoundingClientRect()])
            .filter(([, r]) => r.height < 44 || r.width < 44).map(([name, r]) => `${name} ${Math.round(r.width)}×${Math.round(r.height)}`));
        assert.deepEqual(small, [], "tap targets under 44 px");
        // The pane's chart is drawn for the width of its box: shown at its
        // own size (no sideways scroll, nothing scaled), every text at least
        // 11 CSS px as drawn and inside the picture.
        const charts = await page.$$eval(".pane:not([hidden]) .chart", (boxes) => boxes.map((box) => {
          const svg = box.querySelector("svg");
          const frame = svg.getBoundingClientRect();
          const scale = svg.getBoundingClientRect().width / svg.viewBox.baseVal.width;
          const texts = [...svg.querySelectorAll("text")].map((e) => {
            const r = e.getBoundingClientRect();
            return { text: e.textContent, size: Number(e.getAttribute("font-size")) * scale,
              inside: r.left >= frame.left - 0.5 && r.right <= frame.right + 0.5 && r.top >= frame.top - 0.5 && r.bottom <= frame.bottom + 0.5 };
          });
          return { scrolls: box.scrollWidth > box.clientWidth, drawn: svg.viewBox.baseVal.width, shown: frame.width - 2,
            box: box.clientWidth, texts };
        }));
        assert.equal(charts.length, row.pane === "table" ? 0 : 1, "one chart");
        for (const chart of charts) {
          assert.equal(chart.scrolls, false, "the chart box scrolls sideways");
          assert.ok(Math.abs(chart.drawn - chart.shown) < 0.5 && chart.drawn <= chart.box, `drawn ${chart.drawn}, shown ${chart.shown} in ${chart.box}`);
          assert.deepEqual(chart.texts.filter((t) => t.size < 11).map((t) => `${t.text} ${t.size.toFixed(1)}`), [], "chart texts under 11 px");
          assert.deepEqual(chart.texts.filter((t) => !t.inside).map((t) => t.text), [], "chart texts outside the picture");
        }
        // Every table fits its box (on a narrower screen one scrolls in it,
        // with a shadow at the edge that hides columns).
        assert.deepEqual(await page.$$eval(".pane:not([hidden]) .table-wrap", (wraps) => wraps
          .filter((w) => w.getClientRects().length > 0 && w.scrollWidth > w.clientWidth + 1)
          .map((w) => `${w.querySelector("table").id} ${w.scrollWidth} in ${w.clientWidth}`)), [], "tables wider than the screen");
        // A table's column headers break between words only (at a space or a
        // zero-width space), never inside one ("回転｜率").
        assert.deepEqual(await page.$$eval(".pane:not([hidden]) thead th", (cells) => cells.flatMap((cell) => {
          const broken = [];
          const walker = document.createTreeWalker(cell, NodeFilter.SHOW_TEXT);
          for (let node = walker.nextNode(); node; node = walker.nextNode()) {
            for (const word of node.textContent.matchAll(/[^\s\u200b]+/g)) {
              const range = document.createRange();
              range.setStart(node, word.index);
              range.setEnd(node, word.index + word[0].length);
              const tops = new Set([...range.getClientRects()].filter((r) => r.width > 0).map((r) => Math.round(r.top)));
              if (tops.size > 1) broken.push(word[0]);
            }
          }
          return broken;
        })), [], "headers broken inside a word");
        // No option name of the command line on the page.
        const words = await page.$eval(`.pane[data-pane="${row.pane}"]`, (pane) => pane.innerText);
        assert.doesNotMatch(words, /--[a-z]|\b[a-z]+(-[a-z]+)+=/, "option names");
        assert.deepEqual(await axeFindings(page), [], "axe-core: critical or serious");
        // One polite live region for the result, named charts.
        // (role=status is polite, role=alert is for errors; no other element is live)
        assert.deepEqual(await page.$$eval("[aria-live], [role=status], [role=alert], [role=log], output",
          (regions) => regions.map((r) => [r.id, r.getAttribute("role")])), [["alert", "alert"], ["status", "status"]]);
        assert.equal(await page.$eval("#status", (e) => e.textContent), await page.evaluate(() =>
          document.documentElement.lang === "ja" ? "結果が出ました" : "The result is ready"));
        // A chart is one picture named by its title and described by its
        // conditions and legend (with the figures it marks).
        assert.ok(await page.$$eval(".pane:not([hidden]) .chart svg", (svgs) =>
          svgs.every((svg) => svg.getAttribute("role") === "img" &&
            svg.getAttribute("aria-label") === `${svg.querySelector("title").textContent}. ${svg.querySelector("desc").textContent}`)));
        if (size === "small") {
          const file = path.join(webBuildDir, `tests/web/pane-${row.pane}.png`);
          await page.screenshot({ path: file, fullPage: true });
          t.diagnostic(`screenshot: ${file}`);
        }
        assert.deepEqual(page.problems, []);
      });
    }
  });
}
