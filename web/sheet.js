// The page's spec-sheet form (スペック表): a machine as a player reads it
// off the machine's spec sheet, turned into the machine's JSON (exactly the
// keys and nesting of a machine file) that the engine reads and judges. The
// page loads this file the first time the form is chosen; it gives the
// form's rows, the machine's JSON, the input an engine's error key names,
// the form from an address and the form filled from a machine.
"use strict";

// The form's fields and tables; their texts are the catalogue's, in the
// page's language (the page redraws every data-text and data-placeholder).
const SPEC_HTML = `
  <legend data-text="spec.legend"></legend>
  <p class="small" data-text="spec.intro"></p>
  <div class="field"><label for="s-name" data-text="spec.name"></label><input maxlength="1000" id="s-name" name="spec.name" value="入力スペック" inputmode="text" spellcheck="false"></div>
  <div class="field odds"><label for="s-normalOdds" data-text="spec.normalOdds"></label><span class="unit">1/</span><input maxlength="1000" id="s-normalOdds" name="spec.normalOdds" value="319.7" inputmode="decimal" spellcheck="false"></div>
  <div class="field odds"><label for="s-highOdds" data-text="spec.highOdds"></label><span class="unit">1/</span><input maxlength="1000" id="s-highOdds" name="spec.highOdds" value="39.9" inputmode="decimal" spellcheck="false" data-placeholder="spec.highOddsBlank"></div>
  <div class="field odds"><label for="s-shortOdds" data-text="spec.shortOdds"></label><span class="unit">1/</span><input maxlength="1000" id="s-shortOdds" name="spec.shortOdds" value="" inputmode="decimal" spellcheck="false" data-placeholder="spec.shortOddsBlank"></div>
  <div class="field"><label for="s-highSpinCap" data-text="spec.highSpinCap"></label><input maxlength="1000" id="s-highSpinCap" name="spec.highSpinCap" value="" inputmode="numeric" spellcheck="false" data-placeholder="spec.highSpinCapBlank"><span class="unit" data-text="spec.highSpinCapUnit"></span></div>
  <div class="field"><label for="s-shortSpins" data-text="spec.shortSpins"></label><input maxlength="1000" id="s-shortSpins" name="spec.shortSpins" value="100" inputmode="numeric" spellcheck="false"><span class="unit" data-text="spec.shortSpinsUnit"></span></div>
  <div class="field"><label for="s-shortSpinsAfterCap" data-text="spec.shortSpinsAfterCap"></label><input maxlength="1000" id="s-shortSpinsAfterCap" name="spec.shortSpinsAfterCap" value="" inputmode="numeric" spellcheck="false" data-placeholder="spec.shortSpinsAfterCapBlank"><span class="unit" data-text="spec.shortSpinsAfterCapUnit"></span></div>
  <div class="field"><label for="s-triggerNormal" data-text="spec.triggerNormal"></label><input maxlength="1000" id="s-triggerNormal" name="spec.triggerNormal" value="" inputmode="numeric" spellcheck="false" data-placeholder="spec.triggerNormalBlank"><span class="unit" data-text="spec.triggerNormalUnit"></span></div>
  <div class="field"><label for="s-triggerShort" data-text="spec.triggerShort"></label><input maxlength="1000" id="s-triggerShort" name="spec.triggerShort" value="" inputmode="numeric" spellcheck="false"><span class="unit" data-text="spec.triggerShortUnit"></span></div>
  <div class="spec-table" data-table="normal">
    <h3 data-text="spec.normalTable"></h3>
    <div class="table-wrap"><table><thead><tr><th scope="col" data-text="spec.share"></th><th scope="col" data-text="spec.rounds"></th><th scope="col" data-text="spec.next"></th><th scope="col" data-text="spec.spins"></th></tr></thead><tbody></tbody></table></div>
    <button type="button" class="spec-add" data-text="spec.addRow"></button>
    <p class="small spec-rate"></p>
  </div>
  <div class="spec-table" data-table="support">
    <h3 data-text="spec.supportTable"></h3>
    <p class="small" data-text="spec.supportBlank"></p>
    <div class="table-wrap"><table><thead><tr><th scope="col" data-text="spec.share"></th><th scope="col" data-text="spec.rounds"></th><th scope="col" data-text="spec.next"></th><th scope="col" data-text="spec.spins"></th></tr></thead><tbody></tbody></table></div>
    <button type="button" class="spec-add" data-text="spec.addRow"></button>
    <p class="small spec-rate"></p>
  </div>`;

