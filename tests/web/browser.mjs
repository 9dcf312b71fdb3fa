// What the browser suites share: Debian's chromium through puppeteer-core,
// a page in a browser context of its own at a phone's size, fields set as a
// player would, and waits for the page's job to end. Every wait is for a
// condition.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

const puppeteer = (await import("puppeteer-core")).default;

export const WAIT = { timeout: 120000 };
export const PHONES = { small: { width: 360, height: 740 }, large: { width: 390, height: 844 } };

// Starts chromium; close() ends it and removes its profile.
export async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "pachisim-chromium-"));
  const args = ["--disable-gpu", "--no-first-run", "--disable-background-networking", "--disable-component-update",
    "--disable-sync"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");  // chromium refuses root otherwise
  const browser = await puppeteer.launch({
    executablePath: process.env.PACHISIM_CHROMIUM || "/usr/bin/chromium",
    headless: true,
    userDataDir: profile,
    args,
  });
  browser.closeAll = async () => {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// A page of its own browser context (no service worker or storage shared
// with other pages) at a phone's size. page.problems collects uncaught
// errors, page.violations the Content-Security-Policy's reports (the
// listener is added by the browser before any of the page's scripts, not
// by a script tag). `before(page)` runs before the navigation.
export async function openPage(browser, url, { phone = PHONES.small, before } = {}) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const problems = [];
  page.on("pageerror", (error) => problems.push(error.message));
  await page.setViewport({ ...phone, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  await page.evaluateOnNewDocument(() => {
    window.pachisimViolations = [];
    document.addEventListener("securitypolicyviolation", (event) =>
      window.pachisimViolations.push(`${event.violatedDirective} ${event.blockedURI} ${event.sourceFile}:${event.lineNumber}`));
  });
  if (before) await before(page);
  if (url !== null) await page.goto(url);
  page.problems = problems;
  page.violations = () => page.evaluate(() => window.pachisimViolations);
  page.closeAll = () => context.close();
  return page;
}

export async function setFields(page, values) {
  for (const [name, value] of Object.entries(values)) {
    await page.$eval(`[name="${name}"]`, (input, text) => {
      input.value = text;
      input.dispatchEvent(new Event("input", { bubbles: true }));
    }, value);
  }
}

export const idle = (page) => page.waitForFunction(() => document.documentElement.dataset.busy === "false", WAIT);

// Presses a button and waits until the job it started is over.
export async function press(page, selector) {
  await idle(page);
  await page.click(selector);
  await idle(page);
}

export const figures = (page) =>
  page.$$eval("[data-figure]", (elements) => Object.fromEntries(elements.map((e) => [e.dataset.figure, e.textContent])));

export const alertText = (page) => page.$eval('[role="alert"]', (e) => e.textContent);

// Waits until the engine module is ready (the footer names it).
export const engineReady = (page) =>
  page.waitForFunction(() => performance.getEntriesByName("pachisim-ready").length > 0, WAIT);
