// A first visit as a phone on a slow network meets it, checked by what does
// not depend on the machine's speed: the bytes fetched before the first
// result (served compressed, as build/web is laid out), and how many rounds
// of requests the page needs before its engine is ready, counted by a
// server that answers only when the test lets it.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import { serve } from "../../scripts/serve-web.mjs";
import { engineReady, launch, openPage, press, setFields, WAIT } from "./browser.mjs";
import { siteDir } from "./support.mjs";

// Bytes, gzipped, for the six figures of a default run: the goal.
const BUDGET = 250000;

// What the browser fetches that no result waits for.
const noResultWaitsFor = /^\/(sw\.js|icon[.-]|manifest\.|sheet\.[0-9a-f]+\.js$)/;

let browser;
before(async () => {
  browser = await launch();
});
after(async () => browser?.closeAll());

test("the first result of the default run needs at most 250 KB gzipped", async (t) => {
  const server = await serve({ dir: siteDir, encodings: ["gzip"] });
  try {
    const page = await openPage(browser, server.url);
    await press(page, "#start");
    await page.waitForFunction(() => document.querySelector('[data-figure="averageNetGain"]').textContent !== "", WAIT);
    // Counted: the files the first result waits for. Not counted, by rule
    // and on every run alike, whatever no result waits for, which the
    // browser asks for whenever it likes (before the result or after it):
    // the service worker's script (what it keeps is already in the
    // browser's cache, a 304 without a body), the icons, the manifest, and
    // the machine-sheet form's code (sheet.js), which the page loads only when
    // the form is chosen and the service worker keeps for offline use.
    const fetched = server.log.filter(([url]) => !noResultWaitsFor.test(url));
    const bytes = fetched.reduce((sum, [, , , sent]) => sum + sent, 0);
    t.diagnostic(`first result: ${bytes} bytes in ${fetched.length} responses: ` +
      fetched.map(([url, status, encoding, sent]) => `${url} ${status} ${encoding} ${sent}`).join(", "));
    assert.ok(fetched.every(([, status]) => status === 200 || status === 304), JSON.stringify(fetched));
    assert.equal(fetched.filter(([url, status]) => url.endsWith(".wasm") && status === 200).length, 1, "one module");
    assert.ok(fetched.every(([url, , encoding]) => url === "/" || encoding === "gzip" || !/\.(js|css|wasm)$/.test(url)));
    assert.ok(bytes <= BUDGET, `${bytes} bytes before the first result`);
    await page.closeAll();
  } finally {
    await server.stop();
  }
});

test("the engine is ready after two rounds of requests that follow the page", async () => {
  const server = await serve({ dir: siteDir, gate: true });
  try {
    const page = await openPage(browser, null);
    const navigation = page.goto(`${server.url}?seed=5489&dayCount=20&run=1`).catch(() => {});
    const heldAll = async (patterns) => {
      for (;;) {
        const held = server.held();
        if (patterns.every((p) => held.some((url) => p.test(url)))) return held;
        await new Promise((resolve) => setTimeout(resolve, 10));
      }
    };
    await heldAll([/^\/\?/]);
    server.release();
    // Round 1: what the page names.
    const first = await heldAll([/^\/app\.[0-9a-f]+\.js$/, /^\/style\./, /^\/messages\./, /^\/i18n\./]);
    server.release();
    // Round 2: the worker's script and the engine module, asked together.
    const second = await heldAll([/^\/worker\.[0-9a-f]+\.js$/, /^\/pachisim-(simd|scalar)\.[0-9a-f]+\.wasm$/]);
    server.release();
    // Nothing else is answered from now on; the engine gets ready and plays
    // the address's run all the same.
    await engineReady(page);
    await page.waitForFunction(() => document.querySelector('[data-figure="averageNetGain"]').textContent !== "", WAIT);
    assert.ok(!first.some((url) => /worker|wasm/.test(url)), first.join(" "));
    assert.ok(!second.some((url) => /app\.|style\.|messages\.|i18n\./.test(url)), second.join(" "));
    // Still held: only what no result waits for (the service worker, the icon, the manifest).
    assert.ok(server.held().every((url) => noResultWaitsFor.test(url)), server.held().join(" "));
    await page.closeAll();
    await navigation;
  } finally {
    await server.stop();
  }
});
