// The page's worker: runs one engine module (SIMD128 or scalar, as the
// page chose and fetched) and answers requests one at a time, so that the
// page never waits on the engine. The page cancels a request by ending the
// worker. The site's worker file is the module's JavaScript followed by
// this file (see layout.mjs).
//
// The engine has one entry: a request (the registry's, {question, KEY: TEXT},
// see web/src/binding.hpp) in, its answer out. This worker passes the
// page's requests through as they are.
//
// Messages in:  {type: "load", wasm: the module's bytes (ArrayBuffer)}
//               {type: "answer", id, request}
//               {type: "merge", id, request, buffers: [the parts' bytes in
//                 part order]}  (the answer of a request split into parts)
// Messages out: {type: "ready", level, loadMs, splits: the questions whose
//                 runs the engine plays in parts (the request's "part" of "parts")}
//               {type: "progress", id, done, total, part (of a part)}
//               {type: "part", id, part, bytes (ArrayBuffer)}
//               {type: "result", id, answer}   (the engine's JSON, parsed)
//               {type: "failed", id, message}  (id: the request that broke
//               the engine, absent when the module did not load; the page
//               then starts a fresh worker, since a module that trapped
//               stays broken)
"use strict";

let engine = null;
const waiting = [];
let message = null;  // the message under way
let lastProgress = 0;

// The questions whose runs the page may split over its workers.
const SPLITS = ["risk"];

// The engine reports after every day; the page hears of it every 50 ms.
function progress(done, total) {
  const now = performance.now();
  if (done < total && now - lastProgress < 50) return;
  lastProgress = now;
  self.postMessage({ type: "progress", id: message.id, done, total, part: message.request.part });
}

// Messages that arrive while the module loads wait for it.
self.onmessage = (event) => {
  const next = event.data;
  if (next.type === "load") {
    load(next.wasm);
  } else if (engine) {
    answer(next);
  } else {
    waiting.push(next);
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
      const level = module.UTF8ToString(module._pachisim_level());
      self.postMessage({ type: "ready", level, loadMs: performance.now() - started, splits: SPLITS });
      while (waiting.length) answer(waiting.shift());
    },
    (error) => self.postMessage({ type: "failed", message: String(error) }),
  );
}

// Calls the module's export `name` with `values` and returns its answer.
// Each value (a text, or bytes in a Uint8Array) is copied into memory of its
// own (malloc), never onto the module's small stack, which a long text would
// overrun, and goes as two arguments: where it is and how many bytes.
function callEngine(module, name, values) {
  const pointers = [];
  const args = [];
  try {
    for (const value of values) {
      const bytes = value instanceof Uint8Array ? value : null;
      const text = bytes ? null : String(value);
      const size = bytes ? bytes.length : module.lengthBytesUTF8(text);
      const pointer = module._malloc(size + 1);
      if (!pointer) throw new Error("out of memory");
      pointers.push(pointer);
      if (bytes) module.HEAPU8.set(bytes, pointer);
      else module.stringToUTF8(text, pointer, size + 1);
      args.push(pointer, size);
    }
    return module.UTF8ToString(module[`_${name}`](...args));
  } finally {
    for (const pointer of pointers) module._free(pointer);
  }
}

// The engine's answer to `request`, as text; a part of a split request
// gives {bytes} (an ArrayBuffer) instead, unless the engine refuses it.
function ask(module, request) {
  const text = callEngine(module, "pachisim_answer", [JSON.stringify(request)]);
  if (text !== "" || request.part === undefined) return text;
  const pointer = module._pachisim_part();
  return { bytes: module.HEAPU8.slice(pointer, pointer + module._pachisim_part_size()).buffer };
}

// The answer of a split request from its parts' bytes, in part order.
function merge(module, request, buffers) {
  const all = new Uint8Array(buffers.reduce((sum, buffer) => sum + buffer.byteLength, 0));
  let at = 0;
  for (const buffer of buffers) {
    all.set(new Uint8Array(buffer), at);
    at += buffer.byteLength;
  }
  return callEngine(module, "pachisim_merge", [JSON.stringify(request), all]);
}

function answer(next) {
  message = next;
  lastProgress = performance.now();
  if ((message.type !== "answer" && message.type !== "merge") || typeof message.request !== "object") return;
  try {
    const answered = message.type === "merge"
      ? merge(engine, message.request, message.buffers) : ask(engine, message.request);
    if (typeof answered === "string") {
      self.postMessage({ type: "result", id: message.id, answer: JSON.parse(answered) });
    } else {
      self.postMessage({ type: "part", id: message.id, part: message.request.part, bytes: answered.bytes },
        [answered.bytes]);
    }
  } catch (error) {
    engine = null;  // a module that trapped is not called again
    self.postMessage({ type: "failed", id: message.id, message: String(error) });
  }
}
