// The page against what it must survive: an update behind a server that
// sends no Cache-Control, names from the address that every object
// inherits, texts far longer than an input takes, an engine that fails in
// the middle of a request, a strict Content-Security-Policy on every pane,
// and a first visit that loads no more than it needs (the service worker
// only after the first result, and with only this browser's module).
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";

import { alertText, engineReady, figures, idle, launch, openPage, press, setFields, WAIT } from "./browser.mjs";
import { formFacts, nativeRun, repo, serveSite, siteDir, siteFile, webBuildDir } from "./support.mjs";

const KEYS = ["exchangeRate", "spinRate", "ballsPerRound", "supportBallDelta", "playHours", "savedBalls",
  "carryOver", "dayCount"];
const DEFAULTS = ["3.0", "20.0", "71.0", "0", "12", "2500", "1", "1000"];
const POLICY = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; img-src 'self' data:; style-src 'self'; " +
  "object-src 'none'; base-uri 'none'";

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

const scratch = [];
after(() => {
  for (const dir of scratch) fs.rmSync(dir, { recursive: true, force: true });
});
function scratchDir(name) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), `pachisim-${name}-`));
  scratch.push(dir);
  return dir;
}

// A copy of the site, optionally changed by `edit(dir)`.
function siteCopy(edit) {
  const dir = scratchDir("site");
  fs.cpSync(siteDir, dir, { recursive: true });
  if (edit) edit(dir);
  return dir;
}

function expectedFigures(texts, seed) {
  const native = nativeRun(texts, seed);
  assert.equal(native.status, 0, native.stderr);
  const results = JSON.parse(native.stdout).results;
  return Object.fromEntries(Object.entries(results).map(([key, value]) => [key, String(value)]));
}
const textsWith = (changes) => KEYS.map((key, i) => changes[key] ?? DEFAULTS[i]);
const resultShown = (page) =>
  page.waitForFunction(() => document.querySelector('[data-figure="averageNetGain"]').textContent !== "", WAIT);

test("after an update, the next visit runs the new version, behind a server that sends no Cache-Control", async () => {
  // Version 1, its files a year old, so that the browser's HTTP cache
  // takes them as fresh for weeks (python's server sends no Cache-Control).
  const dir = siteCopy();
  const old = new Date(Date.now() - 365 * 24 * 3600 * 1000);
  for (const name of fs.readdirSync(dir)) fs.utimesSync(path.join(dir, name), old, old);
  const own = await serveSite(dir);
  try {
    const page = await openPage(browser, `${own.url}?seed=5489&dayCount=20&run=1`);
    await resultShown(page);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, WAIT);
    assert.equal(await page.evaluate(() => document.documentElement.dataset.version), undefined);

    // Version 2: the same build with one change in app.js, laid out into
    // the served folder as a deployment would.
    const stage = scratchDir("stage");
    fs.cpSync(path.join(webBuildDir, "web/stage"), stage, { recursive: true });
    fs.appendFileSync(path.join(stage, "app.js"), '\ndocument.documentElement.dataset.version = "2";\n');
    const laid = spawnSync(process.execPath, [path.join(repo, "web/layout.mjs"), stage, dir], { encoding: "utf8" });
    assert.equal(laid.status, 0, laid.stderr);

    await page.reload();
    await page.waitForFunction(() => document.documentElement.dataset.version === "2", WAIT);
    await setFields(page, { dayCount: "21", seed: "5489" });
    await press(page, "#start");
    assert.deepEqual(await figures(page), expectedFigures(textsWith({ dayCount: "21" }), "5489"));
    assert.deepEqual(page.problems, []);
    await page.closeAll();
  } finally {
    await own.stop();
  }
});

describe("names in the address that objects inherit are not panes", () => {
  for (const name of ["constructor", "__proto__", "toString", "hasOwnProperty", "valueOf"]) {
    test(`pane=${name}`, async () => {
      const page = await openPage(browser, `${server.url}?pane=${name}&seed=5489&dayCount=20&run=1`);
      await resultShown(page);
      await idle(page);
      const shown = await page.$$eval(".pane", (panes) => panes.filter((p) => !p.hidden).map((p) => p.dataset.pane));
      assert.deepEqual(shown, ["run"]);
      assert.deepEqual(await figures(page), expectedFigures(textsWith({ dayCount: "20" }), "5489"));
      assert.deepEqual(page.problems, []);
      await page.closeAll();
    });
  }
});

