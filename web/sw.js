// The service worker: keeps one build of the site for offline use, in a cache of its own. It answers the
// page and the content-named files (NAME.HASH.EXT) from that cache and leaves every other request, the
// question request above all, to the network, so that the app's own working copy stays the offline store.
// A new build installs beside the running one and takes over at the next launch, never under a quiz.
'use strict';

const kBuild = '{{build}}';
const kPrefix = 'numbrook-';
const kCache = kPrefix + kBuild;
// What every launch needs, fetched at install; the rest is kept as the page fetches it.
const kCore = {{core}};
// Every content-named file of this build: what an older build's cache holds under these names is the same.
const kFiles = new Set({{all}});
const kContentNamed = /\.[0-9a-f]{8,}\.[A-Za-z0-9]+$/;
const kPage = 'index.html';

const scopePath = new URL(self.registration.scope).pathname;
const siteName = (url) => (url.pathname.startsWith(scopePath) ? url.pathname.slice(scopePath.length) : null);

async function fromOlderBuilds(name) {
  for (const key of await caches.keys()) {
    if (key === kCache || !key.startsWith(kPrefix))
      continue;
    const found = await (await caches.open(key)).match(name);
    if (found)
      return found;
  }
  return undefined;
}

// The page of this build only: a page of another build (the site changed again meanwhile) fails the
// install, and the browser tries again with the worker that goes with it.
async function keepPage(cache) {
  const response = await fetch(kPage, { cache: 'no-cache' });
  const text = response.ok ? await response.clone().text() : '';
  if (!text.includes(`<meta name="numbrook-build" content="${kBuild}">`))
    throw new Error(`numbrook: ${kPage} is not of build ${kBuild}`);
  await cache.put(kPage, response);
}

async function install() {
  const cache = await caches.open(kCache);
  await keepPage(cache);
  for (const name of kCore) {
    if (await cache.match(name))
      continue;
    // A content name is its content: whatever the browser's cache holds under it is right, however old.
    const response = (await fromOlderBuilds(name)) || (await fetch(name, { cache: 'force-cache' }));
    if (!response.ok)
      throw new Error(`numbrook: ${name} answered ${response.status}`);
    await cache.put(name, response);
  }
  // What an older build kept at run time and this build names alike (a picture, a font) comes along.
  for (const key of await caches.keys()) {
    if (key === kCache || !key.startsWith(kPrefix))
      continue;
    const older = await caches.open(key);
    for (const request of await older.keys()) {
      const name = siteName(new URL(request.url));
      if (name && kFiles.has(name) && !(await cache.match(name)))
        await cache.put(name, await older.match(request));
    }
  }
}

// A failed install leaves nothing behind; the browser tries again at a later visit.
self.addEventListener('install', (event) => event.waitUntil(install().catch(async (e) => {
  await caches.delete(kCache);
  throw e;
})));

// Only once no page of the old build is open: the caches of older builds go, and a first visit's page
// comes under this worker, so that what it fetches from now on is kept too.
self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const key of await caches.keys())
      if (key !== kCache && key.startsWith(kPrefix))
        await caches.delete(key);
    await self.clients.claim();
  })());
});

async function contentNamed(request) {
  const cache = await caches.open(kCache);
  const kept = await cache.match(request, { ignoreSearch: true });
  if (kept)
    return kept;
  const response = await fetch(request);
  if (response.ok && response.type === 'basic')
    await cache.put(request, response.clone());
  return response;
}

// The page is this build's, from the cache, whatever the address's query; the network only before it
// is kept.
async function page(request) {
  const kept = await (await caches.open(kCache)).match(kPage);
  return kept || fetch(request);
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET')
    return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin)
    return;
  const name = siteName(url);
  if (request.mode === 'navigate' && (name === '' || name === kPage)) {
    event.respondWith(page(request));
    return;
  }
  if (name !== null && kContentNamed.test(name))
    event.respondWith(contentNamed(request));
});

// A page that is launching asks a waiting worker to take over: it does when that page is the app's only
// one, since nothing runs in it yet; otherwise the page starts the build the others run.
async function launching(source) {
  const windows = await self.clients.matchAll({ type: 'window', includeUncontrolled: true });
  if (windows.length <= 1)
    await self.skipWaiting();
  else if (source)
    source.postMessage({ type: 'stay' });
}

// The page names what it fetched before this worker controlled it (a first visit): kept now, mostly from
// the browser's own cache.
self.addEventListener('message', (event) => {
  const data = event.data || {};
  if (data.type === 'launch') {
    event.waitUntil(launching(event.source));
    return;
  }
  if (data.type !== 'keep' || !Array.isArray(data.urls))
    return;
  event.waitUntil((async () => {
    const cache = await caches.open(kCache);
    for (const href of data.urls) {
      const url = new URL(href, self.location.href);
      const name = url.origin === self.location.origin ? siteName(url) : null;
      if (name === null || !kContentNamed.test(name) || (await cache.match(name)))
        continue;
      try {
        const response = await fetch(name, { cache: 'force-cache' });
        if (response.ok)
          await cache.put(name, response);
      } catch (e) {
        // Offline again: kept the next time it is fetched.
      }
    }
    if (event.source)
      event.source.postMessage({ type: 'kept' });
  })());
});
