// Writes the page's index.html from its template (web/index.html) with the
// form's inputs made from the registry of questions and the catalogue, so
// that no condition, figure or analysis input is typed in the page: their
// order, names, defaults, the page's run counts and the longest text come
// from the registry; labels, units and placeholders are catalogue keys,
// shown in Japanese (the catalogue's text) until the page's script runs.
//
//   node form.mjs TEMPLATE FACTS.js|FACTS.json JA.txt OUTPUT FACTS.json
//
// FACTS.js is the build's form_facts program (src/form_facts.cpp), run here
// by node; what it prints is also kept in FACTS.json for the page's tests,
// which may give such a file (NAME.json) in its place.
//
// The template's directives, HTML comments each on a line of its own:
//   <!--@conditions-->        every condition's field, in catalogue order
//   <!--@input KEY-->         the field of the conditions' input KEY
//                             (seed, ballsPer100Yen)
//   <!--@inputs QUESTION PREFIX FORM [blank] [KEY...]-->
//                             the fields of QUESTION's inputs that a pane
//                             shows (KEY...: only those), named PREFIX...,
//                             of form FORM; blank: they start empty
//   <!--@figures-->           the six figures of a run
//   <!--@elsewhere NAME...-->  questions no pane of their own shows (the
//                             run pane plays run; days is the command line's)
//   <!--@tabs--> <!--@panes-->  a tab and a plain pane for every other
//                             question that no @inputs line names: its
//                             inputs (each input its whole text, with its
//                             request key in data-key), a start button, its
//                             answer's plot and the link to its JSON
//   <!--@field KEY--> ... <!--@end-->
//                             how KEY's field looks where it differs from
//                             the plain one: {label}, {input} and {unit}
//                             (each may add attributes) and <!--@input K-->
//                             lines; the block itself is not in the page.
import { spawnSync } from "node:child_process";
import fs from "node:fs";

import { pageTexts } from "./catalogue.mjs";

// The names and ids of inputs that the page's addresses and tests already
// carry, where they differ from the rule (PREFIX + key, PREFIX's initial + option).
const KEPT = { "risk.bankroll": { name: "riskBankrolls", id: "r-bankrolls" } };
// The page's inputs of a question: not the conditions' (the conditions form
// has them), not the seed (one for every pane), not a list of texts (A/B's
// changes are B's side, a table of its own) and not what only the command
// line offers (the precision).
const NOT_IN_PANES = new Set(["condition", "machine", "ballsPer100Yen", "seed", "precision", "textList"]);

const fail = (message) => {
  console.error(`form.mjs: ${message}`);
  process.exit(1);
};

const [templateFile, factsProgram, jaFile, output, factsOutput] = process.argv.slice(2);
if (!factsOutput) fail("usage: node form.mjs TEMPLATE FACTS.js|FACTS.json JA.txt OUTPUT FACTS.json");
// The facts as the program prints them, or (for the tests) as a file of them.
const factsText = () => {
  if (factsProgram.endsWith(".json")) return fs.readFileSync(factsProgram, "utf8");
  const run = spawnSync(process.execPath, [factsProgram], { encoding: "utf8" });
  if (run.status !== 0) fail(`${factsProgram} failed: ${run.stderr}`);
  return run.stdout;
};
const facts = JSON.parse(factsText());
const registry = facts.registry;

// The catalogue's page.* texts, read as i18n.js reads them.
const catalogue = pageTexts(fs.readFileSync(jaFile, "utf8"));
const escaped = (text) => text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");
const shown = (key) => {
  if (!catalogue.has(key)) fail(`the catalogue has no page.${key}`);
  return escaped(catalogue.get(key));
};

// Every text fits the registry's limit on a text in bytes: a character of
// JavaScript (a UTF-16 unit, which maxlength counts) is at most 3 bytes of UTF-8.
const maxLength = Math.floor(registry.maxTextBytes / 3);

