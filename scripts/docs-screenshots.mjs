#!/usr/bin/env node
// Takes the page's screenshots of docs/ (docs/web-*.png) from the built
// site (build/web, after `make web`), each with the conditions its caption
// in README.md names: a phone of 360×740 CSS pixels at a device scale of 2
// (720×1480 PNGs), fixed seeds, the pane's question asked and its answer
// waited for, then the part of the page the caption shows scrolled to the
// top of the screen. `make screenshots` runs it; ONLY=name,name takes some.
//
//   node scripts/docs-screenshots.mjs [--site DIR] [--out DIR]
import fs from "node:fs";
import path from "node:path";

import { engineReady, idle, launch, openPage, setFields, WAIT } from "../tests/web/browser.mjs";
import { repo, serveSite, siteDir } from "../tests/web/support.mjs";

const PHONE = { width: 360, height: 740 };

function option(name, fallback) {
  const at = process.argv.indexOf(`--${name}`);
  return at >= 0 && at + 1 < process.argv.length ? process.argv[at + 1] : fallback;
}
const site = path.resolve(option("site", siteDir));
const out = path.resolve(option("out", path.join(repo, "docs")));

// One picture each: the pane, the fields set (the conditions' fields and the
// pane's own), the button that asks, what to wait for once it answered
// (beyond the page being idle), the element brought to the top of the
// screen (none: the top of the page) and the language.
const SHOTS = [
  {
    name: "web-first-screen",
    pane: "run",
    fields: { dayCount: "30", playHours: "8", seed: "5489", quickSpins: "210", quickYen: "10000" },
    start: "#start",
    ready: ["#verdict-rate", "#verdict-border", "#verdict-chance", "#verdict-bankroll"],
  },
  {
    name: "web-phone",
    pane: "run",
    fields: { seed: "5489" },
    start: "#start",
    ready: ["#run-answer", "#seed-used"],
    view: '#pane-run > h2[data-text="results"]',
  },
  { name: "web-table", pane: "table", fields: { seed: "5489", tableRuns: "10" }, start: "#table-start", ready: ["#hall-table tbody tr"],
    view: "#table-result" },
  {
    name: "web-ab",
    pane: "ab",
    fields: { seed: "5489", "compareB.spinRate": "21", compareRuns: "100" },
    start: "#compare-start",
    ready: ["#compare-headline"],
    view: "#pane-ab .table-wrap",
  },
  { name: "web-chart-run", pane: "run", fields: { seed: "5489" }, start: "#start", ready: ["#run-chart svg"], view: "#run-chart" },
  {
    name: "web-chart-border",
    pane: "border",
    fields: { seed: "5489", borderRuns: "59" },  // enough runs for the 5–95 % band
    start: "#border-start",
    ready: ["#border-chart svg", "#border-table tbody tr"],
    view: "#border-chart",
  },
  { name: "web-chart-risk", pane: "bankroll", fields: { seed: "5489", riskRuns: "200" }, start: "#risk-start", ready: ["#risk-chart svg"],
    view: "#risk-chart" },
  {
    name: "web-chart-ab",
    pane: "ab",
    language: "en",
    fields: { seed: "5489", "compareB.spinRate": "21", compareRuns: "100" },
    start: "#compare-start",
    ready: ["#compare-chart svg"],
    view: "#compare-headline",
  },
  {
    name: "web-chart-measured",
    pane: "measured",
    fields: { seed: "5489", measuredSpins: "210", measuredYen: "10000" },
    start: "#measured-start",
    ready: ["#measured-chart svg"],
    view: "#measured-headline",
  },
];

// The element's text shown and the page's job over.
async function answered(page, selectors) {
  await idle(page);
  await page.waitForFunction((all) => all.every((selector) => {
    const element = document.querySelector(selector);
    return element && element.getClientRects().length > 0 && element.textContent.trim() !== "";
  }), WAIT, selectors);
}

async function take(browser, url, shot) {
  const page = await openPage(browser, url, { phone: PHONE });
  try {
    await engineReady(page);
    await idle(page);
    if (shot.language === "en") {
      await page.click("#language");
      await page.waitForFunction(() => document.documentElement.lang === "en", WAIT);
    }
    await page.click(`.tab[data-pane="${shot.pane}"]`);
    await page.waitForFunction((pane) => !document.querySelector(`.pane[data-pane="${pane}"]`).hidden, WAIT, shot.pane);
    await setFields(page, shot.fields);
    await page.click(shot.start);
    await answered(page, shot.ready);
    const alert = await page.$eval('[role="alert"]', (e) => e.textContent.trim());
    if (alert !== "") throw new Error(`${shot.name}: the page says ${alert}`);
    if (page.problems.length > 0) throw new Error(`${shot.name}: ${page.problems.join("; ")}`);
    // No focus ring or caret on the picture; then the part shown at the top.
    await page.evaluate(() => document.activeElement?.blur());
    await page.evaluate((selector) => {
      // A little room above the part shown, so that its frame is seen whole,
      // but none of what comes before it.
      let top = 0;
      if (selector) {
        const element = document.querySelector(selector);
        const box = element.getBoundingClientRect();
        const before = element.previousElementSibling?.getBoundingClientRect();
        const room = before && before.height > 0 ? Math.max(0, Math.min(12, box.top - before.bottom)) : 12;
        top = box.top + window.scrollY - room;
      }
      window.scrollTo({ top: Math.max(0, top), behavior: "instant" });
    }, shot.view ?? null);
    // Two frames drawn after the scroll, so that the picture is what is shown.
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    const file = path.join(out, `${shot.name}.png`);
    await page.screenshot({ path: file });
    console.log(file);
  } finally {
    await page.closeAll();
  }
}

const only = (process.env.ONLY || "").split(",").filter((name) => name !== "");
const unknown = only.filter((name) => !SHOTS.some((shot) => shot.name === name));
if (unknown.length > 0) {
  console.error(`docs-screenshots: no screenshot named ${unknown.join(", ")} (${SHOTS.map((s) => s.name).join(", ")})`);
  process.exit(2);
}
if (!fs.existsSync(path.join(site, "index.html"))) {
  console.error(`docs-screenshots: ${site} holds no built page; run make web first`);
  process.exit(2);
}
fs.mkdirSync(out, { recursive: true });

const browser = await launch();
const server = await serveSite(site);
try {
  for (const shot of SHOTS) if (only.length === 0 || only.includes(shot.name)) await take(browser, server.url, shot);
} finally {
  await browser.closeAll();
  await server.stop();
}
