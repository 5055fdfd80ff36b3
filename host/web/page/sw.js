// The page's offline worker (docs/web-host.md, "Offline"). host/web/make_site.py writes the
// build's version and its files here: every file the game needs, with its SHA-256.
//
// - Installing keeps every file in a cache of the build's own (bellhop-VERSION), each checked
//   against its SHA-256, so the cache is this build's and nothing else. When any of them fails
//   (the network drops, the storage is full, a host serves another build's file) the install
//   fails, its cache is deleted, and the version running goes on as before.
// - A complete new version waits until the next launch: the page asks it to take over before it
//   loads any of the game (page.js), so a run is never half one build and half another.
// - Taking over deletes the caches of every other version.
// - The page and the game's files come from the cache; anything else (the QA scripts) from the
//   network, as without a worker.
'use strict';

const BUILD = @BUILD@;
const PREFIX = 'bellhop-';
const CACHE = PREFIX + BUILD.version;
const scope = new URL(self.registration.scope);
const KEPT = new Set(BUILD.files.map((file) => new URL(file.url, scope).href));
const PAGE = new URL('index.html', scope).href;

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');
}

// One file of the build, checked; content-named files may come from the browser's HTTP cache,
// the others (index.html, the manifest) are asked of the host again.
async function fetchChecked(file) {
  const named = /\.[0-9a-f]{12}\.[a-z]+$/.test(file.url);
  const response = await fetch(new Request(new URL(file.url, scope), { cache: named ? 'default' : 'no-cache' }));
  if (!response.ok) throw new Error(file.url + ': HTTP ' + response.status);
  const body = await response.arrayBuffer();
  if (hex(await crypto.subtle.digest('SHA-256', body)) !== file.sha256) {
    throw new Error(file.url + ' is not the file of version ' + BUILD.version);
  }
  const type = response.headers.get('Content-Type') || 'application/octet-stream';
  return new Response(body, { status: 200, headers: { 'Content-Type': type } });
}

async function precache() {
  const cache = await caches.open(CACHE);
  const checked = await Promise.all(BUILD.files.map(async (file) => [file, await fetchChecked(file)]));
  for (const [file, response] of checked) await cache.put(new URL(file.url, scope).href, response);
}

self.addEventListener('install', (event) => {
  event.waitUntil(precache().catch(async (error) => {
    await caches.delete(CACHE);
    console.log('sw: version ' + BUILD.version + ' not installed: ' + error.message);
    throw error;
  }));
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    const names = await caches.keys();
    await Promise.all(names.filter((name) => name.startsWith(PREFIX) && name !== CACHE)
                           .map((name) => caches.delete(name)));
    await self.clients.claim();
  })());
});

// The page asks a waiting version to take over at launch (page.js).
self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
  if (event.data === 'version' && event.ports[0]) event.ports[0].postMessage(BUILD.version);
});

async function fromCache(url) {
  const hit = await (await caches.open(CACHE)).match(url);
  return hit || fetch(url);
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== scope.origin) return;
  url.search = '';
  url.hash = '';
  if (request.mode === 'navigate' && (url.href === scope.href || url.href === PAGE)) {
    event.respondWith(fromCache(PAGE));
  } else if (KEPT.has(url.href)) {
    event.respondWith(fromCache(url.href));
  }
});
