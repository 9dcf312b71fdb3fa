// What the page's node suites share: where the builds are, the engine
// modules loaded into node, the native programs, reproducible random
// requests, and a static server of the site on a free loopback port.
import { spawn, spawnSync } from "node:child_process";
import fs from "node:fs";
import net from "node:net";
import vm from "node:vm";
import os from "node:os";
import path from "node:path";
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";

import { pageTexts } from "../../web/catalogue.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
export const repo = path.resolve(here, "../..");
export const siteDir = process.env.PACHISIM_SITE_DIR || path.join(repo, "build/web");
export const nativeDir = process.env.PACHISIM_NATIVE_BUILD_DIR || path.join(repo, "build/default");
export const webBuildDir = process.env.PACHISIM_WEB_BUILD_DIR || path.join(repo, "build/web-cmake");

// A program of a build, or a clear failure that says what to build.
export function program(dir, relative) {
  const file = path.join(dir, relative);
  if (!fs.existsSync(file)) throw new Error(`${file} is missing: build the default and web presets first`);
  return file;
}

// The site's file of `name` ("app.js" is app.DIGEST.js in the site).
export function siteFile(name, dir = siteDir) {
  const dot = name.indexOf(".");
  const pattern = new RegExp(`^${name.slice(0, dot)}\\.[0-9a-f]{10}${name.slice(dot).replace(/\./g, "\\.")}$`);
  const found = fs.existsSync(dir) ? fs.readdirSync(dir).filter((file) => pattern.test(file)) : [];
  if (found.length !== 1) throw new Error(`${dir} has ${found.length} files for ${name}: build the web preset first`);
  return path.join(dir, found[0]);
}

// What the page's form was made from at build time (web/form.mjs): the
// registry of questions ({registry, figures, typing}).
export function formFacts() {
  return JSON.parse(fs.readFileSync(program(webBuildDir, "web/form_facts.json"), "utf8"));
}

// The page's texts of the catalogue of `language` ("ja", "en"), by their
// keys without "page." (as data-text names them), read from the files as
// the library reads them.
export function pageCatalogue(language) {
  return pageTexts(fs.readFileSync(path.join(repo, `render/messages/${language}.txt`), "utf8"));
}

// The site's worker script run in a context of its own, as a browser's
// worker would run it (the engine module's JavaScript comes first in it).
let workerContext = null;
function worker() {
  if (workerContext) return workerContext;
  const context = {
    self: { location: { href: "http://localhost/" }, postMessage() {} },
    importScripts() {},
    performance, console, TextDecoder, TextEncoder, setTimeout, clearTimeout, WebAssembly, URL,
  };
  vm.runInNewContext(fs.readFileSync(siteFile("worker.js"), "utf8"), context);
  workerContext = context;
  return context;
}

// The worker's script, run once as the page's worker runs it, for its functions.
export function workerScope() {
  return worker();
}

// One of the page's engine modules ("simd" or "scalar"), ready to call.
export async function loadModule(name) {
  return worker().createPachisim({ wasmBinary: fs.readFileSync(siteFile(`pachisim-${name}.wasm`)) });
}

// The conditions' JSON keys, in the order of the tests' tables of texts.
export const CONDITION_KEYS = ["exchangeRate", "spinRate", "ballsPerRound", "supportBallDelta", "playHours",
  "savedBalls", "carryOver", "dayCount"];

// The command line's names of the conditions, in the order of CONDITION_KEYS.
export const CONDITION_OPTIONS = ["exchange-rate", "spin-rate", "balls-per-round", "support-delta", "play-hours",
  "saved-balls", "carry-over", "days"];