// An input's pieces: {id, name, value, mode, form, option, key, label,
// unit, placeholder} (a condition's command-line option, which marks it as
// one for the page's script; the request's key of a plain pane's input; the
// last three catalogue keys; form, option, key, unit and placeholder may be
// absent).
function pieces(input) {
  const attributes = (extra) => (extra ? ` ${extra.trim()}` : "");
  return {
    label: (extra) => `<label for="${input.id}"${attributes(extra)} data-text="${input.label}">${shown(input.label)}</label>`,
    input: (extra) => `<input maxlength="${maxLength}" id="${input.id}" name="${input.name}" value="${escaped(input.value)}"` +
      ` inputmode="${input.mode}" spellcheck="false"${input.form ? ` form="${input.form}"` : ""}` +
      `${input.option ? ` data-option="${input.option}"` : ""}${input.key ? ` data-key="${input.key}"` : ""}${attributes(extra)}` +
      (input.placeholder ? ` placeholder="${shown(input.placeholder)}" data-placeholder="${input.placeholder}"` : "") + ">",
    unit: (extra) => (input.unit ? `<span${attributes(extra)} class="unit" data-text="${input.unit}">${shown(input.unit)}</span>` : ""),
  };
}

const has = (key) => catalogue.has(key);
const optional = (key) => (has(key) ? key : undefined);

let template = fs.readFileSync(templateFile, "utf8");
const looks = new Map();
template = template.replace(/^[ \t]*<!--@field (\S+)-->\n([\s\S]*?)^[ \t]*<!--@end-->\n/gm, (_, key, body) => {
  looks.set(key, body);
  return "";
});

// The field of `input` as its lines, by the template's look for its key or the plain one.
function field(key, input) {
  const made = pieces(input);
  const body = looks.get(key) ?? "<div class=\"field\">{label}{input}{unit}</div>\n";
  return body.split("\n").filter((line) => line.trim() !== "").map((line) => line.trim()).flatMap((line) => {
    const nested = /^<!--@input (\S+)-->$/.exec(line);
    if (nested) return conditionsInput(nested[1]);
    return [line.replace(/\{(label|input|unit)((?: [^}]*)?)\}/g, (whole, piece, extra) => made[piece](extra))];
  });
}

// The keyboard of a condition: digits for a whole number, a point for a
// decimal, any text where a value below zero passes (a phone's decimal
// keyboard has no minus).
const conditionMode = (typing) => (typing.negative ? "text" : typing.whole ? "numeric" : "decimal");

function conditionFields() {
  return registry.conditions.flatMap((c) => {
    const typing = facts.typing[c.key];
    if (!typing) fail(`no typing for condition ${c.key}`);
    return field(c.key, {
      id: `f-${c.key}`, name: c.key, value: c.defaultText, mode: conditionMode(typing), option: c.option,
      label: `fields.${c.key}.label`, unit: optional(`fields.${c.key}.unit`), placeholder: optional(`fields.${c.key}.placeholder`),
    });
  });
}

// The conditions form's other inputs (every question's seed, balls per 100 yen).
function conditionsInput(key) {
  const input = registry.questions.flatMap((q) => q.inputs).find((i) => i.key === key);
  if (!input) fail(`no input ${key} in the registry`);
  return field(key, {
    id: `f-${key}`, name: key, value: input.default ?? "", mode: input.kind === "seed" ? "numeric" : "decimal",
    label: `${key}.label`, unit: optional(`${key}.unit`), placeholder: optional(`${key}.placeholder`),
  });
}

const capitalised = (text) => text[0].toUpperCase() + text.slice(1);

// A pane's inputs of `question`: its runs at the page's count, a grid
// (NAME=FROM:TO:STEP) as one input for each bound, the others at their
// default or the page's example.
function paneFields(questionName, prefix, form, blank, only, plain = false) {
  const question = registry.questions.find((q) => q.name === questionName);
  if (!question) fail(`no question ${questionName} in the registry`);
  const inputs = question.inputs.filter((i) => !NOT_IN_PANES.has(i.kind) && (only.length === 0 || only.includes(i.key)));
  if (only.some((key) => !inputs.some((i) => i.key === key))) fail(`${questionName} lacks one of ${only.join(" ")}`);
  return inputs.flatMap((input) => {
    const first = input.key === "runs" && question.pageRuns > 0 ? String(question.pageRuns) : input.default ?? input.pageText ?? "";
    const grid = plain ? null : /^[A-Z]+=([A-Z:]+)$/.exec(input.valueName ?? "");
    const parts = grid ? grid[1].split(":").map((part, i) => ({
      key: part.toLowerCase(), option: part.toLowerCase(), value: first.replace(/^[^=]*=/, "").split(":")[i] ?? "", mode: "decimal",
    })) : [{
      key: input.key, option: input.option, value: first,
      // Counts and yen take digits (and commas); a spin rate takes a point.
      mode: input.kind === "text" && input.valueName === "RATE" ? "decimal" : "numeric",
    }];
    return parts.flatMap((part) => {
      const kept = KEPT[`${questionName}.${part.key}`];
      return field(`${prefix}.${part.key}`, {
        // A plain pane's ids have its whole name: no initial of another's.
        id: kept ? kept.id : `${plain ? prefix : prefix[0]}-${part.option}`,
        name: kept ? kept.name : `${prefix}${capitalised(part.key)}`,
        value: blank ? "" : part.value, mode: part.mode, form, key: plain ? part.key : undefined,
        label: `${prefix}Fields.${part.key}`, unit: optional(`${prefix}Units.${part.key}`),
        placeholder: optional(`${prefix}Placeholders.${part.key}`),
      });
    });
  });
}

