// The page's service worker: keeps the page and both engine modules in a
// cache of this build's version, so that the page works offline after the
// first visit. Files come from the cache first; a new build brings a new
// version and the old cache is dropped.
"use strict";

const VERSION = "@VERSION@";
const CACHE = `pachisim-${VERSION}`;
const FILES = [
  "./",
@FILES@];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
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
  event.respondWith(
    caches.open(CACHE).then((cache) =>
      cache.match(request, { ignoreSearch: true }).then((cached) => cached || fetch(request))),
  );
});
