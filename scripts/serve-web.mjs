#!/usr/bin/env node
// Serves the built page (build/web) on loopback as a careful static host
// would: the precompressed copy (NAME.br, NAME.gz) that the browser accepts,
// with Vary: Accept-Encoding; files with a digest in their name cached for
// a year as immutable, index.html and sw.js checked on every use (no-cache);
// ETag and Last-Modified, with 304 for an unchanged file.
//
//   node scripts/serve-web.mjs [--dir DIR] [--port PORT] [--rate BYTES_PER_SECOND] [--delay MS]
//
// --rate shares one rate between all responses, and --delay waits before
// each one (a round trip): together a slow phone network, which the
// browser's own throttling cannot give a worker's downloads. It prints
// "serving URL" when ready. As a module, serve(options) returns {url, stop,
// log}; log lists every response: [path, status, encoding, bytes sent].
import crypto from "node:crypto";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import { fileURLToPath } from "node:url";

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".wasm": "application/wasm",
  ".svg": "image/svg+xml",
  ".png": "image/png",
  ".webmanifest": "application/manifest+json",
  ".json": "application/json",
};
const DIGESTED = /\.[0-9a-f]{10}\.[a-z]+$/;

// A shared link: every chunk of every response waits for its turn at `rate`
// bytes a second.
function link(rate) {
  let free = 0;  // when the link is next free, in ms
  return async (bytes) => {
    if (!rate) return;
    const now = performance.now();
    const start = Math.max(now, free);
    free = start + (1000 * bytes) / rate;
    await new Promise((resolve) => setTimeout(resolve, free - now));
  };
}

// With `gate`, every request waits until release() answers the requests
// held at that moment; held() lists their paths. A test sees the page's
// requests in rounds: those it makes before any answer, then those that the
// answers lead to, and so on.
// `encodings`: the precompressed copies it may send, best first.
export async function serve({ dir, port = 0, rate = 0, delay = 0, gate = false, encodings = ["br", "gzip"] }) {
  const root = path.resolve(dir);
  const send = link(rate);
  const log = [];
  const waiting = [];
  const server = http.createServer(async (request, response) => {
    let status = 200;
    let encoding = "identity";
    let sent = 0;
    try {
      if (gate) await new Promise((resolve) => waiting.push({ path: request.url, resolve }));
      if (delay) await new Promise((resolve) => setTimeout(resolve, delay));
      const url = new URL(request.url, "http://localhost");
      let name = decodeURIComponent(url.pathname);
      if (name.endsWith("/")) name += "index.html";
      const file = path.join(root, path.normalize(name));
      if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile() ||
          /\.(gz|br)$/.test(file)) {
        status = 404;
        response.writeHead(404, { "Content-Type": "text/plain; charset=utf-8" });
        response.end("not found\n");
        return;
      }
      const accepted = String(request.headers["accept-encoding"] || "");
      let body = file;
      for (const name of encodings) {
        const suffix = { br: ".br", gzip: ".gz" }[name];
        if (new RegExp(`\\b${name}\\b`).test(accepted) && fs.existsSync(file + suffix)) {
          body = file + suffix;
          encoding = name;
          break;
        }
      }
      const stat = fs.statSync(body);
      const data = fs.readFileSync(body);
      const tag = `"${crypto.createHash("sha256").update(data).digest("hex").slice(0, 20)}"`;
      const headers = {
        "Content-Type": TYPES[path.extname(file)] || "application/octet-stream",
        "Cache-Control": DIGESTED.test(file) ? "public, max-age=31536000, immutable" : "no-cache",
        "Vary": "Accept-Encoding",
        "ETag": tag,
        "Last-Modified": stat.mtime.toUTCString(),
      };
      if (encoding !== "identity") headers["Content-Encoding"] = encoding;
      if (request.headers["if-none-match"] === tag) {
        status = 304;
        response.writeHead(304, headers);
        response.end();
        return;
      }
      headers["Content-Length"] = data.length;
      response.writeHead(200, headers);
      if (request.method === "HEAD") {
        response.end();
        return;
      }
      for (let at = 0; at < data.length; at += 4096) {
        const chunk = data.subarray(at, at + 4096);
        await send(chunk.length);
        sent += chunk.length;
        if (!response.write(chunk)) await new Promise((resolve) => response.once("drain", resolve));
      }
      response.end();
    } catch (error) {
      if (!response.headersSent) {
        status = 500;
        response.writeHead(500);
      }
      response.end();
    } finally {
      log.push([request.url, status, encoding, sent]);
    }
  });
  await new Promise((resolve) => server.listen(port, "127.0.0.1", resolve));
  const url = `http://127.0.0.1:${server.address().port}/`;
  const stop = () => new Promise((resolve) => {
    for (const w of waiting.splice(0)) w.resolve();
    server.closeAllConnections();
    server.close(() => resolve());
  });
  const held = () => waiting.map((w) => w.path);
  const release = () => {
    for (const w of waiting.splice(0)) w.resolve();
  };
  return { url, stop, log, held, release };
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const options = { dir: "build/web", port: 8000, rate: 0, delay: 0 };
  const args = process.argv.slice(2);
  for (let i = 0; i < args.length; ++i) {
    const [name, inline] = args[i].split("=", 2);
    const value = inline ?? args[++i];
    const key = { "--dir": "dir", "--port": "port", "--rate": "rate", "--delay": "delay" }[name];
    if (!key || value === undefined) {
      console.error(`serve-web: unknown option ${args[i]}; use --dir, --port, --rate, --delay`);
      process.exit(2);
    }
    options[key] = key === "dir" ? value : Number(value);
  }
  if (!fs.existsSync(path.join(options.dir, "index.html"))) {
    console.error(`serve-web: ${options.dir} has no index.html; run make web first`);
    process.exit(1);
  }
  const { url } = await serve(options);
  console.log(`serving ${url}`);
}
