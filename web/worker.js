// The page's worker: loads one engine module (SIMD128 or scalar, as the
// page chose) and answers requests one at a time, so that the page never
// waits on the engine. The page cancels a request by ending the worker.
//
// Messages in:  {type: "load", module: "simd" | "scalar"}
//               {type: "run", id, texts: [8 field texts], seed: "text"}
//               {type: "sweep", id, texts, from, to, step, runs, seed}
//               {type: "risk", id, texts, runs, bankrolls, seed}
//               {type: "compare", id, texts, changes, runs, seed}
//               {type: "measured", id, texts, spins, yen, breakEven, runs, seed}
// Messages out: {type: "ready", level, loadMs}
//               {type: "progress", id, done, total}
//               {type: "result", id, answer}   (the engine's JSON, parsed)
//               {type: "failed", message}
"use strict";

let engine = null;
const waiting = [];
let request = null;  // the request under way
let lastProgress = 0;

// The engine reports after every day; the page hears of it every 50 ms.
function progress(done, total) {
  const now = performance.now();
  if (done < total && now - lastProgress < 50) return;
  lastProgress = now;
  self.postMessage({ type: "progress", id: request.id, done, total });
}

// Requests that arrive while the module loads wait for it.
self.onmessage = (event) => {
  const request = event.data;
  if (request.type === "load") {
    load(request.module);
  } else if (engine) {
    answer(request);
  } else {
    waiting.push(request);
  }
};

function load(name) {
  const started = performance.now();
  try {
    importScripts(`pachisim-${name}.js`);
  } catch (error) {
    self.postMessage({ type: "failed", message: String(error) });
    return;
  }
  createPachisim({ printErr: () => {} }).then(
    (module) => {
      engine = module;
      engine.onProgress = progress;
      const level = module.ccall("pachisim_level", "string", [], []);
      self.postMessage({ type: "ready", level, loadMs: performance.now() - started });
      while (waiting.length) answer(waiting.shift());
    },
    (error) => self.postMessage({ type: "failed", message: String(error) }),
  );
}

const STRINGS = (count) => new Array(count).fill("string");

function answer(next) {
  request = next;
  lastProgress = performance.now();
  let text;
  if (request.type === "run") {
    text = engine.ccall("pachisim_run", "string", STRINGS(9), [...request.texts, request.seed]);
  } else if (request.type === "sweep") {
    const { from, to, step, runs, seed } = request;
    text = engine.ccall("pachisim_sweep", "string", STRINGS(13), [...request.texts, from, to, step, runs, seed]);
  } else if (request.type === "risk") {
    const { runs, bankrolls, seed } = request;
    text = engine.ccall("pachisim_risk", "string", STRINGS(11), [...request.texts, runs, bankrolls, seed]);
  } else if (request.type === "compare") {
    const { changes, runs, seed } = request;
    text = engine.ccall("pachisim_compare", "string", STRINGS(11), [...request.texts, changes, runs, seed]);
  } else if (request.type === "measured") {
    const { spins, yen, breakEven, runs, seed } = request;
    text = engine.ccall("pachisim_measured", "string", STRINGS(13), [...request.texts, spins, yen, breakEven, runs, seed]);
  } else {
    return;
  }
  let parsed;
  try {
    parsed = JSON.parse(text);
  } catch (error) {
    self.postMessage({ type: "failed", message: String(error) });
    return;
  }
  self.postMessage({ type: "result", id: request.id, answer: parsed });
}
