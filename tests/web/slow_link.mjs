// The time from a first visit to the first result (the six figures of the
// default run, asked for by the address's run=1) behind a slow phone link:
// one rate shared by every response (RATE bytes a second, default 50,000)
// and a wait before each (DELAY ms, default 2000), served by
// scripts/serve-web.mjs, since chromium's own throttling does not slow a
// worker's downloads. Each round is a fresh browser with nothing cached.
// Run by scripts/bench-web; prints the median of ROUNDS (default 3).
//
//   node tests/web/slow_link.mjs [SITE] [ENCODINGS]   (ENCODINGS: br,gzip, gzip or none)
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

import { serve } from "../../scripts/serve-web.mjs";
import { siteDir } from "./support.mjs";

const puppeteer = (await import("puppeteer-core")).default;
const dir = process.argv[2] || siteDir;
const encodings = (process.argv[3] || "gzip").split(",").filter((e) => e !== "none");
const rate = Number(process.env.RATE || 50000);
const delay = Number(process.env.DELAY || 2000);
const rounds = Number(process.env.ROUNDS || 3);

const times = [];
for (let round = 0; round < rounds; ++round) {
  const server = await serve({ dir, rate, delay, encodings });
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "pachisim-slow-"));
  const args = ["--disable-gpu", "--no-first-run", "--disable-background-networking", "--disable-component-update"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath: "/usr/bin/chromium", headless: true, userDataDir: profile, args });
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 360, height: 740, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
    const started = Date.now();
    page.goto(`${server.url}?run=1`, { timeout: 0 }).catch(() => {});
    await page.waitForFunction(() => {
      const shown = document.querySelector('[data-figure="averageNetGain"]');
      return shown && shown.textContent !== "";
    }, { timeout: 600000, polling: 50 });
    const seconds = (Date.now() - started) / 1000;
    const bytes = server.log.reduce((sum, entry) => sum + entry[3], 0);
    times.push(seconds);
    console.log(`  round ${round + 1}: first result after ${seconds.toFixed(1)} s (${bytes} bytes sent so far)`);
  } finally {
    await browser.close();
    await server.stop();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}
times.sort((a, b) => a - b);
console.log(`  first result behind ${rate} B/s with ${delay} ms a response (${encodings.join(",") || "no compression"}): ` +
  `median ${times[Math.floor(times.length / 2)].toFixed(1)} s of ${rounds}`);
