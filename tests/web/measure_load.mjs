// Measures how long the page takes in Debian's chromium from the start of
// the navigation to a ready engine module (the page's "pachisim-ready"
// mark), on a first visit (fresh profile, nothing cached) and on a reload
// from the service worker's cache, and the sizes of the site's files.
// Run by scripts/bench-web; prints medians of ROUNDS (default 5) visits.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";

import { serveSite, siteDir } from "./support.mjs";

const puppeteer = (await import("puppeteer-core")).default;
const rounds = Number(process.env.ROUNDS || 5);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

let raw = 0;
let gzipped = 0;
for (const name of fs.readdirSync(siteDir).sort().filter((n) => !/\.(gz|br)$/.test(n))) {
  const data = fs.readFileSync(path.join(siteDir, name));
  const packed = zlib.gzipSync(data, { level: 9 }).length;
  raw += data.length;
  gzipped += packed;
  console.log(`  ${name.padEnd(24)} ${String(data.length).padStart(8)} bytes, ${String(packed).padStart(7)} gzipped`);
}
console.log(`  ${"site".padEnd(24)} ${String(raw).padStart(8)} bytes, ${String(gzipped).padStart(7)} gzipped`);

const server = await serveSite();
const first = [];
const again = [];
const levels = new Set();
try {
  for (let round = 0; round < rounds; ++round) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), "pachisim-load-"));
    const args = ["--disable-gpu", "--no-first-run", "--disable-background-networking", "--disable-component-update"];
    if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
    const browser = await puppeteer.launch({ executablePath: "/usr/bin/chromium", headless: true, userDataDir: profile, args });
    try {
      const page = await browser.newPage();
      const ready = async () => {
        await page.waitForFunction(() => performance.getEntriesByName("pachisim-ready").length > 0, { timeout: 60000 });
        return page.evaluate(() => performance.getEntriesByName("pachisim-ready")[0].startTime);
      };
      await page.goto(server.url);
      first.push(await ready());
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 60000 });
      await page.reload();
      again.push(await ready());
      levels.add(await page.$eval("#engine", (e) => e.dataset.level));
    } finally {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
    }
  }
} finally {
  await server.stop();
}
console.log(`  module ready after navigation: first visit ${median(first).toFixed(0)} ms, ` +
  `reload from the cache ${median(again).toFixed(0)} ms (medians of ${rounds}; ${[...levels].join(", ")})`);
