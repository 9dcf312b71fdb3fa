// The page's worker: runs one engine module (SIMD128 or scalar, as the
// page chose and fetched) and answers requests one at a time, so that the
// page never waits on the engine. The page cancels a request by ending the
// worker. The site's worker file is the module's JavaScript followed by
// this file (see layout.mjs).
//
// Messages in:  {type: "load", wasm: the module's bytes (ArrayBuffer)}
//               {type: "run", id, texts: [8 field texts], seed: "text"}
//               {type: "sweep", id, texts, from, to, step, runs, seed}
//               {type: "risk", id, texts, runs, bankrolls, seed}
//               {type: "compare", id, texts, changes, runs, seed}
//               {type: "measured", id, texts, spins, yen, breakEven, runs, seed}
//               {type: "table", id, texts, runs, seed}
//               {type: "compareSides", id, texts, textsB: [8 texts], runs, seed}
//               each request may name the built-in machine it plays, machine:
//               an id or name (absent: ミラクシオ), or give the machine itself,
//               machineJson: its JSON text (the spec-sheet form's)
//               {type: "machines", id}  (the built-in machines and their figures)
// Messages out: {type: "ready", level, loadMs}
//               {type: "progress", id, done, total}
//               {type: "result", id, answer}   (the engine's JSON, parsed)
//               {type: "failed", id, message}  (id: the request that broke
//               the engine, absent when the module did not load; the page
//               then starts a fresh worker, since a module that trapped
//               stays broken)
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
    load(request.wasm);
  } else if (engine) {
    answer(request);
  } else {
    waiting.push(request);
  }
};

// `wasm`: the module's bytes, fetched by the page while this script loaded.
// The module's JavaScript (the same for both builds) is at the top of this
// file, so nothing waits for another script.
function load(wasm) {
  const started = performance.now();
  createPachisim({ wasmBinary: new Uint8Array(wasm), printErr: () => {} }).then(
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

// Calls the module's export `name` with `texts` and returns its answer.
// Each text is copied into memory of its own (malloc), never onto the
// module's small stack, which a long text would overrun; the binding
// refuses a text longer than its limit with a message.
function callEngine(module, name, texts) {
  const pointers = [];
  try {
    for (const value of texts) {
      const text = String(value);
      const size = module.lengthBytesUTF8(text) + 1;
      const pointer = module._malloc(size);
      if (!pointer) throw new Error("out of memory");
      pointers.push(pointer);
      module.stringToUTF8(text, pointer, size);
    }
    return module.UTF8ToString(module[`_${name}`](...pointers));
  } finally {
    for (const pointer of pointers) module._free(pointer);
  }
}

// Each request's export and its texts after the eight field texts.
const REQUESTS = {
  run: ["pachisim_run", (r) => [r.seed]],
  sweep: ["pachisim_sweep", (r) => [r.from, r.to, r.step, r.runs, r.seed]],
  risk: ["pachisim_risk", (r) => [r.runs, r.bankrolls, r.seed]],
  compare: ["pachisim_compare", (r) => [r.changes, r.runs, r.seed]],
  measured: ["pachisim_measured", (r) => [r.spins, r.yen, r.breakEven, r.runs, r.seed]],
  table: ["pachisim_table", (r) => [r.runs, r.seed]],
  compareSides: ["pachisim_compare_sides", (r) => [...r.textsB, r.runs, r.seed]],
};

function answer(next) {
  request = next;
  lastProgress = performance.now();
  if (!Object.hasOwn(REQUESTS, request.type) && request.type !== "machines") return;
  try {
    if (request.type === "machines") {
      const list = JSON.parse(callEngine(engine, "pachisim_machines", []));
      self.postMessage({ type: "result", id: request.id, answer: list });
      return;
    }
    const chosen = request.machineJson !== undefined
      ? callEngine(engine, "pachisim_machine_json", [request.machineJson])
      : callEngine(engine, "pachisim_machine", [request.machine ?? "miraxio"]);
    if (chosen) {
      self.postMessage({ type: "result", id: request.id, answer: JSON.parse(chosen) });
      return;
    }
    const [name, rest] = REQUESTS[request.type];
    const text = callEngine(engine, name, [...request.texts, ...rest(request)]);
    self.postMessage({ type: "result", id: request.id, answer: JSON.parse(text) });
  } catch (error) {
    engine = null;  // a module that trapped is not called again
    self.postMessage({ type: "failed", id: request.id, message: String(error) });
  }
}
