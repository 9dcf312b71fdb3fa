// Measures the page's default bankroll (軍資金) request in Debian's
// chromium with its runs split over 1, 2, 4 and 8 workers (the cores the
// page is told the device has), in interleaved rounds, and checks that
// every split gives the same answer. Run by scripts/bench-web; prints the
// median time of ROUNDS (default 5) for each count and its ratio to one
// worker's (the goal: 4 workers at least 3 times as fast as 1).
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

import { serveSite } from "./support.mjs";

const puppeteer = (await import("puppeteer-core")).default;
const rounds = Number(process.env.ROUNDS || 5);
const counts = [1, 2, 4, 8];
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const server = await serveSite();
const profile = fs.mkdtempSync(path.join(os.tmpdir(), "pachisim-workers-"));
const args = ["--disable-gpu", "--no-first-run", "--disable-background-networking", "--disable-component-update"];
if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
const browser = await puppeteer.launch({ executablePath: "/usr/bin/chromium", headless: true, userDataDir: profile, args });
// One request, timed in the page: from the press to the end of the job
// (the answer drawn), and from the request to the engine's answer (the
// page's marks "pachisim-request" and "pachisim-answer").
const timed = (page) => page.evaluate(() => new Promise((resolve) => {
  const started = performance.now();
  document.getElementById("risk-start").click();
  const check = () => {
    if (document.documentElement.dataset.busy !== "false") return setTimeout(check, 2);
    const [request, answer] = ["pachisim-request", "pachisim-answer"].map((name) => performance.getEntriesByName(name).at(-1));
    return resolve([performance.now() - started, answer.startTime - request.startTime]);
  };
  check();
}));
try {
  const pages = [];
  for (const cores of counts) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.evaluateOnNewDocument((n) => {
      Object.defineProperty(Navigator.prototype, "hardwareConcurrency", { get: () => n });
    }, cores);
    await page.goto(server.url);
    await page.waitForFunction(() => performance.getEntriesByName("pachisim-ready").length > 0, { timeout: 60000 });
    await page.click('.tab[data-pane="bankroll"]');
    await page.$eval('[name="seed"]', (input) => { input.value = "5489"; });
    await timed(page);  // starts the helpers and warms the engine
    pages.push(page);
  }
  const times = counts.map(() => []);
  const engine = counts.map(() => []);
  const answers = new Set();
  for (let round = 0; round < rounds; ++round) {
    for (let i = 0; i < counts.length; ++i) {
      const [whole, answered] = await timed(pages[i]);
      times[i].push(whole);
      engine[i].push(answered);
      answers.add(await pages[i].$eval("#risk-json", (a) => a.getAttribute("href")));
    }
  }
  const runs = await pages[0].$eval('[name="riskRuns"]', (input) => input.value);
  console.log(`  the default bankroll request (${runs} runs), medians of ${rounds} interleaved rounds:`);
  for (let i = 0; i < counts.length; ++i) {
    const ratio = median(engine[0]) / median(engine[i]);
    console.log(`    ${counts[i]} worker${counts[i] > 1 ? "s" : " "} the engine's answer ${median(engine[i]).toFixed(0).padStart(5)} ms, ` +
      `${ratio.toFixed(2)}x one worker${counts[i] === 4 ? ` (goal 3x: ${ratio >= 3 ? "met" : "missed"})` : ""}; ` +
      `drawn ${median(times[i]).toFixed(0).padStart(5)} ms, ${(median(times[0]) / median(times[i])).toFixed(2)}x`);
  }
  console.log(`    the same answer for every count: ${answers.size === 1 ? "yes" : `no (${answers.size} answers)`}`);
  if (answers.size !== 1) process.exitCode = 1;
} finally {
  await browser.close();
  await server.stop();
  fs.rmSync(profile, { recursive: true, force: true });
}
