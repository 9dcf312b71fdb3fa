// The page: the form, the language switch, the settings in the address, and
// the worker that runs the engine. The page's own texts are the "page.*"
// messages of the catalogues (i18n.js); what the engine says (figures, rule
// messages) is shown exactly as it says it.
"use strict";

(() => {
  // The form is made at build time from the registry of questions and the
  // catalogue: the conditions are its inputs with a command-line option
  // name (data-option), in field order; the figures its data-figure slots.
  const CONDITION_INPUTS = [...document.querySelectorAll("#conditions input[data-option]")];
  const FIELD_KEYS = CONDITION_INPUTS.map((field) => field.name);
  const FIGURE_KEYS = [...document.querySelectorAll("[data-figure]")].map((slot) => slot.dataset.figure);
  // The smallest module with a SIMD128 instruction (i32x4.splat): a browser
  // that validates it can run the SIMD build of the engine.
  const SIMD_PROBE = new Uint8Array([
    0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 8, 1, 6, 0, 65, 0, 253, 17, 11,
  ]);

  const root = document.documentElement;
  const form = document.getElementById("conditions");
  const input = (name) => form.elements.namedItem(name);
  const alertBox = document.getElementById("alert");
  const startButton = document.getElementById("start");
  const cancelButton = document.getElementById("cancel");
  const progressBar = document.getElementById("progress");
  const statusLine = document.getElementById("status");
  const seedUsed = document.getElementById("seed-used");
  const shareLink = document.getElementById("share");
  const engineLine = document.getElementById("engine");
  const runSummary = document.getElementById("run-summary");
  const borderForm = document.getElementById("border");
  const borderResult = document.getElementById("border-result");
  const offlineLine = document.getElementById("offline");
  const machineSelect = document.getElementById("f-machine");
  const machineFigures = document.getElementById("machine-figures");
  const heading = document.getElementById("heading");
  const sheetBox = document.getElementById("sheet");
  const sheetCopy = document.getElementById("sheet-copy");

  let language = "ja";
  let worker = null;
  let workerLevel = null;
  let workerBroken = false;  // its module did not load
  // More workers for a request whose runs are split (the engine's "splits"):
  // its parts are played side by side, one a worker, and merged in C++ by
  // run index into the bytes of one worker's answer. A phone has 4 to 8
  // cores; more workers than that only cost memory.
  const MAX_WORKERS = 8;
  let helpers = [];
  let splits = [];  // the kinds of request the engine splits
  let moduleBytes = null;  // the engine module's bytes, for the helpers
  // The longest text an input takes (its maxlength), as the registry's limit allows.
  const MAX_TEXT = CONDITION_INPUTS[0].maxLength;
  let nextId = 1;
  let current = null;  // the request under way: {id, kind}
  let pane = "run";
  // What the page shows that depends on the language, kept to redraw it.
  let shown = {
    alert: null, seed: null, status: null, engineLevel: null, offline: false, run: null, border: null,
    risk: null, compare: null, measured: null, verdict: null,
    machineOf: {},  // the name of the machine each kind of answer shown was played on
  };
  // The engine's built-in machines (its "machines" answer), once it has said them.
  let machines = null;
  // The panes of the player's analyses: the kind of request each sends, its form and its start button.
  const ANALYSES = { bankroll: "risk", ab: "compare", measured: "measured", table: "table" };
  // A question the page has no pane of its own for has a plain one (made
  // with the form): its inputs by their request keys, its answer's JSON.
  for (const pane of document.querySelectorAll("[data-question]")) ANALYSES[pane.dataset.pane] = pane.dataset.pane;
  // The inputs of each pane, kept in the address with its results: those
  // the form was made with, and B's side of A/B (made below), first.
  const B_FIELDS = FIELD_KEYS.filter((key) => key !== "dayCount");  // B plays A's days
  const PANE_INPUTS = Object.fromEntries([...document.querySelectorAll(".pane")].map((pane) => [pane.dataset.pane,
    [...pane.querySelectorAll("input[name]")].map((field) => field.name)]));
  PANE_INPUTS.ab.unshift(...B_FIELDS.map((key) => `compareB.${key}`));
  const paneInput = (name) => document.getElementsByName(name)[0];

  // The page's text `key` in the page's language, with its arguments.
  function text(key, ...args) {
    return PACHISIM_PAGE.text(language, key, ...args);
  }

  function simdSupported() {
    try {
      return typeof WebAssembly === "object" && WebAssembly.validate(SIMD_PROBE);
    } catch {
      return false;
    }
  }

  // ---- language

  function applyLanguage(lang) {
    language = PACHISIM_PAGE.languages.includes(lang) ? lang : "ja";
    root.lang = language;
    for (const element of document.querySelectorAll("[data-text]")) {
      element.textContent = text(element.dataset.text);
    }
    for (const element of document.querySelectorAll("[data-placeholder]")) {
      element.placeholder = text(element.dataset.placeholder);
    }
    for (const element of document.querySelectorAll("[data-label]")) {
      element.setAttribute("aria-label", text(element.dataset.label));
    }
    drawAlert();
    drawSeed();
    drawStatus();
    drawFooter();
    drawCarryOver();
    drawMachines();
    drawHeading();
    if (sheet) sheet.drawSheetLabels();
    drawAnswerMachines();
    drawRunSummary();
    drawVerdict();
    drawBorder();
    for (const kind of Object.values(ANALYSES)) drawAnalysis(kind);
    if (document.querySelector("#ab-fields tbody tr")) markSideB();
  }

  function storedLanguage() {
    try {
      return localStorage.getItem("pachisim.language") || "ja";
    } catch {
      return "ja";
    }
  }

  function storeLanguage(lang) {
    try {
      localStorage.setItem("pachisim.language", lang);
    } catch {
      // Private modes may refuse storage; the switch still works for this visit.
    }
  }

  // ---- what is shown

  // `alert`: {message, rule} from the engine, or {seed: true}.
  function showAlert(alert) {
    shown.alert = alert;
    drawAlert();
  }

  function drawAlert() {
    const alert = shown.alert;
    const worded = alert && alert.worded ? alert.worded[language] : null;  // a usage error in either language
    // A broken rule of a field and a bad seed are said in the page's own
    // words (its labels), in its language; the engine read the text.
    const rule = alert && Number.isInteger(alert.rule) && alert.rule >= 0 ? `ruleMessage.${alert.rule}` : null;
    // A usage error the page words itself (without the command line's option names).
    const own = alert && alert.key && text(`usage.${alert.key}`) !== `usage.${alert.key}`
      ? text(`usage.${alert.key}`, ...(alert.arguments || [])) : null;
    alertBox.textContent = !alert ? "" : alert.page ? text(...alert.page)
      : alert.seed ? text("seedMessage") : rule ? text(rule) : own || worded || alert.message;
  }

  function drawSeed() {
    seedUsed.textContent = shown.seed === null ? "" : text("seedUsed", shown.seed);
  }

  // `status`: null, or [key, ...arguments] of one of the page's texts.
  function showStatus(status) {
    shown.status = status;
    drawStatus();
  }

  function drawStatus() {
    const status = shown.status;
    if (!status) {
      statusLine.textContent = "";
      return;
    }
    statusLine.textContent = text(...status);
  }

  function drawFooter() {
    // Which module runs is for the tests (data-level), not a player's words.
    engineLine.dataset.level = shown.engineLevel || "";
    offlineLine.textContent = shown.offline ? text("offlineReady") : "";
  }

  // While a job runs the focus is on its cancel button (the start buttons
  // are disabled), and comes back to where it was when the job ends.
  let focusBeforeJob = null;

  function setBusy(busy) {
    // For the tests and styles; aria-busy belongs on a region, not on the document.
    root.dataset.busy = busy ? "true" : "false";
    if (busy) focusBeforeJob = document.activeElement;
    startButton.disabled = busy;
    document.getElementById("border-start").disabled = busy;
    for (const kind of Object.values(ANALYSES)) document.getElementById(`${kind}-start`).disabled = busy;
    cancelButton.hidden = !busy;
    progressBar.hidden = !busy;
    if (busy) {
      progressBar.removeAttribute("value");
      cancelButton.focus();
    } else if (document.activeElement === cancelButton || document.activeElement === document.body) {
      if (focusBeforeJob && focusBeforeJob.isConnected) focusBeforeJob.focus();
      focusBeforeJob = null;
    }
  }

  // ---- what a phone's keyboard types

  // Full-width digits, point, minus and plus (a Japanese keyboard's) become
  // ASCII as they are typed, and a grouped amount such as 2,500 loses its
  // commas; a list such as 50000,100000 keeps them. The text shown is the
  // text read, by the same rules as the command line's.
  function tidied(text) {
    const ascii = text.replace(/[\uff10-\uff19]/g, (c) => String.fromCharCode(c.charCodeAt(0) - 0xfee0))
      .replace(/\uff0e/g, ".").replace(/[\uff0d\u2212]/g, "-").replace(/\uff0b/g, "+");
    return /^[0-9]{1,3}(,[0-9]{3})+$/.test(ascii) ? ascii.replace(/,/g, "") : ascii;
  }

  document.addEventListener("input", (event) => {
    const field = event.target;
    if (!(field instanceof HTMLInputElement) || field.type !== "text") return;
    const tidy = tidied(field.value);
    if (tidy !== field.value) field.value = tidy;
    if (field.name === "carryOver") drawCarryOver();
  }, true);

  // 持ち越し as a switch over its text: "1" plays a running chain out at
  // closing, "0" stops it; another text (from an address) shows as neither.
  const carrySwitch = document.getElementById("carry-switch");
  function drawCarryOver() {
    const value = input("carryOver").value;
    carrySwitch.setAttribute("aria-checked", value === "1" ? "true" : value === "0" ? "false" : "mixed");
    carrySwitch.textContent = text(value === "0" ? "carryOff" : "carryOn");
  }
  carrySwitch.addEventListener("click", () => {
    input("carryOver").value = carrySwitch.getAttribute("aria-checked") === "true" ? "0" : "1";
    input("carryOver").dispatchEvent(new Event("input", { bubbles: true }));
  });

  // The exchange rate as yen a ball, or as N balls for 100 yen (a preset
  // or typed): the engine reads N by the command line's rule. The one typed
  // last counts; the other is emptied.
  function chooseBalls(balls) {
    input("ballsPer100Yen").value = balls;
    input("exchangeRate").value = "";
    input("exchangeRate").dispatchEvent(new Event("input", { bubbles: true }));
  }
  for (const preset of document.querySelectorAll("[data-balls]")) {
    preset.addEventListener("click", () => chooseBalls(preset.dataset.balls));
  }
  input("ballsPer100Yen").addEventListener("input", () => {
    if (input("ballsPer100Yen").value !== "") input("exchangeRate").value = "";
    markSideB();
  });
  input("exchangeRate").addEventListener("input", () => {
    if (input("exchangeRate").value !== "") input("ballsPer100Yen").value = "";
  });

  // ---- settings in the address

  // The conditions, the seed and, for a pane other than the run's, the
  // pane and its inputs; `run`: start it when the address is opened.
  function settingsQuery(seed, run, paneName = "run") {
    const query = new URLSearchParams();
    query.set("machine", machineSelect.value);
    if (sheetChosen() && sheet) for (const name of sheet.sheetInputNames()) query.set(name, paneInput(name).value);
    for (const key of FIELD_KEYS) query.set(key, input(key).value);
    if (input("ballsPer100Yen").value !== "") query.set("ballsPer100Yen", input("ballsPer100Yen").value);
    if (seed !== undefined) query.set("seed", String(seed));
    if (PANE_INPUTS[paneName]) {
      if (paneName !== "run") query.set("pane", paneName);
      for (const name of PANE_INPUTS[paneName]) query.set(name, paneInput(name).value);
    }
    if (run) query.set("run", "1");
    return query;
  }

  // After a pane's result: the address repeats it, and so does its link,
  // with a button that shares it.
  function keepInAddress(seed, paneName) {
    history.replaceState(null, "", `?${settingsQuery(seed, false, paneName)}`);
    const link = paneName === "run" ? shareLink : document.getElementById(`${paneName}-share`);
    link.href = `?${settingsQuery(seed, true, paneName)}`;
    link.hidden = false;
    link.nextElementSibling.hidden = false;
  }

  // Shares a result's link (the Web Share API), or copies it where the
  // browser cannot share.
  async function shareResult(link) {
    const url = link.href;
    try {
      if (navigator.share) {
        await navigator.share({ title: document.title, url });
        return;
      }
      await navigator.clipboard.writeText(url);
      showStatus(["linkCopied"]);
    } catch (error) {
      if (error && error.name === "AbortError") return;  // the player closed the share sheet
      showStatus(["linkNotShared"]);
    }
  }

  for (const link of document.querySelectorAll("a[id$='share']")) {
    const button = document.createElement("button");
    button.type = "button";
    button.className = "share-button";
    button.dataset.text = "shareButton";
    button.hidden = true;
    button.addEventListener("click", () => shareResult(link));
    link.after(button);
  }

  // The command line's names of the conditions, in field order, as the
  // page's A/B changes once named them.
  const OPTION_NAMES = CONDITION_INPUTS.map((field) => field.dataset.option);

  // An address of the page before B had fields of its own: its
  // compareChanges, NAME=VALUE changes one a line or separated by commas,
  // become B's fields (every other B field blank: the same as A), so that
  // the old link opens the same comparison. A name that is no condition, a
  // change of the days (B plays A's days) and a part without "=" are passed
  // over; fields named in the address itself come after and win.
  function oldCompareChanges(changes) {
    const values = new Map();
    for (const part of changes.split(/\r?\n|,(?=\s*[a-z-]+\s*=)/)) {
      const equals = part.indexOf("=");
      if (equals < 0) continue;
      const index = OPTION_NAMES.indexOf(part.slice(0, equals).trim());
      if (index < 0 || !B_FIELDS.includes(FIELD_KEYS[index])) continue;
      values.set(FIELD_KEYS[index], part.slice(equals + 1).trim());
    }
    if (values.size === 0) return;
    for (const key of B_FIELDS) sideB(key).value = values.has(key) ? values.get(key) : "";
    markSideB();
  }

  // Fills the form and the panes' inputs from the address and shows the
  // pane it names; the pane to start when it asks for a run, else null.
  function readAddress() {
    const query = new URLSearchParams(location.search);
    if (query.has("machine")) chooseMachine(query.get("machine"));
    // The form's rows come with its code; a run the address asks for waits for them.
    if (sheetChosen()) {
      ensureSheet().then((form) => {
        form.readSheet(query);
        drawHeading();
      }, () => showStatus(["loadFailed"]));
    }
    for (const key of [...FIELD_KEYS, "ballsPer100Yen", "seed"]) {
      if (query.has(key)) input(key).value = query.get(key);
    }
    if (query.has("compareChanges")) oldCompareChanges(query.get("compareChanges"));
    for (const name of Object.values(PANE_INPUTS).flat()) {
      if (query.has(name)) paneInput(name).value = query.get(name);
    }
    // Only the panes' own names: a name such as "constructor" or "__proto__"
    // is not a pane, whatever the objects inherit.
    const named = query.get("pane");
    const paneName = named !== null && Object.hasOwn(PANE_INPUTS, named) ? named : "run";
    if (paneName !== "run") showPane(paneName);
    return query.get("run") === "1" ? paneName : null;
  }

  // ---- the machine

  // The option of the built-in machine `value` names (its id or its
  // Japanese name), or null. Only the list's own entries: no name such as
  // "constructor" finds anything inherited.
  function machineOption(value) {
    for (const option of machineSelect.options) {
      if (option.dataset.known !== "false" && (option.value === value || option.dataset.name === value)) return option;
    }
    return null;
  }

  // Chooses the machine `value` names. A name the engine may not know (from
  // an address, before or after its list came) stays chosen as it is: the
  // engine refuses it with a message on the picker, and nothing runs.
  function chooseMachine(value) {
    for (const stale of machineSelect.querySelectorAll('option[data-known="false"]')) stale.remove();
    const found = machineOption(value);
    if (found) {
      machineSelect.value = found.value;
      return;
    }
    const unknown = document.createElement("option");
    unknown.value = value;
    unknown.textContent = value;
    unknown.dataset.known = "false";
    machineSelect.append(unknown);
    machineSelect.value = value;
  }

  // The picker's options from the engine's list, in the page's language:
  // the Japanese name first, and in English the id beside it; the chosen
  // machine's exact figures below.
  function drawMachines() {
    if (!machines) return;
    const chosen = machineSelect.value;
    const unknown = machineSelect.querySelector('option[data-known="false"]');
    machineSelect.replaceChildren(...machines.map((m) => {
      const option = document.createElement("option");
      option.value = m.id;
      option.dataset.name = m.name;
      option.lang = "ja";
      option.textContent = language === "ja" ? m.name : `${m.name} (${m.id})`;
      return option;
    }));
    machineSelect.append(sheetOption());
    if (unknown && !machineOption(unknown.value)) machineSelect.append(unknown);
    const found = machineOption(chosen);
    machineSelect.value = found ? found.value : chosen;
    const m = machines.find((entry) => entry.id === machineSelect.value);
    machineFigures.textContent = m && m.ballsPerFirstHit !== undefined
      ? text("machine.figures", `1/${m.normalOdds}`, m.ballsPerRound, m.ballsPerFirstHit.toFixed(2),
        (100 * m.continuation).toFixed(2), m.borderOwnBalls.toFixed(2))
      : "";
    drawHeading();
  }
  machineSelect.addEventListener("change", () => {
    for (const stale of machineSelect.querySelectorAll('option[data-known="false"]')) {
      if (stale.value !== machineSelect.value) stale.remove();
    }
    drawMachines();
    if (sheetChosen()) ensureSheet().catch(() => showStatus(["loadFailed"]));
    else followMachineBalls();
  });

  // The machine's name for the page's heading and its answers': the
  // picker's machine, or the machine-sheet form's.
  function machineName() {
    if (sheetChosen()) return sheetName();
    const m = machines && machines.find((entry) => entry.id === machineSelect.value);
    if (m) return m.name;
    const option = machineSelect.selectedOptions[0];
    return option ? option.dataset.name || option.value : "";
  }

  function drawHeading() {
    const name = machineName();
    heading.textContent = text("heading", name);
    document.title = text("title", name);
    sheetBox.hidden = !sheetChosen();
    sheetCopy.hidden = sheetChosen() || !machines;
  }

  // Each answer shown names the machine it was played on.
  function drawAnswerMachines() {
    for (const element of document.querySelectorAll("[data-answer-machine]")) {
      const name = shown.machineOf[element.dataset.answerMachine];
      element.hidden = name === undefined;
      element.textContent = name === undefined ? "" : text("answerMachine", name);
    }
  }

  // Picking a built-in machine sets 1R出玉 to the machine's balls per round
  // (its default of that condition), as the command line plays a machine
  // without --balls-per-round; a value typed afterwards overrides it. The
  // machine-sheet form's machine takes its balls per round from the field. The
  // address keeps the field's text, so a link replays the same result.
  function followMachineBalls(description) {
    const m = machines && machines.find((entry) => entry.id === machineSelect.value);
    const balls = description ? String(description["balls-per-round"]) : m ? String(m.ballsPerRound) : undefined;
    if (balls === undefined) return;
    input("ballsPerRound").value = balls;
    input("ballsPerRound").dispatchEvent(new Event("input", { bubbles: true }));
  }

  // ---- the machine-sheet form (スペック表): its code is sheet.js, loaded the
  // first time the form is chosen, so that a first visit does not fetch it.

  const SHEET_NAME = "入力スペック";  // the name of a machine whose name field is blank
  const sheetChosen = () => machineSelect.value === "sheet";
  const sheetName = () => (sheet ? paneInput("sheet.name").value.trim() : "") || SHEET_NAME;
  let sheet = null;  // the form's code, once loaded
  let sheetLoading = null;

  // The form's code, loaded once (a failed load is tried again next time).
  function ensureSheet() {
    if (!sheetLoading) {
      sheetLoading = new Promise((resolve, reject) => {
        const script = document.createElement("script");
        script.src = "sheet.js";
        script.onload = () => {
          sheet = self.PACHISIM_SHEET({ text, input, paneInput, MAX_TEXT, sheetBox, sheetName, drawHeading });
          sheet.drawSheetLabels();
          resolve(sheet);
        };
        script.onerror = () => {
          sheetLoading = null;
          script.remove();
          reject(new Error("sheet.js"));
        };
        document.head.append(script);
      });
    }
    return sheetLoading;
  }

  function sheetOption() {
    const option = document.createElement("option");
    option.value = "sheet";
    option.dataset.text = "sheet.option";
    option.textContent = text("sheet.option");
    return option;
  }

  sheetCopy.addEventListener("click", () => {
    const m = machines && machines.find((entry) => entry.id === machineSelect.value);
    if (!m) return;
    ensureSheet().then((form) => {
      form.fillSheet(m.machine);
      machineSelect.value = "sheet";
      drawMachines();
      followMachineBalls(m.machine);
    }, () => showStatus(["loadFailed"]));
  });


  // ---- the worker

  // The engine module this browser runs.
  const moduleName = () => (simdSupported() ? "simd" : "scalar");

  // The engine's bytes for this browser, fetched while the worker's script
  // loads (so neither waits for the other); null when the fetch fails.
  function fetchModule() {
    const url = moduleName() === "simd" ? "pachisim-simd.wasm" : "pachisim-scalar.wasm";
    return fetch(url).then((response) => (response.ok ? response.arrayBuffer() : null), () => null);
  }

  function startWorker() {
    workerLevel = null;
    workerBroken = false;
    const started = new Worker("worker.js");
    worker = started;
    worker.onmessage = (event) => receive(event.data);
    worker.onerror = (event) => {
      event.preventDefault();
      failed(current ? current.id : undefined);
    };
    fetchModule().then((wasm) => {
      if (worker !== started) return;  // replaced meanwhile
      moduleBytes = wasm;
      if (wasm) worker.postMessage({ type: "load", wasm: wasm.slice(0) });
      else failed();
    });
  }

  // How many workers share a split request: the cores, at most MAX_WORKERS.
  const workerCount = () => Math.max(1, Math.min(MAX_WORKERS, Math.floor(navigator.hardwareConcurrency) || 1));

  // Starts helpers until `count` workers in all can take a part.
  function startHelpers(count) {
    while (helpers.length < count - 1) {
      const helper = new Worker("worker.js");
      helper.onmessage = (event) => {
        if (event.data.type === "failed") failed(current ? current.id : undefined);
        else if (event.data.type !== "ready") receive(event.data);
      };
      helper.onerror = (event) => {
        event.preventDefault();
        failed(current ? current.id : undefined);
      };
      helper.postMessage({ type: "load", wasm: moduleBytes.slice(0) });
      helpers.push(helper);
    }
  }

  function stopHelpers() {
    for (const helper of helpers) helper.terminate();
    helpers = [];
  }

  // A worker whose engine failed is never asked again: a module that trapped
  // stays broken, so the next request gets a fresh one.
  function replaceWorker() {
    worker.terminate();
    stopHelpers();
    startWorker();
  }

  function receive(message) {
    if (message.type === "ready") {
      workerLevel = message.level;
      splits = message.splits || [];
      shown.engineLevel = message.level;
      performance.mark("pachisim-ready");
      drawFooter();
      worker.postMessage({ type: "answer", id: "machines", request: { about: "machines" } });
      if (shown.status && shown.status[0] === "loading") showStatus(current ? ["running"] : null);
    } else if (message.type === "result" && message.id === "machines") {
      if (!Array.isArray(message.answer)) return;
      machines = message.answer;
      drawMachines();
    } else if (message.type === "failed") {
      failed(message.id);
    } else if (current && message.id === current.id) {
      const split = current.split;
      if (message.type === "progress" && split) {
        split.done[message.part] = message.done;
        split.total[message.part] = message.total;
        const [done, total] = [split.done, split.total].map((counts) => counts.reduce((a, b) => a + b, 0));
        progressBar.max = total;
        progressBar.value = done;
        showStatus(["progressRuns", done, total]);
      } else if (message.type === "progress") {
        progressBar.max = message.total;
        progressBar.value = message.done;
        showStatus(["progressRuns", message.done, message.total]);
      } else if (message.type === "part" && split) {
        // Every part played: the page's worker merges them, in part order.
        split.buffers[message.part] = message.bytes;
        if (split.buffers.every(Boolean)) {
          worker.postMessage({ type: "merge", id: current.id, request: split.request, buffers: split.buffers },
            split.buffers);
        }
      } else if (message.type === "result") {
        performance.mark("pachisim-answer");
        const request = current;
        current = null;
        const step = request.step;
        const answer = message.answer;
        const next = step && step.next && !answer.error ? step.next(answer) : null;
        if (step && step.role !== "run") {
          // A part of the first screen's answer: an error ends the chain on
          // the run pane (its field marked), else the next part is asked.
          if (answer.error) {
            setBusy(false);
            showVerdictError(step.role, answer);
            return;
          }
          showVerdictStep(step.role, answer);
          if (next) {
            sendStep(next, {}, true);
            return;
          }
          setBusy(false);
          showStatus(["resultReady"]);
          return;
        }
        if (next) {
          shown.machineOf.run = request.machineName;
          drawAnswerMachines();
          if (request.kind === "run") showRun(answer);
          document.getElementById("conditions-box").open = false;
          registerServiceWorker();
          sendStep(next, {}, true);
          return;
        }
        setBusy(false);
        // After a result the conditions fold, so that the answer and the
        // questions share the first screen.
        if (!message.answer.error) document.getElementById("conditions-box").open = false;
        // The one polite live region says that the result is there.
        showStatus(message.answer.error ? null : ["resultReady"]);
        registerServiceWorker();
        if (!message.answer.error) {
          shown.machineOf[request.kind] = request.machineName;
          drawAnswerMachines();
        }
        if (request.kind === "run") showRun(message.answer);
        // A rate counted that breaks the spin rate's rule is the count's error.
        const error = message.answer.error;
        if (request.step && request.step.fromCount && error && error.kind === "rule" && error.field === "spinRate") {
          markField(input("quickSpins"));
        }
        if (request.kind === "sweep") showBorder(message.answer);
        if (Object.values(ANALYSES).includes(request.kind)) showAnalysis(request.kind, message.answer);
      }
    }
  }

  // The engine failed: during the request `id` (the worker is replaced at
  // once), or while loading (a fresh worker is tried with the next request).
  function failed(id) {
    const during = id !== undefined;
    if (during) replaceWorker();
    else workerBroken = true;
    current = null;
    setBusy(false);
    showStatus([during ? "engineFailed" : "loadFailed"]);
  }

  // ---- Run

  function freshSeed() {
    // Like the Windows program's counter: the milliseconds, 32 bits of them.
    return String(Date.now() % 4294967296);
  }

  // The conditions' texts by their keys, as a request holds them.
  function fieldTexts() {
    return Object.fromEntries(FIELD_KEYS.map((key) => [key, input(key).value]));
  }

  // The conditions but the spin rate: what a sweep of the spin rate and the
  // measured spin rate find, never given.
  const withoutRate = ({ spinRate, ...texts }) => texts;

  function seedText() {
    return input("seed").value.trim() === "" ? freshSeed() : input("seed").value;
  }

  // The first of `texts` ({name: text}) longer than an input takes, shown as
  // an error on its input; true then. An address can hold longer texts than
  // an input lets a player type.
  function refusedAsTooLong(texts) {
    for (const [name, value] of Object.entries(texts)) {
      if (String(value).length <= MAX_TEXT) continue;
      const field = document.getElementsByName(name)[0];
      const label = field && field.labels && field.labels[0] ? field.labels[0].textContent : name;
      showAlert({ page: ["tooLong", label, MAX_TEXT] });
      markField(field || null);
      return true;
    }
    return false;
  }

  // The question of the registry that each kind of request asks: the run
  // pane's is the days of one run; the others are named as their questions.
  const QUESTIONS = { run: "days" };

  // Sends `request` (the inputs of a question of this kind by their keys in
  // the registry, as the command line's options give them; see the engine's
  // binding.hpp) to the worker as the one job under way; `inputs` are its
  // texts by input name.
  // `step`: the part of the first screen's answer this request is (its
  // `role`, and `next`, the request that follows a good answer), if any.
  function send(kind, request, inputs, step = null) {
    if (current) return;
    // The machine-sheet form's machine needs the form's code.
    if (sheetChosen() && !sheet) {
      ensureSheet().then(() => send(kind, request, inputs, step), () => showStatus(["loadFailed"]));
      return;
    }
    if (!step || !step.following) {
      if (refusedAsTooLong(inputs)) return;
      showAlert(null);
      markField(null);
      setBusy(true);
    }
    if (workerBroken) replaceWorker();
    current = { id: nextId++, kind, step, machineName: machineName() };
    showStatus(workerLevel ? ["running"] : ["loading"]);
    const machine = sheetChosen() ? { machineJson: sheet.sheetMachine().json } : { machine: machineSelect.value };
    // Balls per 100 yen, when given, are the exchange rate (its field is not read).
    const balls = input("ballsPer100Yen").value;
    const { exchangeRate, ...others } = request;
    const conditions = balls === "" ? request : { ...others, ballsPer100Yen: balls };
    const message = {
      type: "answer", id: current.id,
      request: { question: QUESTIONS[kind] || kind, ...machine, ...conditions, chartWidth: String(chartWidth()) },
    };
    performance.mark("pachisim-request");
    const parts = splits.includes(kind) && moduleBytes ? workerCount() : 1;
    if (parts === 1) {
      worker.postMessage(message);
      return;
    }
    // Part k of the parts goes to the k-th worker; each says how far it is.
    startHelpers(parts);
    current.split = {
      request: message.request, buffers: Array(parts).fill(null), done: Array(parts).fill(0),
      total: Array(parts).fill(0),
    };
    [worker, ...helpers.slice(0, parts - 1)].forEach((w, part) => w.postMessage({
      ...message, request: { ...message.request, part: String(part), parts: String(parts) },
    }));
  }

  // The width the charts are drawn for: the shown pane's, inside their border.
  const chartWidth = () => document.querySelector(".pane:not([hidden])").clientWidth - 2;

  // The conditions' texts and the seed's, by input name.
  const conditionInputs = () => Object.fromEntries([
    ...[...FIELD_KEYS, "ballsPer100Yen", "seed"].map((key) => [key, input(key).value]),
    ...(sheetChosen() && sheet ? sheet.sheetInputNames().map((name) => [name, paneInput(name).value]) : []),
  ]);

  // ---- The first screen: この台、打つ？

  // The questions behind the first screen's answer, each the engine's own
  // request: the day's expected result and the hourly one (the run), the
  // cash for one day at 95 % and 99 % (risk over one day: 1000 runs of a day
  // cost as much as one run of 1000 days, and give the 99 % figure its
  // 299 runs and more), and the border with its interval (measured, from
  // the spins and yen counted, which also gives the chance that the true
  // rate beats the border; without a count, the border pane's sweep).
  const VERDICT_RISK = { runs: "1000", bankroll: "100000" };
  const VERDICT_SWEEP = { vary: "spin-rate=16:24:1", runs: "10" };
  const VERDICT_MEASURED_RUNS = "10";

  function start() {
    const seed = seedText();
    const texts = fieldTexts();
    const inputs = { ...conditionInputs(), quickSpins: input("quickSpins").value, quickYen: input("quickYen").value };
    const counted = inputs.quickSpins.trim() !== "" || inputs.quickYen.trim() !== "";
    shown.verdict = { counted, measured: null, border: null, risk: null };
    // Played at the spin rate given, or at the one counted.
    const played = (rateText) => ({ ...texts, ...(rateText === null ? {} : { spinRate: rateText }) });
    const oneDay = (rateText) => ({ ...played(rateText), dayCount: "1" });
    const run = (rateText) => ({
      kind: "run", request: { ...played(rateText), seed }, fromCount: rateText !== null,
      next: () => ({
        kind: "risk", role: "verdictRisk", request: { ...oneDay(rateText), ...VERDICT_RISK, seed },
        next: counted ? null : () => ({
          kind: "sweep", role: "verdictBorder", request: { ...withoutRate(texts), ...VERDICT_SWEEP, seed }, next: null,
        }),
      }),
    });
    // The rate counted goes to the run as the engine wrote it (the shortest
    // text of the same number), never worked out here.
    const first = !counted ? run(null) : {
      kind: "measured", role: "verdictMeasured",
      request: { ...withoutRate(texts), spins: inputs.quickSpins, yen: inputs.quickYen, runs: VERDICT_MEASURED_RUNS, seed },
      next: (answer) => run(String(answer.report.spinRate.measured)),
    };
    clearVerdict();
    sendStep(first, inputs, false);
  }

  function sendStep(step, inputs, following) {
    send(step.kind, step.request, inputs, { role: step.role || step.kind, next: step.next, following, fromCount: step.fromCount });
  }

  function clearVerdict() {
    drawVerdict();
  }

  // The first screen's answer from the answers so far; a part still to come
  // says so.
  function drawVerdict() {
    const v = shown.verdict;
    const box = document.getElementById("verdict");
    box.hidden = !v || !(v.measured || shown.run);
    if (box.hidden) return;
    const pending = text(v.cancelled ? "cancelled" : "running");
    const m = v.measured ? v.measured.texts : null;
    const risk = v.risk ? v.risk.report : null;
    const rateGiven = risk ? v.risk.texts.spinRate : input("spinRate").value;
    setText("verdict-rate", m ? text("verdict.rateMeasured", m.measured, m.low95, m.high95)
      : text("verdict.rateGiven", rateGiven));
    let border = pending;
    if (m) {
      border = m.breakEven === null ? text("measuredNoBorder") : m.breakEvenLow !== null
        ? text("borderValue", m.breakEven, m.breakEvenLow, m.breakEvenHigh)
        : text("verdict.borderGiven", m.breakEven);
    } else if (v.border) {
      border = borderHeadline(v.border);
    }
    setText("verdict-border", border);
    setText("verdict-chance", m ? (m.breakEven === null ? text("measuredNoBorder") : text("verdict.chance", v.measured.shares[language].aboveBreakEven))
      : v.counted ? pending : text("verdict.chanceNeedsCount"));
    const need = risk ? v.risk.texts.cashNeeded : null;
    const amount = (shown) => shown ?? "—";
    setText("verdict-bankroll", risk
      ? text("verdict.bankroll", amount(need.p95), amount(need.p99), risk.runs, v.risk.texts.exchangeRate, risk.parameters.playHours)
      : pending);
  }

  // A step of the first screen's answer came: shown, and the next one asked.
  function showVerdictStep(role, answer) {
    const v = shown.verdict;
    if (!v) return;
    if (role === "verdictMeasured") v.measured = answer;
    if (role === "verdictRisk") v.risk = answer;
    if (role === "verdictBorder") v.border = answer;
    drawVerdict();
  }

  // An answer that is an error shows it and changes nothing else; true then.
  // The input an error is about: a condition's (A's or B's), the seed's.
  function errorField(error) {
    if (seedError(error)) return input("seed");
    if (error.key === "error.machine.unknown") return machineSelect;
    if (error.kind === "machineField") return sheet ? sheet.sheetField(error.key) : null;
    // A change of B that breaks its field's rule: B's field.
    const changed = changedField(error);
    if (changed && B_FIELDS.includes(changed)) return sideB(changed);
    if (error.kind !== "rule" || !FIELD_KEYS.includes(error.field)) return null;
    return input(error.field);
  }

  const alertHome = alertBox.parentElement;
  // Marks `field` as the one in error, with the message beside it, and moves
  // the focus there; null clears the mark and puts the message back.
  function markField(field) {
    for (const marked of document.querySelectorAll('[aria-invalid="true"]')) {
      marked.removeAttribute("aria-invalid");
      marked.removeAttribute("aria-describedby");
    }
    const place = field ? field.closest(".field, .sheet .table-wrap") || field.parentElement : null;
    if (place) {
      const box = field.closest("details");
      if (box) box.open = true;
      place.after(alertBox);
      field.setAttribute("aria-invalid", "true");
      field.setAttribute("aria-describedby", "alert");
      field.focus();
    } else if (alertBox.parentElement !== alertHome) {
      alertHome.append(alertBox);
    }
  }

  // The result of the kind of request `kind` is cleared: no old figures stay
  // beside an error.
  function clearResult(kind) {
    delete shown.machineOf[kind];
    drawAnswerMachines();
    if (kind === "run") {
      for (const key of FIGURE_KEYS) document.querySelector(`[data-figure="${key}"]`).textContent = "";
      shown.run = null;
      shown.verdict = null;
      drawRunSummary();
      drawVerdict();
      shareLink.hidden = true;
      shareLink.nextElementSibling.hidden = true;
    } else if (kind === "sweep") {
      shown.border = null;
      drawBorder();
    } else {
      shown[kind] = null;
      drawAnalysis(kind);
    }
  }

  // A seed the command line's whole-number rule refuses.
  const seedError = (error) => (error.arguments || [])[0] === "--seed";
  // The field of B whose change breaks its rule (--vs=NAME=VALUE), if that is the error.
  const changedField = (error) =>
    (error.key === "error.compare.breaksRule" ? FIELD_KEYS[OPTION_NAMES.indexOf(error.arguments[0])] : null);

  // What the alert says for an engine's error.
  function alertOf(error) {
    const worded = error.messageJa ? { ja: error.messageJa, en: error.messageEn } : null;
    return seedError(error) ? { seed: true } : error.key === "error.machine.unknown" ? { page: ["machine.unknown"] }
      : { message: error.message, rule: error.kind === "rule" ? error.rule : FIELD_KEYS.indexOf(changedField(error)),
        worded, key: error.key, arguments: error.arguments };
  }

  // A part of the first screen's answer was refused: the alert on its
  // field (a count's error on the count), and no old figures beside it.
  function showVerdictError(role, answer) {
    const error = answer.error;
    showAlert(alertOf(error));
    clearResult("run");
    markField(optionField(role, error) || errorField(error));
  }

  // The input an analysis's error is about, by the start of its key.
  const OPTION_FIELDS = {
    verdictMeasured: { "error.measured.spins": "quickSpins", "error.measured.yen": "quickYen" },
    measured: { "error.measured.spins": "measuredSpins", "error.measured.yen": "measuredYen",
      "error.measured.breakEven": "measuredBreakEven" },
    risk: { "error.risk.bankroll": "riskBankrolls" },
  };
  function optionField(kind, error) {
    if ((error.key || "").startsWith("error.ballsPer100Yen.")) return input("ballsPer100Yen");
    const fields = OPTION_FIELDS[kind] || {};
    const start = Object.keys(fields).find((k) => (error.key || "").startsWith(`${k}.`));
    return start ? paneInput(fields[start]) : null;
  }

  // An answer that is an error shows it on its field and clears the old
  // result of that kind; true then.
  function shownAsError(answer, kind) {
    if (!answer.error) return false;
    const error = answer.error;
    showAlert(alertOf(error));
    clearResult(kind);
    markField(optionField(kind, error) || errorField(error));
    return true;
  }

  function showRun(answer) {
    if (shownAsError(answer, "run")) return;
    const report = answer.report;
    for (const key of FIGURE_KEYS) {
      document.querySelector(`[data-figure="${key}"]`).textContent = String(report.summary.results[key]);
    }
    shown.seed = report.seed;
    drawSeed();
    keepInAddress(report.seed, "run");
    shown.run = { summary: report.summary, texts: answer.texts, days: report.parameters.dayCount,
      svg: { en: answer.svgEn, ja: answer.svgJa } };
    drawRunSummary();
    drawVerdict();
  }

  function drawRunSummary() {
    const run = shown.run;
    runSummary.hidden = !run;
    const answer = document.getElementById("run-answer");
    answer.hidden = !run;
    if (!run) return;
    // The answer first: the day's expected result and the hourly one, with
    // their errors, over the run's days.
    const t = run.texts;
    answer.textContent = t.meanErrorText === null ? text("runAnswerOneDay", t.meanText, t.hourlyText)
      : text("runAnswer", t.meanText, t.meanErrorText, t.hourlyText, t.hourlyErrorText, run.days);
    placeChart("run-chart", run.svg[language]);
    const d = run.summary.deepestDrawdown;
    document.getElementById("drawdown").textContent =
      d.amount > 0 ? text("drawdown", t.drawdownText, d.peakDay, d.troughDay) : text("noDrawdown");
    document.getElementById("winning-days").textContent =
      text("winningDays", t.winningShareText, run.summary.winningDays, run.days);
  }

  // The library's SVG document as markup to place in the page.
  function svgMarkup(svg) {
    return svg.replace(/^<\?xml[^>]*>\s*/, "");
  }

  // Places a chart; a screen reader hears one picture named by its title
  // and description (conditions and legend), not every tick.
  function placeChart(id, svg) {
    const box = document.getElementById(id);
    box.innerHTML = svgMarkup(svg);
    const picture = box.querySelector("svg");
    if (!picture) return;
    const words = [...picture.querySelectorAll(":scope > title, :scope > desc")].map((e) => e.textContent);
    picture.setAttribute("role", "img");
    picture.setAttribute("aria-label", words.join(". "));
  }

  // ---- Border

  function startBorder() {
    const value = (name) => borderForm.elements.namedItem(name).value;
    const grid = ["borderFrom", "borderTo", "borderStep"].map((name) => value(name).trim()).join(":");
    send("sweep", {
      ...withoutRate(fieldTexts()),
      vary: `spin-rate=${grid}`,
      runs: value("borderRuns"),
      seed: seedText(),
    }, { ...conditionInputs(), ...Object.fromEntries(PANE_INPUTS.border.map((name) => [name, value(name)])) });
  }

  function showBorder(answer) {
    if (shownAsError(answer, "sweep")) return;
    shown.border = answer;
    shown.seed = answer.report.seed;
    drawSeed();
    keepInAddress(answer.report.seed, "border");
    drawBorder();
  }

  // A sweep's border with its interval, or where the mean stays.
  function borderHeadline(sweep) {
    const b = sweep.report.breakEven;
    if (!b) return text(sweep.report.grid[0].meanDailyNetGain > 0 ? "borderNone.above" : "borderNone.below");
    const t = sweep.texts.breakEven;
    const low = b.lowAtGridEnd ? text("borderBelow", t.lowText) : t.lowText;
    const high = b.highAtGridEnd ? text("borderAbove", t.highText) : t.highText;
    return text("borderValue", t.valueText, low, high);
  }

  function drawBorder() {
    const sweep = shown.border;
    borderResult.hidden = !sweep;
    if (!sweep) return;
    placeChart("border-chart", language === "en" ? sweep.svgEn : sweep.svgJa);
    document.getElementById("border-value").textContent = borderHeadline(sweep);
    const r = sweep.report;
    document.getElementById("border-seeds").textContent =
      text("borderSeeds", r.seed, (r.seed + r.runs - 1) % 4294967296, r.runs, r.parameters.dayCount);
    const table = document.getElementById("border-table");
    const head = table.tHead.rows[0];
    head.replaceChildren(...[0, 1, 2, 3, 4, 5, 6].map((column) => {
      const cell = document.createElement("th");
      cell.textContent = text(`borderColumns.${column}`);
      return cell;
    }));
    const body = table.tBodies[0];
    body.replaceChildren(...sweep.texts.grid.map((row) => {
      const tr = document.createElement("tr");
      for (const cellText of row) {
        const td = document.createElement("td");
        td.textContent = cellText;
        tr.append(td);
      }
      return tr;
    }));
    const note = document.getElementById("border-note");
    note.hidden = sweep.texts.percentileRunsNeeded === null;
    note.textContent = note.hidden ? "" : text("borderTooFew", sweep.texts.percentileRunsNeeded);
  }

  // ---- A/B: the conditions in two columns, B's own inputs beside A's texts

  const sideB = (key) => (key === "dayCount" ? input("dayCount") : paneInput(`compareB.${key}`));

  function buildSideB() {
    const body = document.querySelector("#ab-fields tbody");
    for (const key of B_FIELDS) {
      const row = document.createElement("tr");
      row.dataset.key = key;
      const label = document.createElement("th");
      label.scope = "row";
      label.dataset.text = `fields.${key}.label`;
      const a = document.createElement("td");
      a.className = "side-a";
      const b = document.createElement("td");
      const field = document.createElement("input");
      field.name = `compareB.${key}`;
      field.id = `c-b-${key}`;
      field.maxLength = MAX_TEXT;
      field.spellcheck = false;
      field.setAttribute("form", "compare");
      field.inputMode = input(key).inputMode || "decimal";
      field.value = key === "spinRate" ? "21" : "";  // blank: the same as A
      field.addEventListener("input", markSideB);
      const mark = document.createElement("span");
      mark.className = "changed-mark";
      mark.dataset.text = "compareChanged";
      b.append(field, mark);
      row.append(label, a, b);
      body.append(row);
    }
    form.addEventListener("input", markSideB);
    markSideB();
  }

  // A's texts beside B's inputs, and B's differences marked.
  function markSideB() {
    for (const row of document.querySelectorAll("#ab-fields tbody tr")) {
      const key = row.dataset.key;
      // A's exchange rate may be given as balls per 100 yen.
      const balls = key === "exchangeRate" && input(key).value === "" ? input("ballsPer100Yen").value : "";
      const shownA = balls === "" ? input(key).value : text("tableBalls", balls);
      row.querySelector(".side-a").textContent = shownA;
      sideB(key).placeholder = shownA;
      const changed = sideB(key).value !== "" && sideB(key).value !== input(key).value;
      row.classList.toggle("changed", changed);
      sideB(key).setAttribute("aria-label", text("compareB", text(`fields.${key}.label`)));
    }
  }

  // ---- Bankroll, A/B and the measured spin rate

  const analysisValue = (kind, name) => document.getElementById(kind).elements.namedItem(name).value;

  function startAnalysis(kind) {
    const value = (name) => analysisValue(kind, name);
    const request = { ...fieldTexts(), seed: seedText() };
    if (kind === "risk") Object.assign(request, { runs: value("riskRuns"), bankroll: value("riskBankrolls").trim() });
    if (kind === "compare") {
      // B is A changed where B's field has a text of its own (a blank one is
      // A's; B plays A's days, and on A's balls per 100 yen when its exchange
      // rate is blank): each change as --vs gives it.
      const vs = B_FIELDS.filter((key) => sideB(key).value !== "" && sideB(key).value !== input(key).value)
        .map((key) => `${OPTION_NAMES[FIELD_KEYS.indexOf(key)]}=${sideB(key).value}`);
      Object.assign(request, { vs, runs: value("compareRuns") });
    }
    if (kind === "table") Object.assign(request, { runs: value("tableRuns") });
    for (const field of document.querySelectorAll(`[form="${kind}"][data-key]`)) request[field.dataset.key] = field.value;
    if (kind === "measured") {
      delete request.spinRate;
      const breakEven = value("measuredBreakEven").trim();
      Object.assign(request, {
        spins: value("measuredSpins").trim(), yen: value("measuredYen").trim(), ...(breakEven === "" ? {} : { breakEven }),
        runs: value("measuredRuns"),
      });
    }
    const paneName = Object.keys(ANALYSES).find((name) => ANALYSES[name] === kind);
    send(kind, request,
      { ...conditionInputs(), ...Object.fromEntries(PANE_INPUTS[paneName].map((name) => [name, paneInput(name).value])) });
  }

  function showAnalysis(kind, answer) {
    if (shownAsError(answer, kind)) return;
    shown[kind] = answer;
    // measured plays seeds only for the border it finds.
    const seed = answer.report.seed ?? answer.report.sweep?.seed;
    if (seed !== undefined) {
      shown.seed = seed;
      drawSeed();
    }
    const paneName = Object.keys(ANALYSES).find((name) => ANALYSES[name] === kind);
    keepInAddress(seed, paneName);
    drawAnalysis(kind);
  }


  function setText(id, text) {
    document.getElementById(id).textContent = text;
  }

  function drawAnalysis(kind) {
    const answer = shown[kind];
    document.getElementById(`${kind}-result`).hidden = !answer;
    if (!answer) return;
    const report = answer.report;
    if (kind === "risk") {
      // The cash to bring; a percentile with too few runs behind it is null.
      const need = answer.texts.cashNeeded;
      const amount = (shown) => shown ?? "—";
      setText("risk-headline", text("riskHeadline", amount(need.p50), amount(need.p90), amount(need.p95),
        report.parameters.dayCount));
      document.getElementById("risk-ruin").replaceChildren(...report.cashRuin.map((r, i) => {
        const item = document.createElement("li");
        item.textContent = text("riskRuin", answer.texts.bankrolls[i], answer.shares[language].ruin[i]);
        return item;
      }));
    } else if (kind === "compare") {
      const d = report.difference;
      setText("compare-headline", text(`compareVerdict.${d.verdict}`));
      const t = answer.texts;
      setText("compare-difference", text("compareDifference", t.mean, t.low, t.high));
    } else if (kind === "table") {
      drawTable(answer);
    } else if (kind === "measured") {
      const t = answer.texts;
      setText("measured-headline", text("measuredHeadline", t.measured, t.low95, t.high95));
      setText("measured-chance", t.breakEven === null ? text("measuredNoBorder")
        : text("measuredChance", t.breakEven, answer.shares[language].aboveBreakEven));
    }
    const english = language === "en";
    if (answer.svgJa) placeChart(`${kind}-chart`, english ? answer.svgEn : answer.svgJa);
    // The command line's --format=json of the same request, to keep or to check.
    document.getElementById(`${kind}-json`).href =
      `data:application/json;charset=utf-8,${encodeURIComponent(JSON.stringify(report))}`;
  }

  // The hall table from the binding's texts of each cell (as the command
  // line writes them).
  function drawTable(answer) {
    const report = answer.report;
    const p = report.parameters;
    setText("table-headline", text("tableHeadline", answer.texts.spinRate, p.playHours, report.runs));
    const table = document.getElementById("hall-table");
    table.tHead.rows[0].replaceChildren(...[0, 1, 2].map((column) => {
      const cell = document.createElement("th");
      cell.scope = "col";
      cell.textContent = text(`tableColumns.${column}`);
      return cell;
    }));
    table.tBodies[0].replaceChildren(...report.rows.map((row, r) => {
      const tr = document.createElement("tr");
      const head = document.createElement("th");
      head.scope = "row";
      head.textContent = row.ballsPer100Yen === 25 ? text("tableEven") : text("tableBalls", row.ballsPer100Yen);
      tr.append(head);
      answer.texts.cells[r].forEach((cell, c) => {
        const b = row.cells[c].border;
        const low = b && b.lowAtGridEnd ? text("borderBelow", cell.low) : cell.low;
        const high = b && b.highAtGridEnd ? text("borderAbove", cell.high) : cell.high;
        // The border above the hourly result, in one cell of the column.
        const td = document.createElement("td");
        const border = document.createElement("span");
        border.className = "border";
        border.textContent = b === null ? text("tableNoBorder") : cell.border;
        const range = document.createElement("span");
        range.className = "range";
        range.textContent = b === null ? "" : text("tableRange", low, high);
        const hourly = document.createElement("span");
        hourly.className = "hourly";
        hourly.textContent = text("tableHourly", cell.hourly, cell.hourlyError);
        td.append(border, range, hourly);
        tr.append(td);
      });
      return tr;
    }));
  }

  function cancel() {
    if (!current) return;
    if (current.step && shown.verdict) {
      shown.verdict.cancelled = true;
      drawVerdict();
    }
    current = null;
    worker.terminate();
    stopHelpers();
    startWorker();
    setBusy(false);
    showStatus(["cancelled"]);
  }

  // ---- start-up

  function showPane(name) {
    pane = name;
    for (const tab of document.querySelectorAll(".tab")) {
      if (tab.dataset.pane === name) tab.setAttribute("aria-current", "page");
      else tab.removeAttribute("aria-current");
    }
    for (const pane of document.querySelectorAll(".pane")) pane.hidden = pane.dataset.pane !== name;
  }

  // The service worker keeps the page and this browser's module for offline
  // use. It is registered only after the first result, so that its downloads
  // never compete with the first visit's, and its own script is always
  // fetched afresh.
  let serviceWorkerAsked = false;
  function noteOffline() {
    shown.offline = Boolean(navigator.serviceWorker && navigator.serviceWorker.controller);
    drawFooter();
  }

  function registerServiceWorker() {
    if (serviceWorkerAsked || !("serviceWorker" in navigator)) return;
    serviceWorkerAsked = true;
    navigator.serviceWorker.register(`sw.js?module=${moduleName()}`, { updateViaCache: "none" })
      .then(noteOffline, () => {});
  }

  form.addEventListener("submit", (event) => {
    event.preventDefault();
    if (pane === "border") startBorder();
    else if (ANALYSES[pane]) startAnalysis(ANALYSES[pane]);
    else start();
  });
  borderForm.addEventListener("submit", (event) => {
    event.preventDefault();
    startBorder();
  });
  for (const kind of Object.values(ANALYSES)) {
    document.getElementById(kind).addEventListener("submit", (event) => {
      event.preventDefault();
      startAnalysis(kind);
    });
  }
  cancelButton.addEventListener("click", cancel);
  document.addEventListener("keydown", (event) => {
    if (event.key === "Escape" && current) {
      event.preventDefault();
      cancel();
    }
  });
  document.getElementById("language").addEventListener("click", () => {
    const next = language === "ja" ? "en" : "ja";
    storeLanguage(next);
    applyLanguage(next);
  });
  for (const tab of document.querySelectorAll(".tab")) {
    tab.addEventListener("click", () => showPane(tab.dataset.pane));
  }

  buildSideB();
  applyLanguage(storedLanguage());
  showStatus(["loading"]);
  startWorker();
  const paneToRun = readAddress();
  drawCarryOver();
  if ("serviceWorker" in navigator) {
    navigator.serviceWorker.addEventListener("controllerchange", noteOffline);
    noteOffline();
  }
  if (paneToRun === "run") start();
  else if (paneToRun === "border") startBorder();
  else if (paneToRun) startAnalysis(ANALYSES[paneToRun]);
})();