describe("a text longer than an input takes", () => {
  // From the address, where maxlength does not apply. Static servers refuse
  // request lines this long, so the page's own script finds the query put
  // in place (history.replaceState) before it runs, as a link would give it.
  const rows = [
    { name: "a million digits in a condition", query: { spinRate: "9".repeat(1000000) }, label: "回転率" },
    { name: "a million and a half in the seed", query: { seed: "1".repeat(1500000) }, label: "シード" },
    { name: "a pane's input", query: { pane: "bankroll", riskBankrolls: "5".repeat(1200000) }, label: "軍資金" },
  ];
  for (const row of rows) {
    test(row.name, async () => {
      const query = String(new URLSearchParams({ dayCount: "20", ...row.query, run: "1" }));
      const page = await openPage(browser, server.url, {
        before: (p) => p.evaluateOnNewDocument((q) => history.replaceState(null, "", `?${q}`), query),
      });
      await page.waitForFunction(() => document.getElementById("alert").textContent !== "", WAIT);
      await idle(page);
      // The most characters that always fit the registry's limit in bytes.
      const characters = Math.floor(formFacts().registry.maxTextBytes / 3);
      assert.equal(await alertText(page), `${row.label}：${characters}文字以内で入力してください`);
      assert.equal(await page.$eval('[data-figure="averageNetGain"]', (e) => e.textContent), "");
      // The page goes on with a text of the right length.
      await setFields(page, { spinRate: "20.0", seed: "5489", riskBankrolls: "50000" });
      await page.click('.tab[data-pane="run"]');
      await press(page, "#start");
      assert.deepEqual(await figures(page), expectedFigures(textsWith({ dayCount: "20" }), "5489"));
      assert.deepEqual(page.problems, []);
      await page.closeAll();
    });
  }
});

test("an engine that fails during a request is replaced by a fresh one", async () => {
  // A worker whose engine traps on the seed 4242, as a module that ran out
  // of its stack did.
  const dir = siteCopy((copy) => {
    const file = path.join(copy, path.basename(siteFile("worker.js")));
    const text = fs.readFileSync(file, "utf8");
    // The site's worker is minified: its parameters' names are not the source's.
    const marker = /function callEngine\((\w+),\s*(\w+),\s*(\w+)\)\s*\{/;
    const [header, , , values] = text.match(marker) ?? [];
    assert.ok(header, "callEngine in the worker");
    fs.writeFileSync(file, text.replace(header,
      () => `${header}\n  if (String(${values}[0]).includes('"seed":"4242"')) throw new WebAssembly.RuntimeError("unreachable");`));
  });
  const own = await serveSite(dir);
  try {
    const page = await openPage(browser, own.url);
    await setFields(page, { dayCount: "20", seed: "4242" });
    await press(page, "#start");
    assert.match(await page.$eval("#status", (e) => e.textContent), /計算が途中で止まりました/);
    assert.equal(await page.$eval('[data-figure="averageNetGain"]', (e) => e.textContent), "");
    await setFields(page, { seed: "5489" });
    await press(page, "#start");
    assert.deepEqual(await figures(page), expectedFigures(textsWith({ dayCount: "20" }), "5489"));
    await page.closeAll();
  } finally {
    await own.stop();
  }
});

test("a strict Content-Security-Policy, and no violation of it on any pane", async () => {
  const html = fs.readFileSync(path.join(siteDir, "index.html"), "utf8");
  const policies = [...html.matchAll(/<meta http-equiv="Content-Security-Policy" content="([^"]*)">/g)];
  assert.deepEqual(policies.map((m) => m[1]), [POLICY]);
  assert.doesNotMatch(html, /<script>|<script [^>]*>[^<]|<style|\sstyle=|\son[a-z]+=/);

  const page = await openPage(browser, server.url);
  await setFields(page, { dayCount: "20", seed: "5489" });
  await press(page, "#start");
  const panes = [
    ["border", "#border-start", { borderFrom: "17", borderTo: "21", borderStep: "2", borderRuns: "2" }, "#border-result"],
    ["bankroll", "#risk-start", { riskRuns: "5", riskBankrolls: "30000" }, "#risk-result"],
    ["ab", "#compare-start", { compareRuns: "4" }, "#compare-result"],
    ["measured", "#measured-start", { measuredRuns: "1" }, "#measured-result"],
  ];
  for (const [pane, start, fields, result] of panes) {
    await page.click(`.tab[data-pane="${pane}"]`);
    await setFields(page, fields);
    await press(page, start);
    assert.equal(await alertText(page), "", pane);
    assert.equal(await page.$eval(result, (e) => e.hidden), false, pane);
  }
  await page.click("#language");
  assert.equal(await page.evaluate(() => document.documentElement.lang), "en");
  assert.deepEqual(await page.violations(), []);
  assert.deepEqual(page.problems, []);
  await page.closeAll();
});

test("the service worker comes after the first result and keeps only this browser's module", async () => {
  const own = await serveSite(siteCopy());
  try {
    const page = await openPage(browser, own.url);
    await engineReady(page);
    assert.equal(await page.evaluate(async () => (await navigator.serviceWorker.getRegistrations()).length), 0);
    await setFields(page, { dayCount: "20", seed: "5489" });
    await press(page, "#start");
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, WAIT);
    const kept = await page.evaluate(async () => {
      const names = await caches.keys();
      const cache = await caches.open(names[0]);
      return { names, files: (await cache.keys()).map((request) => new URL(request.url).pathname) };
    });
    assert.equal(kept.names.length, 1);
    const simd = await page.evaluate(() => WebAssembly.validate(new Uint8Array([
      0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 8, 1, 6, 0, 65, 0, 253, 17, 11])));
    const wasm = kept.files.filter((file) => file.endsWith(".wasm"));
    assert.deepEqual(wasm, [`/${path.basename(siteFile(simd ? "pachisim-simd.wasm" : "pachisim-scalar.wasm"))}`]);
    assert.ok(kept.files.includes("/"));
    await page.closeAll();
  } finally {
    await own.stop();
  }
});
