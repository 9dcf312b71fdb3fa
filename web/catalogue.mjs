// Writes OUTPUT, the page's messages.js, from the catalogues JA and EN: the
// page's own lines ("page.*" keys), each file's as one JavaScript string,
// which i18n.js reads line by line as the library reads the whole files.
// The other lines (the command line's texts) are not sent to the page.
//
//   node catalogue.mjs JA.txt EN.txt OUTPUT
//
// As a module it gives pageTexts, the page's texts read at build time (the
// form's maker) and by the page's tests.
import fs from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";

// The page's texts of a catalogue (the file's text), by their keys without
// "page.", read as i18n.js reads them: the first line of a key holds; in a
// text "\n" is a line break and "\\" a backslash.
export function pageTexts(catalogue) {
  const texts = new Map();
  for (const raw of catalogue.split("\n")) {
    const line = raw.trim();
    const equals = line.indexOf(" = ");
    if (!line.startsWith("page.") || equals < 0) continue;
    const key = line.slice(5, equals).trim();
    if (!texts.has(key)) texts.set(key, line.slice(equals + 3).replace(/\\([n\\])/g, (_, c) => (c === "n" ? "\n" : "\\")));
  }
  return texts;
}

if (process.argv[1] && import.meta.url === pathToFileURL(path.resolve(process.argv[1])).href) {
  const [ja, en, output] = process.argv.slice(2);
  const pageLines = (file) =>
    fs.readFileSync(file, "utf8").replace(/\r/g, "").split("\n").filter((line) => /^[ \t]*page\./.test(line))
      .map((line) => `${line}\n`).join("");
  fs.writeFileSync(output,
    "// Made at build time from the message catalogues (render/messages).\n" +
    '"use strict";\n' +
    `const PACHISIM_CATALOGUES = {\n  ja: ${JSON.stringify(pageLines(ja))},\n  en: ${JSON.stringify(pageLines(en))},\n};\n`);
}
