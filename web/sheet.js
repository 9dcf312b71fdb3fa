// The page's machine-sheet form (スペック表): a machine as a player reads it
// off the machine's sheet, turned into the machine's JSON (exactly the
// keys and nesting of a machine file) that the engine reads and judges. The
// page loads this file the first time the form is chosen; it gives the
// form's rows, the machine's JSON, the input an engine's error key names,
// the form from an address and the form filled from a machine.
"use strict";

// The form's fields and tables; their texts are the catalogue's, in the
// page's language (the page redraws every data-text and data-placeholder).
const SHEET_HTML = `
  <legend data-text="sheet.legend"></legend>
  <p class="small" data-text="sheet.intro"></p>
  <div class="field"><label for="s-name" data-text="sheet.name"></label><input id="s-name" name="sheet.name" value="入力スペック" inputmode="text" spellcheck="false"></div>
  <div class="field odds"><label for="s-normalOdds" data-text="sheet.normalOdds"></label><span class="unit">1/</span><input id="s-normalOdds" name="sheet.normalOdds" value="319.7" inputmode="decimal" spellcheck="false"></div>
  <div class="field odds"><label for="s-highOdds" data-text="sheet.highOdds"></label><span class="unit">1/</span><input id="s-highOdds" name="sheet.highOdds" value="39.9" inputmode="decimal" spellcheck="false" data-placeholder="sheet.highOddsBlank"></div>
  <div class="field odds"><label for="s-shortOdds" data-text="sheet.shortOdds"></label><span class="unit">1/</span><input id="s-shortOdds" name="sheet.shortOdds" value="" inputmode="decimal" spellcheck="false" data-placeholder="sheet.shortOddsBlank"></div>
  <div class="field"><label for="s-highSpinCap" data-text="sheet.highSpinCap"></label><input id="s-highSpinCap" name="sheet.highSpinCap" value="" inputmode="numeric" spellcheck="false" data-placeholder="sheet.highSpinCapBlank"><span class="unit" data-text="sheet.highSpinCapUnit"></span></div>
  <div class="field"><label for="s-shortSpins" data-text="sheet.shortSpins"></label><input id="s-shortSpins" name="sheet.shortSpins" value="100" inputmode="numeric" spellcheck="false"><span class="unit" data-text="sheet.shortSpinsUnit"></span></div>
  <div class="field"><label for="s-shortSpinsAfterCap" data-text="sheet.shortSpinsAfterCap"></label><input id="s-shortSpinsAfterCap" name="sheet.shortSpinsAfterCap" value="" inputmode="numeric" spellcheck="false" data-placeholder="sheet.shortSpinsAfterCapBlank"><span class="unit" data-text="sheet.shortSpinsAfterCapUnit"></span></div>
  <div class="field"><label for="s-triggerNormal" data-text="sheet.triggerNormal"></label><input id="s-triggerNormal" name="sheet.triggerNormal" value="" inputmode="numeric" spellcheck="false" data-placeholder="sheet.triggerNormalBlank"><span class="unit" data-text="sheet.triggerNormalUnit"></span></div>
  <div class="field"><label for="s-triggerShort" data-text="sheet.triggerShort"></label><input id="s-triggerShort" name="sheet.triggerShort" value="" inputmode="numeric" spellcheck="false"><span class="unit" data-text="sheet.triggerShortUnit"></span></div>
  <div class="sheet-table" data-table="normal">
    <h3 data-text="sheet.normalTable"></h3>
    <div class="table-wrap"><table><thead><tr><th scope="col" data-text="sheet.share"></th><th scope="col" data-text="sheet.rounds"></th><th scope="col" data-text="sheet.next"></th><th scope="col" data-text="sheet.spins"></th></tr></thead><tbody></tbody></table></div>
    <button type="button" class="sheet-add" data-text="sheet.addRow"></button>
    <p class="small sheet-rate"></p>
  </div>
  <div class="sheet-table" data-table="support">
    <h3 data-text="sheet.supportTable"></h3>
    <p class="small" data-text="sheet.supportBlank"></p>
    <div class="table-wrap"><table><thead><tr><th scope="col" data-text="sheet.share"></th><th scope="col" data-text="sheet.rounds"></th><th scope="col" data-text="sheet.next"></th><th scope="col" data-text="sheet.spins"></th></tr></thead><tbody></tbody></table></div>
    <button type="button" class="sheet-add" data-text="sheet.addRow"></button>
    <p class="small sheet-rate"></p>
  </div>`;