self.PACHISIM_SPEC = ({ text, input, paneInput, MAX_TEXT, specBox, specName, drawHeading }) => {
  specBox.innerHTML = SPEC_HTML;
  for (const element of specBox.querySelectorAll("[data-text]")) element.textContent = text(element.dataset.text);
  for (const element of specBox.querySelectorAll("[data-placeholder]")) element.placeholder = text(element.dataset.placeholder);
  paneInput("spec.name").addEventListener("input", drawHeading);
  const SPEC_FIELDS = ["name", "normalOdds", "highOdds", "shortOdds", "highSpinCap", "shortSpins",
    "shortSpinsAfterCap", "triggerNormal", "triggerShort"];
  const SPEC_TABLES = { normal: "normal-outcome", support: "support-outcome" };
  const SPEC_COLUMNS = ["share", "rounds", "next", "spins"];
  const MAX_SPEC_ROWS = 64;
  // The form's machine at first: a middle 確変ループ.
  const SPEC_ROWS = {
    normal: [["10", "10", "high", ""], ["40", "4", "high", ""], ["50", "4", "short", ""]],
    support: [["65", "10", "high", ""], ["35", "10", "short", ""]],
  };
  // The key of each field in the machine's JSON.
  const SPEC_KEYS = {
    name: "name", normalOdds: "normal-odds", highOdds: "high-odds", shortOdds: "short-odds",
    highSpinCap: "high-spin-cap", shortSpins: "short-spins", shortSpinsAfterCap: "short-spins-after-cap",
  };

  const specBody = (table) => specBox.querySelector(`[data-table="${table}"] tbody`);

  // Adds a row to the table ("normal" or "support") with its four texts.
  function addSpecRow(table, values = ["", "", "high", ""]) {
    const body = specBody(table);
    const index = body.rows.length + 1;
    if (index > MAX_SPEC_ROWS) return;
    const row = document.createElement("tr");
    SPEC_COLUMNS.forEach((column, c) => {
      const cell = document.createElement("td");
      let field;
      if (column === "next") {
        field = document.createElement("select");
        for (const next of ["high", "short"]) {
          const option = document.createElement("option");
          option.value = next;
          option.dataset.text = `spec.${next}`;
          option.textContent = text(`spec.${next}`);
          field.append(option);
        }
      } else {
        field = document.createElement("input");
        field.maxLength = MAX_TEXT;
        field.spellcheck = false;
        field.inputMode = column === "share" ? "decimal" : "numeric";
        if (column === "spins") {
          field.dataset.placeholder = "spec.spinsBlank";
          field.placeholder = text("spec.spinsBlank");
        }
      }
      field.name = `spec.${table}.${index}.${column}`;
      field.value = values[c];
      cell.append(field);
      row.append(cell);
    });
    body.append(row);
    drawSpecLabels();
  }

  function setSpecRows(table, rows) {
    specBody(table).replaceChildren();
    for (const values of rows) addSpecRow(table, values);
  }

  // The names of the form's inputs, fields and rows, in order.
  function specInputNames() {
    const names = SPEC_FIELDS.map((field) => `spec.${field}`);
    for (const table of Object.keys(SPEC_TABLES)) {
      for (let i = 1; i <= specBody(table).rows.length; ++i) {
        for (const column of SPEC_COLUMNS) names.push(`spec.${table}.${i}.${column}`);
      }
    }
    return names;
  }

  // The rows' labels in the page's language, and each table's 確変 entry rate.
  function drawSpecLabels() {
    for (const table of Object.keys(SPEC_TABLES)) {
      const caption = text(`spec.${table}Table`);
      [...specBody(table).rows].forEach((row, r) => {
        [...row.querySelectorAll("input, select")].forEach((field, c) => {
          field.setAttribute("aria-label", `${text("spec.rowLabel", caption, r + 1)}: ${text(`spec.${SPEC_COLUMNS[c]}`)}`);
        });
      });
      let all = 0;
      let high = 0;
      for (const row of specBody(table).rows) {
        const share = Number(row.cells[0].firstChild.value);
        if (!Number.isFinite(share)) continue;
        all += share;
        if (row.cells[2].firstChild.value === "high") high += share;
      }
      specBox.querySelector(`[data-table="${table}"] .spec-rate`).textContent =
        all > 0 ? text("spec.highRate", Number((100 * high / all).toFixed(2))) : "";
    }
  }
  specBox.addEventListener("input", drawSpecLabels);
  specBox.addEventListener("change", drawSpecLabels);
  for (const button of specBox.querySelectorAll(".spec-add")) {
    button.addEventListener("click", () => addSpecRow(button.closest("[data-table]").dataset.table));
  }

  // A text as a JSON value: the number as written (the engine reads it by
  // its own decimal rule), or else the text, which the engine refuses.
  const JSON_NUMBER = /^-?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?$/;
  const jsonValue = (value) => (JSON_NUMBER.test(value) ? value : JSON.stringify(value));
  const PERCENT = /^([0-9]+)(?:\.([0-9]+))?$/;

  // The form's machine as JSON text, and the rows it holds (blank rows are
  // left out) to find the input an error names. Shares are typed in percent;
  // the lottery scale is 100 times ten to the most decimals typed (at most
  // 1,000,000), so that every share counts whole lottery numbers.
  let specRowsSent = { normal: [], support: [] };
  function specMachine() {
    const value = (name) => paneInput(`spec.${name}`).value.trim();
    const odds = (name) => value(name).replace(/^1\s*\/\s*/, "");
    const rowsOf = (table) => [...specBody(table).rows].filter((row) =>
      [0, 1, 3].some((c) => row.cells[c].firstChild.value.trim() !== ""));
    const rows = { normal: rowsOf("normal"), support: rowsOf("support") };
    let decimals = 0;
    for (const row of [...rows.normal, ...rows.support]) {
      const percent = PERCENT.exec(row.cells[0].firstChild.value.trim());
      if (percent && percent[2]) decimals = Math.max(decimals, percent[2].length);
    }
    decimals = Math.min(decimals, 4);
    const members = [["name", JSON.stringify(specName())]];
    const add = (key, text) => {
      if (text !== "") members.push([key, jsonValue(text)]);
    };
    for (const field of ["normalOdds", "highOdds", "shortOdds"]) add(SPEC_KEYS[field], odds(field));
    members.push(["lottery-scale", String(100 * 10 ** decimals)]);
    // The machine's balls per round is the 1R出玉 field's number (a text
    // that is none leaves it at its default: the field's own rule judges it).
    if (JSON_NUMBER.test(input("ballsPerRound").value.trim())) add("balls-per-round", input("ballsPerRound").value.trim());
    for (const field of ["highSpinCap", "shortSpins", "shortSpinsAfterCap"]) add(SPEC_KEYS[field], value(field));
    const tableJson = (table) => `[${rows[table].map((row) => {
      const [share, rounds, next, spins] = [...row.cells].map((cell) => cell.firstChild.value.trim());
      const percent = PERCENT.exec(share);
      const lottery = percent && (percent[2] || "").length <= decimals
        ? String(Number(`${percent[1]}${(percent[2] || "").padEnd(decimals, "0")}`)) : jsonValue(share);
      let text = `{"share":${lottery},"rounds":${jsonValue(rounds)},"next":${JSON.stringify(next)}`;
      if (spins !== "") text += `,${JSON.stringify(next === "short" ? "short-spins" : "high-spins")}:${jsonValue(spins)}`;
      return `${text}}`;
    }).join(",")}]`;
    members.push(["normal-outcome", tableJson("normal")]);
    if (rows.support.length > 0) members.push(["support-outcome", tableJson("support")]);
    if (value("triggerNormal") !== "" || value("triggerShort") !== "") {
      const trigger = [];
      if (value("triggerNormal") !== "") trigger.push(`"normal-spins":${jsonValue(value("triggerNormal"))}`);
      if (value("triggerShort") !== "") trigger.push(`"short-spins":${jsonValue(value("triggerShort"))}`);
      members.push(["time-trigger", `{${trigger.join(",")}}`]);
    }
    specRowsSent = rows;
    return { json: `{${members.map(([key, text]) => `${JSON.stringify(key)}:${text}`).join(",")}}` };
  }

  // The form's input that the engine's error key names (such as
  // "normal-outcome[2].share"): the row's input, the table's first share
  // for the table as a whole, the field of a key.
  function specField(key) {
    const row = /^(normal|support)-outcome(?:\[([0-9]+)\]\.([a-z-]+))?$/.exec(key);
    if (row) {
      const sent = specRowsSent[row[1]][Number(row[2]) - 1] || specBody(row[1]).rows[0];
      const column = ["share", "rounds", "next"].indexOf(row[3]);
      return sent ? sent.cells[row[3] === undefined ? 0 : column < 0 ? 3 : column].firstChild : null;
    }
    if (key === "lottery-scale") return specBody("normal").rows[0]?.cells[0].firstChild ?? null;
    if (key.startsWith("time-trigger")) return paneInput(key.endsWith("short-spins") ? "spec.triggerShort" : "spec.triggerNormal");
    const field = Object.keys(SPEC_KEYS).find((name) => SPEC_KEYS[name] === key);
    return paneInput(`spec.${field || "normalOdds"}`);
  }

  // The form from the address: each table's rows as the address gives them
  // (a table it names no row of keeps its rows).
  function readSpec(query) {
    for (const table of Object.keys(SPEC_TABLES)) {
      let count = 0;
      for (const name of query.keys()) {
        const row = new RegExp(`^spec\\.${table}\\.([0-9]+)\\.`).exec(name);
        if (row) count = Math.max(count, Math.min(Number(row[1]), MAX_SPEC_ROWS));
      }
      if (count > 0) setSpecRows(table, Array.from({ length: count }, () => ["", "", "high", ""]));
    }
    for (const name of specInputNames()) if (query.has(name)) paneInput(name).value = query.get(name);
    drawSpecLabels();
  }

  // The form filled from a built-in machine's description, which it then plays.
  function fillSpec(d) {
    const number = (x) => (x === undefined ? "" : String(x));
    const scale = d["lottery-scale"];
    const decimals = Math.log10(scale / 100);
    // A share in percent, exact when the scale is 100 times a power of ten.
    const percent = (share) => (Number.isInteger(decimals) && decimals >= 0
      ? String(Number((share / 10 ** decimals).toFixed(decimals))) : String(100 * share / scale));
    const rowsOf = (rows) => rows.map((r) => [percent(r.share), String(r.rounds), r.next,
      number(r["high-spins"] ?? r["short-spins"])]);
    paneInput("spec.name").value = d.name;
    for (const field of ["normalOdds", "highOdds", "shortOdds", "shortSpins", "shortSpinsAfterCap"]) {
      paneInput(`spec.${field}`).value = number(d[SPEC_KEYS[field]]);
    }
    paneInput("spec.highSpinCap").value = d["high-spin-cap"] === 10000 ? "" : number(d["high-spin-cap"]);
    paneInput("spec.triggerNormal").value = number(d["time-trigger"]?.["normal-spins"]);
    paneInput("spec.triggerShort").value = number(d["time-trigger"]?.["short-spins"]);
    setSpecRows("normal", rowsOf(d["normal-outcome"]));
    setSpecRows("support", d["support-outcome"] ? rowsOf(d["support-outcome"]) : [["", "", "high", ""]]);
  }
  for (const table of Object.keys(SPEC_TABLES)) setSpecRows(table, SPEC_ROWS[table]);

  return { specInputNames, drawSpecLabels, specMachine, specField, readSpec, fillSpec };
};