// A request of the tests' tables ({kind, texts: [8 texts], textsB, ...}) as
// the engine's entry takes it, the registry's request: {question, KEY: TEXT}
// with the conditions by their keys. The page's run is the days question; a
// sweep's from, to and step are its --vary; compare's changes, one a line,
// its --vs list, and B given as its eight texts ("compareSides") the changes
// where B's texts differ from A's (B plays A's days); a sweep of the spin
// rate and the measured spin rate take no spin rate; balls per 100 yen are
// the exchange rate; bankrolls are sent trimmed, as the page sends them.
export function entryRequest({ kind, texts, textsB, from, to, step, changes, bankrolls, balls, breakEven, ...rest }) {
  const question = { run: "days", compareSides: "compare" }[kind] || kind;
  const conditions = texts ? Object.fromEntries(CONDITION_KEYS.map((key, i) => [key, texts[i]])) : {};
  if (kind === "sweep" || kind === "measured") delete conditions.spinRate;
  if (balls !== undefined) {
    delete conditions.exchangeRate;
    conditions.ballsPer100Yen = balls;
  }
  const request = { question, ...conditions, ...rest };
  if (kind === "sweep") request.vary = `spin-rate=${from}:${to}:${step}`;
  if (bankrolls !== undefined) request.bankroll = bankrolls.trim();  // as the page tidies what was typed
  if (breakEven !== undefined && breakEven !== "") request.breakEven = breakEven;
  if (changes !== undefined) request.vs = changes.split("\n").map((line) => line.trim()).filter((line) => line !== "");
  if (textsB) {
    request.vs = CONDITION_OPTIONS.map((option, i) => `${option}=${textsB[i]}`)
      .filter((_, i) => CONDITION_KEYS[i] !== "dayCount" && textsB[i] !== texts[i]);
  }
  return request;
}

// The module's answer to a request, as text, asked as the worker asks it.
export function ask(module, request) {
  return worker().ask(module, entryRequest(request));
}

