// Lays out the site: copies the page's files from STAGE into SITE, every
// file but index.html and sw.js under a name with a digest of its content
// (app.js becomes app.0123456789.js), with every reference to it rewritten
// in the files that name it, so that a browser can keep such a file for as
// long as it likes and an update can never mix old and new files. sw.js
// gets the version and the list of what it keeps offline. The page's scripts
// and style sheet are minified (below). Every file is
// written beside a gzip and a brotli copy (NAME.gz, NAME.br) for servers
// that hand out precompressed files. Old digests of these files are removed.
//
//   NODE_PATH=/usr/share/nodejs node layout.mjs STAGE SITE
import crypto from "node:crypto";
import fs from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";
import zlib from "node:zlib";

const [stage, site] = process.argv.slice(2);

// In the order in which they name each other: a file comes after every file
// whose name it holds, so its digest covers the names it refers to.
const HASHED = [
  "pachisim-simd.wasm", "pachisim-scalar.wasm", "worker.js",
  "messages.js", "i18n.js", "style.css", "icon.svg", "icon-192.png", "icon-512.png", "manifest.webmanifest",
  "sheet.js", "app.js",
];
// The module files that only the browsers of one kind need.
const MODULE_FILES = { simd: ["pachisim-simd.wasm"], scalar: ["pachisim-scalar.wasm"] };
const TEXT = /\.(html|js|css|svg|webmanifest)$/;

const names = new Map();  // a staged name -> its name in the site
const contents = new Map();

// The text with every quoted name of a file laid out so far replaced.
function rewritten(text) {
  for (const [from, to] of names) text = text.split(`"${from}"`).join(`"${to}"`);
  return text;
}

// The page's own scripts and its style sheet are sent minified (the sources
// keep their comments, layout and names). The scripts go through terser,
// compressed and with their local names shortened. Only local names change:
// every script is a classic script whose top-level names are the globals
// that the other scripts, the worker's messages and the tests look up, and
// terser keeps those, as it keeps every property name. The style sheet goes
// through clean-css at its first level, which only drops what a browser
// ignores (comments, spaces, the last semicolon of a rule) and writes values
// shorter; it never merges or moves rules. Both are Debian's node modules,
// found through NODE_PATH (the build sets it); without them no site is laid
// out, since it would differ in its bytes.
const OWN_SCRIPTS = new Set(["app.js", "i18n.js", "messages.js", "sheet.js", "worker.js"]);
const STYLE_SHEETS = new Set(["style.css"]);
const require = createRequire(import.meta.url);
function nodeModule(name, packageName) {
  try {
    return require(name);
  } catch {
    process.stderr.write(`layout.mjs: ${name} is missing: the site is minified with it (Debian's ${packageName}, ` +
      "scripts/install-deps web; node finds it in NODE_PATH, e.g. /usr/share/nodejs)\n");
    process.exit(1);
  }
}
const terser = nodeModule("terser", "terser");
const CleanCSS = nodeModule("clean-css", "node-clean-css");

function failed(name, why) {
  process.stderr.write(`layout.mjs: ${name} cannot be minified: ${why}\n`);
  process.exit(1);
}

async function minified(name, text) {
  if (STYLE_SHEETS.has(name)) {
    const css = new CleanCSS({ level: 1 }).minify(text);
    if (css.errors.length || css.warnings.length) failed(name, [...css.errors, ...css.warnings].join("; "));
    return Buffer.from(css.styles);
  }
  const options = { ecma: 2020, compress: { ecma: 2020 }, mangle: true, format: { ecma: 2020 } };
  try {
    return Buffer.from((await terser.minify(text, options)).code);
  } catch (error) {
    failed(name, error.message);
  }
}

async function read(name) {
  let data = fs.readFileSync(path.join(stage, name));
  // The worker's file begins with the engine module's JavaScript.
  if (name === "worker.js") data = Buffer.concat([fs.readFileSync(path.join(stage, "pachisim-simd.js")), Buffer.from("\n"), data]);
  if (!TEXT.test(name)) return data;
  const text = rewritten(data.toString("utf8"));
  return OWN_SCRIPTS.has(name) || STYLE_SHEETS.has(name) ? minified(name, text) : Buffer.from(text);
}

for (const name of HASHED) {
  if (!fs.existsSync(path.join(stage, name))) continue;
  const data = await read(name);
  const digest = crypto.createHash("sha256").update(data).digest("hex").slice(0, 10);
  const dot = name.indexOf(".");
  const hashed = `${name.slice(0, dot)}.${digest}${name.slice(dot)}`;
  names.set(name, hashed);
  contents.set(hashed, data);
}
contents.set("index.html", await read("index.html"));

// The service worker: a version made of every digest, the files that every
// browser keeps and those of each module.
const kept = ["./", ...[...names].filter(([from]) => !Object.values(MODULE_FILES).flat().includes(from))
  .filter(([from]) => !/^icon-\d+\.png$/.test(from)).map(([, to]) => `./${to}`)];
const modules = Object.fromEntries(Object.entries(MODULE_FILES).map(([kind, files]) =>
  [kind, files.map((file) => `./${names.get(file)}`)]));
const version = crypto.createHash("sha256").update([...names.values(), contents.get("index.html")].join("\n"))
  .digest("hex").slice(0, 16);
contents.set("sw.js", Buffer.from(fs.readFileSync(path.join(stage, "sw.js"), "utf8")
  .replace("@VERSION@", version)
  .replace("@FILES@", JSON.stringify(kept, null, 2))
  .replace("@MODULES@", JSON.stringify(modules, null, 2))));

// Old digests of these files (and their compressed copies) go; nothing else
// in SITE is touched.
fs.mkdirSync(site, { recursive: true });
const ours = new RegExp(`^(${HASHED.map((n) => n.slice(0, n.indexOf(".")).replace(/[-]/g, "\\-")).join("|")})` +
  "\\.[0-9a-f]{10}\\.[a-z]+(\\.gz|\\.br)?$");
const undigested = new Set([...HASHED, "pachisim-simd.js", "pachisim-scalar.js"].flatMap((n) => [n, `${n}.gz`, `${n}.br`]));
for (const old of fs.readdirSync(site)) {
  const stale = ours.test(old) && !contents.has(old.replace(/\.(gz|br)$/, ""));
  if (stale || undigested.has(old)) fs.rmSync(path.join(site, old));
}

for (const [name, data] of contents) {
  const file = path.join(site, name);
  // Unchanged files keep their time, so that a server's validators stay.
  if (!fs.existsSync(file) || !fs.readFileSync(file).equals(data)) fs.writeFileSync(file, data);
  const copies = {
    gz: () => zlib.gzipSync(data, { level: 9 }),
    br: () => zlib.brotliCompressSync(data, {
      params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: data.length },
    }),
  };
  for (const [suffix, compress] of Object.entries(copies)) {
    const copy = `${file}.${suffix}`;
    if (fs.existsSync(copy) && fs.statSync(copy).mtimeMs >= fs.statSync(file).mtimeMs) continue;
    fs.writeFileSync(copy, compress());
  }
}
