// Writes OUTPUT, the page's messages.js, from the catalogues JA and EN: the
// page's own lines ("page.*" keys), each file's as one JavaScript string,
// which i18n.js reads line by line as the library reads the whole files.
// The other lines (the command line's texts) are not sent to the page.
import fs from "node:fs";

const [ja, en, output] = process.argv.slice(2);
const pageLines = (file) =>
  fs.readFileSync(file, "utf8").replace(/\r/g, "").split("\n").filter((line) => /^[ \t]*page\./.test(line))
    .map((line) => `${line}\n`).join("");
fs.writeFileSync(output,
  "// Made at build time from the message catalogues (render/messages).\n" +
  '"use strict";\n' +
  `const PACHISIM_CATALOGUES = {\n  ja: ${JSON.stringify(pageLines(ja))},\n  en: ${JSON.stringify(pageLines(en))},\n};\n`);