// The native binding's answers to `requests`, one text each.
export function nativeAnswers(requests) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "pachisim-requests-"));
  try {
    const file = path.join(dir, "requests.jsonl");
    fs.writeFileSync(file, requests.map((r) => JSON.stringify(entryRequest(r))).join("\n") + "\n");
    const result = spawnSync(program(nativeDir, "tests/web/web_reference"), [file], {
      encoding: "utf8",
      maxBuffer: 1 << 30,
    });
    if (result.status !== 0) throw new Error(`web_reference failed: ${result.stderr}`);
    return result.stdout.split("\u0000").slice(0, requests.length);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// `pachisim run --format=json` of the native build with these texts and seed.
export function nativeRun(texts, seed) {
  const options = CONDITION_OPTIONS;
  const args = ["run", "--format=json", `--seed=${seed}`, ...options.map((o, i) => `--${o}=${texts[i]}`)];
  const result = spawnSync(program(nativeDir, "cli/pachisim"), args, { encoding: "utf8" });
  return { status: result.status, stdout: result.stdout, stderr: result.stderr };
}

// `pachisim COMMAND --format=json` (or another format in `extra`) of the
// native build with these condition texts, the seed and the other options.
export function nativeCommand(command, texts, seed, extra = [], env = {}) {
  const options = CONDITION_OPTIONS;
  // measured refuses a spin rate: it is what the counts measure (the page's field is not read);
  // so does a sweep of the spin rate.
  const noRate = command === "measured" || extra.some((a) => a.startsWith("--vary=spin-rate="));
  const conditions = options.map((o, i) => `--${o}=${texts[i]}`).filter((_, i) => !noRate || i !== 1);
  const args = [command, `--seed=${seed}`, ...conditions, ...extra];
  const result = spawnSync(program(nativeDir, "cli/pachisim"), args, { encoding: "utf8", env: { ...process.env, ...env } });
  return { status: result.status, stdout: result.stdout, stderr: result.stderr };
}

// The figures of `pachisim measured` that come from the beta functions
// (the posterior's quantiles, the chance above the break-even, its
// integrals): their last bits follow the platform's exp and log (glibc
// natively, musl in WebAssembly), so they are compared to a relative
// 1e-12; every other figure must be equal.
export const BETA_FIGURES = ["spinRate.median", "spinRate.low90", "spinRate.high90", "spinRate.low95",
  "spinRate.high95", "aboveBreakEven", "expectedDailyNetGain", "expectedHourlyResult", "outsideSweepShare"];

// Asserts that two measured reports (parsed) agree: exactly, except the
// beta figures, which agree to their last bits.
export function assertSameMeasured(assert, actual, expected, message) {
  const at = (report, key) => key.split(".").reduce((node, name) => node[name], report);
  const rest = (report) => {
    const copy = structuredClone(report);
    for (const key of BETA_FIGURES) {
      const names = key.split(".");
      const last = names.pop();
      names.reduce((node, name) => node[name], copy)[last] = null;
    }
    return copy;
  };
  assert.deepEqual(rest(actual), rest(expected), message);
  for (const key of BETA_FIGURES) {
    const [a, e] = [at(actual, key), at(expected, key)];
    if (a === null || e === null) assert.equal(a, e, `${message}: ${key}`);
    else assert.ok(Math.abs(a - e) <= 1e-12 * Math.abs(e), `${message}: ${key} ${a} against ${e}`);
  }
}

// A small seeded generator (mulberry32), so that every run of a suite
// makes the same requests.
export function random(seed) {
  let state = seed >>> 0;
  const next = () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  next.int = (lo, hi) => lo + Math.floor(next() * (hi - lo + 1));
  next.pick = (items) => items[Math.floor(next() * items.length)];
  return next;
}

// A decimal text for a value in [lo, hi], written in one of the ways a
// player might type it, now and then with the odd forms the rules read.
function decimalText(r, lo, hi) {
  const value = lo + (hi - lo) * r();
  const plain = value.toFixed(r.int(0, 3));
  switch (r.int(0, 9)) {
    case 0: return ` ${plain}`;                    // leading space
    case 1: return `${plain}abc`;                  // trailing text
    case 2: return `${plain.replace(".", ",")}`;   // a comma ends the number
    case 3: return `${(value / 10).toFixed(4)}d1`; // exponent letter d
    case 4: return `${(value * 100).toFixed(1)}e-2`;
    default: return plain;
  }
}

// `count` requests for one run each: mostly valid conditions over the
// whole allowed range, some with a broken rule, short runs mostly and a
// few of the full 1000 days.
export function runRequests(count, seed) {
  const r = random(seed);
  const requests = [];
  for (let i = 0; i < count; ++i) {
    const texts = [
      decimalText(r, 0.5, 4),
      r() < 0.05 ? "1e999" : decimalText(r, 15.5, 40),
      decimalText(r, 0, 200),
      decimalText(r, -10, 10),
      decimalText(r, 0.5, 20),
      r() < 0.05 ? "1e999" : decimalText(r, 0, 5000),
      String(r.int(0, 1)),
      String(i % 20 === 0 ? 1000 : r.int(1, 40)),
    ];
    if (r() < 0.08) texts[r.int(0, 7)] = r.pick(["", "-1", "1e999", "-1e999", "２０", "abc", "1001", "0"]);
    requests.push({ kind: "run", texts, seed: String(r.int(0, 0xffffffff)) });
  }
  return requests;
}

// Starts python's static server on the site folder at a free loopback
// port and waits until it answers. stop() ends it.
export async function serveSite(dir = siteDir) {
  const port = await new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.once("error", reject);
    probe.listen(0, "127.0.0.1", () => {
      const { port: free } = probe.address();
      probe.close(() => resolve(free));
    });
  });
  const server = spawn("python3", ["-m", "http.server", String(port), "--bind", "127.0.0.1", "--directory", dir], {
    stdio: "ignore",
  });
  const url = `http://127.0.0.1:${port}/`;
  for (let attempt = 0; ; ++attempt) {
    if (server.exitCode !== null) throw new Error("the static server ended at once");
    try {
      const response = await fetch(url);
      if (response.ok) break;
    } catch {
      if (attempt > 6000) throw new Error("the static server never answered in a minute");
    }
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  const stop = () =>
    new Promise((resolve) => {
      if (server.exitCode !== null) return resolve();
      server.once("exit", () => resolve());
      server.kill();
    });
  return { url, port, stop };
}
