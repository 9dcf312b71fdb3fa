// The page's texts: the "page.*" messages of the catalogues in messages.js,
// read as the library reads them. A line is "key = text" ("#" starts a
// comment); in the text "\n" is a line break and "\\" a backslash, and
// "{0}", "{1}", ... stand for the arguments ("{{" is a "{").
"use strict";

const PACHISIM_PAGE = (() => {
  function unescaped(text) {
    return text.replace(/\\([n\\])/g, (_, c) => (c === "n" ? "\n" : "\\"));
  }

  function parse(catalogue) {
    const texts = new Map();
    for (const raw of catalogue.split("\n")) {
      const line = raw.replace(/^[ \t]+/, "").replace(/[ \t\r]+$/, "");
      if (line === "" || line[0] === "#") continue;
      const equals = line.indexOf(" = ");
      if (equals < 0) continue;
      const key = line.slice(0, equals).replace(/^[ \t]+|[ \t]+$/g, "");
      if (!texts.has(key)) texts.set(key, unescaped(line.slice(equals + 3)));
    }
    return texts;
  }

  const catalogues = { ja: parse(PACHISIM_CATALOGUES.ja), en: parse(PACHISIM_CATALOGUES.en) };

  // The page's text `key` ("page." and `key` in the catalogue) in `language`
  // with its arguments; the key itself when the catalogue lacks it.
  function text(language, key, ...args) {
    const found = catalogues[language].get(`page.${key}`);
    if (found === undefined) return key;
    return found.replace(/\{\{|\{(\d+)\}/g, (whole, index) =>
      whole === "{{" ? "{" : Number(index) < args.length ? String(args[Number(index)]) : whole);
  }

  return { languages: Object.keys(catalogues), text };
})();
