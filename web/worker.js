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
//               a request with texts may give `balls` (and `ballsB` for B's
//               texts): N balls for 100 yen in place of the exchange rate
//               {type: "machines", id}  (the built-in machines and their figures)
//               {type: "part", id, kind, part: k, parts: n, and kind's texts}
//                 (the runs of part k of n of a request of a kind in SPLITS)
//               {type: "merge", id, kind, buffers: [the n parts' bytes in
//                 order], and kind's texts}  (the answer of the whole request)
// Messages out: {type: "ready", level, loadMs, splits: the kinds in SPLITS}
//               {type: "progress", id, done, total, part (of a part)}
//               {type: "part", id, part: k, bytes (ArrayBuffer)}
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
  self.postMessage({ type: "progress", id: request.id, done, total, part: request.part });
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
      self.postMessage({ type: "ready", level, loadMs: performance.now() - started, splits: Object.keys(SPLITS) });
      while (waiting.length) answer(waiting.shift());
    },
    (error) => self.postMessage({ type: "failed", message: String(error) }),
  );
}

// Calls the module's export `name` with `texts` and returns its answer.
// Each text is copied into memory of its own (malloc), never onto the
// module's small stack, which a long text would overrun; the binding
// refuses a text longer than its limit with a message. Bytes (a
// Uint8Array) go as two arguments, where they are and how many.
function callEngine(module, name, texts) {
  const pointers = [];
  const args = [];
  try {
    for (const value of texts) {
      const bytes = value instanceof Uint8Array;
      const text = bytes ? null : String(value);
      const size = bytes ? Math.max(1, value.length) : module.lengthBytesUTF8(text) + 1;
      const pointer = module._malloc(size);
      if (!pointer) throw new Error("out of memory");
      pointers.push(pointer);
      if (bytes) {
        module.HEAPU8.set(value, pointer);
        args.push(pointer, value.length);
      } else {
        module.stringToUTF8(text, pointer, size);
        args.push(pointer);
      }
    }
    return module.UTF8ToString(module[`_${name}`](...args));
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

// The kinds whose runs the page splits over its workers: the export that
// plays one part and the one that merges the parts (in C++, by run index,
// so that any split gives the bytes of one worker's answer).
const SPLITS = {
  risk: ["pachisim_risk_part", "pachisim_risk_merge"],
};

// Part `request.part` of `request.parts` of a request: {bytes} (an
// ArrayBuffer), or {text}, the engine's answer, when it refuses the request.
function playPart(module, request) {
  const [, rest] = REQUESTS[request.kind];
  const text = callEngine(module, SPLITS[request.kind][0],
    [...request.texts, ...rest(request), request.part, request.parts]);
  if (text) return { text };
  const pointer = module._pachisim_part();
  return { bytes: module.HEAPU8.slice(pointer, pointer + module._pachisim_part_size()).buffer };
}

// The answer of the whole request from its parts' bytes, in part order.
function mergeParts(module, request, buffers) {
  const [, rest] = REQUESTS[request.kind];
  const all = new Uint8Array(buffers.reduce((sum, buffer) => sum + buffer.byteLength, 0));
  let at = 0;
  for (const buffer of buffers) {
    all.set(new Uint8Array(buffer), at);
    at += buffer.byteLength;
  }
  return callEngine(module, SPLITS[request.kind][1], [...request.texts, ...rest(request), all]);
}

function answer(next) {
  request = next;
  lastProgress = performance.now();
  const split = request.type === "part" || request.type === "merge";
  if (split ? !Object.hasOwn(SPLITS, request.kind) : !Object.hasOwn(REQUESTS, request.type) && request.type !== "machines") {
    return;
  }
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
    // N balls for 100 yen (`balls`, and `ballsB` for B) become the exchange
    // rate by the engine's rule, as the command line's --balls-per-100-yen.
    for (const [balls, texts] of [["balls", "texts"], ["ballsB", "textsB"]]) {
      if (!request[balls] || !Array.isArray(request[texts])) continue;
      const rate = JSON.parse(callEngine(engine, "pachisim_exchange_rate", [request[balls]]));
      if (rate.error) {
        self.postMessage({ type: "result", id: request.id, answer: rate });
        return;
      }
      request[texts] = [rate.exchangeRate, ...request[texts].slice(1)];
    }
    if (request.type === "part") {
      const played = playPart(engine, request);
      if (played.text) self.postMessage({ type: "result", id: request.id, answer: JSON.parse(played.text) });
      else self.postMessage({ type: "part", id: request.id, part: request.part, bytes: played.bytes }, [played.bytes]);
      return;
    }
    if (request.type === "merge") {
      const text = mergeParts(engine, request, request.buffers);
      self.postMessage({ type: "result", id: request.id, answer: JSON.parse(text) });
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
