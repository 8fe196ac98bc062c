// Keeps the page and its module, so that the page opens and converts without a network. The
// cache is named after the build; an older build's cache goes once this one is active.
'use strict';

const CACHE = 'quorvel-@BUILD@';
const FILES = [
    './', 'index.html', 'page.css', 'page.js', 'worker.js', 'quorvel-web.js', 'quorvel-web.wasm',
    'vendor/fflate.js',
];

self.addEventListener('install', (event) => {
    event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
    event.waitUntil(caches.keys()
        .then((keys) => Promise.all(keys.filter((key) => key !== CACHE).map((key) => caches.delete(key))))
        .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
    if (event.request.method !== 'GET') return;
    event.respondWith(caches.open(CACHE)
        .then((cache) => cache.match(event.request, { ignoreSearch: true }))
        .then((cached) => cached || fetch(event.request)));
});