self.PACHISIM_SHEET = ({ text, input, paneInput, MAX_TEXT, sheetBox, sheetName, drawHeading }) => {
  sheetBox.innerHTML = SHEET_HTML;
  // Every text as long as the page's other inputs take (the registry's limit).
  for (const field of sheetBox.querySelectorAll("input")) field.maxLength = MAX_TEXT;
  for (const element of sheetBox.querySelectorAll("[data-text]")) element.textContent = text(element.dataset.text);
  for (const element of sheetBox.querySelectorAll("[data-placeholder]")) element.placeholder = text(element.dataset.placeholder);
  paneInput("sheet.name").addEventListener("input", drawHeading);
  const SHEET_FIELDS = ["name", "normalOdds", "highOdds", "shortOdds", "highSpinCap", "shortSpins",
    "shortSpinsAfterCap", "triggerNormal", "triggerShort"];
  const SHEET_TABLES = { normal: "normal-outcome", support: "support-outcome" };
  const SHEET_COLUMNS = ["share", "rounds", "next", "spins"];
  const MAX_SHEET_ROWS = 64;
  // The form's machine at first: a middle 確変ループ.
  const SHEET_ROWS = {
    normal: [["10", "10", "high", ""], ["40", "4", "high", ""], ["50", "4", "short", ""]],
    support: [["65", "10", "high", ""], ["35", "10", "short", ""]],
  };
  // The key of each field in the machine's JSON.
  const SHEET_KEYS = {
    name: "name", normalOdds: "normal-odds", highOdds: "high-odds", shortOdds: "short-odds",
    highSpinCap: "high-spin-cap", shortSpins: "short-spins", shortSpinsAfterCap: "short-spins-after-cap",
  };

  const sheetBody = (table) => sheetBox.querySelector(`[data-table="${table}"] tbody`);

  // Adds a row to the table ("normal" or "support") with its four texts.
  function addSheetRow(table, values = ["", "", "high", ""]) {
    const body = sheetBody(table);
    const index = body.rows.length + 1;
    if (index > MAX_SHEET_ROWS) return;
    const row = document.createElement("tr");
    SHEET_COLUMNS.forEach((column, c) => {
      const cell = document.createElement("td");
      let field;
      if (column === "next") {
        field = document.createElement("select");
        for (const next of ["high", "short"]) {
          const option = document.createElement("option");
          option.value = next;
          option.dataset.text = `sheet.${next}`;
          option.textContent = text(`sheet.${next}`);
          field.append(option);
        }
      } else {
        field = document.createElement("input");
        field.maxLength = MAX_TEXT;
        field.spellcheck = false;
        field.inputMode = column === "share" ? "decimal" : "numeric";
        if (column === "spins") {
          field.dataset.placeholder = "sheet.spinsBlank";
          field.placeholder = text("sheet.spinsBlank");
        }
      }
      field.name = `sheet.${table}.${index}.${column}`;
      field.value = values[c];
      cell.append(field);
      row.append(cell);
    });
    body.append(row);
    drawSheetLabels();
  }

  function setSheetRows(table, rows) {
    sheetBody(table).replaceChildren();
    for (const values of rows) addSheetRow(table, values);
  }

  // The names of the form's inputs, fields and rows, in order.
  function sheetInputNames() {
    const names = SHEET_FIELDS.map((field) => `sheet.${field}`);
    for (const table of Object.keys(SHEET_TABLES)) {
      for (let i = 1; i <= sheetBody(table).rows.length; ++i) {
        for (const column of SHEET_COLUMNS) names.push(`sheet.${table}.${i}.${column}`);
      }
    }
    return names;
  }

  // The rows' labels in the page's language, and each table's 確変 entry rate.
  function drawSheetLabels() {
    for (const table of Object.keys(SHEET_TABLES)) {
      const caption = text(`sheet.${table}Table`);
      [...sheetBody(table).rows].forEach((row, r) => {
        [...row.querySelectorAll("input, select")].forEach((field, c) => {
          field.setAttribute("aria-label", `${text("sheet.rowLabel", caption, r + 1)}: ${text(`sheet.${SHEET_COLUMNS[c]}`)}`);
        });
      });
      let all = 0;
      let high = 0;
      for (const row of sheetBody(table).rows) {
        const share = Number(row.cells[0].firstChild.value);
        if (!Number.isFinite(share)) continue;
        all += share;
        if (row.cells[2].firstChild.value === "high") high += share;
      }
      sheetBox.querySelector(`[data-table="${table}"] .sheet-rate`).textContent =
        all > 0 ? text("sheet.highRate", Number((100 * high / all).toFixed(2))) : "";
    }
  }
  sheetBox.addEventListener("input", drawSheetLabels);
  sheetBox.addEventListener("change", drawSheetLabels);
  for (const button of sheetBox.querySelectorAll(".sheet-add")) {
    button.addEventListener("click", () => addSheetRow(button.closest("[data-table]").dataset.table));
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
  let sheetRowsSent = { normal: [], support: [] };
  function sheetMachine() {
    const value = (name) => paneInput(`sheet.${name}`).value.trim();
    const odds = (name) => value(name).replace(/^1\s*\/\s*/, "");
    const rowsOf = (table) => [...sheetBody(table).rows].filter((row) =>
      [0, 1, 3].some((c) => row.cells[c].firstChild.value.trim() !== ""));
    const rows = { normal: rowsOf("normal"), support: rowsOf("support") };
    let decimals = 0;
    for (const row of [...rows.normal, ...rows.support]) {
      const percent = PERCENT.exec(row.cells[0].firstChild.value.trim());
      if (percent && percent[2]) decimals = Math.max(decimals, percent[2].length);
    }
    decimals = Math.min(decimals, 4);
    const members = [["name", JSON.stringify(sheetName())]];
    const add = (key, text) => {
      if (text !== "") members.push([key, jsonValue(text)]);
    };
    for (const field of ["normalOdds", "highOdds", "shortOdds"]) add(SHEET_KEYS[field], odds(field));
    members.push(["lottery-scale", String(100 * 10 ** decimals)]);
    // The machine's balls per round is the 1R出玉 field's number (a text
    // that is none leaves it at its default: the field's own rule judges it).
    if (JSON_NUMBER.test(input("ballsPerRound").value.trim())) add("balls-per-round", input("ballsPerRound").value.trim());
    for (const field of ["highSpinCap", "shortSpins", "shortSpinsAfterCap"]) add(SHEET_KEYS[field], value(field));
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
    sheetRowsSent = rows;
    return { json: `{${members.map(([key, text]) => `${JSON.stringify(key)}:${text}`).join(",")}}` };
  }

  // The form's input that the engine's error key names (such as
  // "normal-outcome[2].share"): the row's input, the table's first share
  // for the table as a whole, the field of a key.
  function sheetField(key) {
    const row = /^(normal|support)-outcome(?:\[([0-9]+)\]\.([a-z-]+))?$/.exec(key);
    if (row) {
      const sent = sheetRowsSent[row[1]][Number(row[2]) - 1] || sheetBody(row[1]).rows[0];
      const column = ["share", "rounds", "next"].indexOf(row[3]);
      return sent ? sent.cells[row[3] === undefined ? 0 : column < 0 ? 3 : column].firstChild : null;
    }
    if (key === "lottery-scale") return sheetBody("normal").rows[0]?.cells[0].firstChild ?? null;
    if (key.startsWith("time-trigger")) return paneInput(key.endsWith("short-spins") ? "sheet.triggerShort" : "sheet.triggerNormal");
    const field = Object.keys(SHEET_KEYS).find((name) => SHEET_KEYS[name] === key);
    return paneInput(`sheet.${field || "normalOdds"}`);
  }

  // The form from the address: each table's rows as the address gives them
  // (a table it names no row of keeps its rows).
  function readSheet(query) {
    for (const table of Object.keys(SHEET_TABLES)) {
      let count = 0;
      for (const name of query.keys()) {
        const row = new RegExp(`^sheet\\.${table}\\.([0-9]+)\\.`).exec(name);
        if (row) count = Math.max(count, Math.min(Number(row[1]), MAX_SHEET_ROWS));
      }
      if (count > 0) setSheetRows(table, Array.from({ length: count }, () => ["", "", "high", ""]));
    }
    for (const name of sheetInputNames()) if (query.has(name)) paneInput(name).value = query.get(name);
    drawSheetLabels();
  }

  // The form filled from a built-in machine's description, which it then plays.
  function fillSheet(d) {
    const number = (x) => (x === undefined ? "" : String(x));
    const scale = d["lottery-scale"];
    const decimals = Math.log10(scale / 100);
    // A share in percent, exact when the scale is 100 times a power of ten.
    const percent = (share) => (Number.isInteger(decimals) && decimals >= 0
      ? String(Number((share / 10 ** decimals).toFixed(decimals))) : String(100 * share / scale));
    const rowsOf = (rows) => rows.map((r) => [percent(r.share), String(r.rounds), r.next,
      number(r["high-spins"] ?? r["short-spins"])]);
    paneInput("sheet.name").value = d.name;
    for (const field of ["normalOdds", "highOdds", "shortOdds", "shortSpins", "shortSpinsAfterCap"]) {
      paneInput(`sheet.${field}`).value = number(d[SHEET_KEYS[field]]);
    }
    paneInput("sheet.highSpinCap").value = d["high-spin-cap"] === 10000 ? "" : number(d["high-spin-cap"]);
    paneInput("sheet.triggerNormal").value = number(d["time-trigger"]?.["normal-spins"]);
    paneInput("sheet.triggerShort").value = number(d["time-trigger"]?.["short-spins"]);
    setSheetRows("normal", rowsOf(d["normal-outcome"]));
    setSheetRows("support", d["support-outcome"] ? rowsOf(d["support-outcome"]) : [["", "", "high", ""]]);
  }
  for (const table of Object.keys(SHEET_TABLES)) setSheetRows(table, SHEET_ROWS[table]);

  return { sheetInputNames, drawSheetLabels, sheetMachine, sheetField, readSheet, fillSheet };
};