function figureFields() {
  return facts.figures.map(({ key }) =>
    `<div class="figure"><dt data-text="figures.${key}.label">${shown(`figures.${key}.label`)}</dt><dd><span class="value" ` +
    `data-figure="${key}"></span><span class="unit" data-text="figures.${key}.unit">${shown(`figures.${key}.unit`)}</span></dd></div>`);
}

// The questions a pane of the template shows, and those shown elsewhere.
const placed = new Set([...template.matchAll(/<!--@(?:inputs|elsewhere) ([^>]*?)-->/g)]
  .flatMap(([whole, args]) => (whole.startsWith("<!--@inputs") ? [args.split(" ")[0]] : args.split(" "))));
template = template.replace(/^[ \t]*<!--@elsewhere [^>]*-->\n/gm, "");
const plainQuestions = registry.questions.filter((q) => !placed.has(q.name)).map((q) => q.name);

const tabs = () => plainQuestions.map((name) =>
  `<button type="button" class="tab" data-pane="${name}" data-text="tabs.${name}">${shown(`tabs.${name}`)}</button>`);

// A plain pane: what the question asks (its intro, if the catalogue has
// one), its inputs, its start, and its answer: its plot where it has one,
// and the command line's JSON.
const panes = () => plainQuestions.flatMap((name) => [
  `<section id="pane-${name}" class="pane" data-pane="${name}" data-question="${name}" hidden>`,
  ...(has(`${name}Intro`) ? [`  <p class="intro" data-text="${name}Intro">${shown(`${name}Intro`)}</p>`] : []),
  "  <div class=\"fields\">",
  ...paneFields(name, name, name, false, [], true).map((line) => `    ${line}`),
  "  </div>",
  `  <form id="${name}" autocomplete="off" novalidate>`,
  `    <div class="actions"><button type="submit" id="${name}-start" data-text="${name}Start">${shown(`${name}Start`)}</button></div>`,
  "  </form>",
  `  <div id="${name}-result" hidden>`,
  `    <h3 class="answer-machine" data-answer-machine="${name}" hidden></h3>`,
  `    <div id="${name}-chart" class="chart"></div>`,
  `    <p class="small"><a id="${name}-json" href="" download="${name}.json" data-text="reportJson">${shown("reportJson")}</a></p>`,
  `    <p><a id="${name}-share" href="" hidden data-text="share">${shown("share")}</a></p>`,
  "  </div>",
  "</section>",
]);

const html = template.replace(/^([ \t]*)<!--@(conditions|input|inputs|figures|tabs|panes)((?: [^ >-][^ >]*)*)-->\n/gm, (_, indent, directive, args) => {
  const words = args.trim() === "" ? [] : args.trim().split(" ");
  let lines;
  if (directive === "conditions") lines = conditionFields();
  else if (directive === "input") lines = conditionsInput(words[0]);
  else if (directive === "figures") lines = figureFields();
  else if (directive === "tabs") lines = tabs();
  else if (directive === "panes") lines = panes();
  else {
    const [question, prefix, form, ...rest] = words;
    const blank = rest[0] === "blank";
    lines = paneFields(question, prefix, form, blank, blank ? rest.slice(1) : rest);
  }
  return lines.map((line) => `${indent}${line}\n`).join("");
});
if (/<!--@/.test(html)) fail(`a directive is left: ${/<!--@[^>]*>/.exec(html)[0]}`);
fs.writeFileSync(output, html);
fs.writeFileSync(factsOutput, `${JSON.stringify(facts, null, 2)}\n`);
