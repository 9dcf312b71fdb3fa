// The page's service worker: keeps the page and the engine module of this
// browser (sw.js?module=simd or scalar) in a cache of this build's version,
// so that the page works offline after the first visit. Every file but the
// page itself carries a digest of its content in its name, so a cached copy
// is never stale; the page is asked of the network first and taken from the
// cache only when the network fails. Each file is fetched with a check
// against the server (cache: "no-cache"), never blindly from the browser's
// HTTP cache, which may hold an older page. A new build brings a new version
// and the old cache is dropped.
"use strict";

const VERSION = "@VERSION@";
const CACHE = `pachisim-${VERSION}`;
const FILES = @FILES@;
const MODULES = @MODULES@;

const requested = new URL(self.location.href).searchParams.get("module");
const MODULE = Object.hasOwn(MODULES, requested) ? requested : "scalar";

self.addEventListener("install", (event) => {
  const requests = [...FILES, ...MODULES[MODULE]].map((file) => new Request(file, { cache: "no-cache" }));
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(requests)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) => Promise.all(names.filter((name) => name.startsWith("pachisim-") && name !== CACHE)
        .map((name) => caches.delete(name))))
      .then(() => self.clients.claim()),
  );
});

// The settings live in the query string, so the page is looked up without it.
self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  if (request.mode === "navigate") {
    event.respondWith(
      fetch(request, { cache: "no-cache" }).catch(() =>
        caches.open(CACHE).then((cache) => cache.match("./")).then((cached) => cached || Response.error())),
    );
    return;
  }
  event.respondWith(
    caches.open(CACHE).then((cache) =>
      cache.match(request, { ignoreSearch: true }).then((cached) => cached || fetch(request))),
  );
});
