// The page's offline worker. It keeps this version's files in a cache named by the version and
// serves them from there, so a visit without network still starts the game. A new version is
// fetched whole into its own cache while the old one keeps serving; it takes over only when the
// page asks (the player tapped the update notice) or no page of the old one is open, and then
// deletes the old caches, so old and new files are never mixed.
const VERSION = "@VERSION@";
const CACHE = "powerlane-" + VERSION;
const FILES = [@FILES@];

self.addEventListener("install", (event) => {
    // The page of this version has put in the big files it downloaded; the rest come from the
    // server, checked past the browser's own cache so no stale copy slips in.
    event.waitUntil(caches.open(CACHE).then((cache) => Promise.all(FILES.map((file) =>
        cache.match(file).then((held) => held || cache.add(new Request(file, { cache: "no-cache" })))))));
});

self.addEventListener("activate", (event) => {
    event.waitUntil(caches.keys()
        .then((names) => Promise.all(names.filter((name) => name.startsWith("powerlane-") && name !== CACHE)
            .map((name) => caches.delete(name))))
        .then(() => self.clients.claim()));
});

self.addEventListener("message", (event) => {
    if (event.data === "update") self.skipWaiting();
});

self.addEventListener("fetch", (event) => {
    const request = event.request;
    if (request.method !== "GET") return;
    const url = new URL(request.url);
    if (url.origin !== self.location.origin) return;
    const scope = new URL(self.registration.scope);
    let file = url.pathname.startsWith(scope.pathname) ? url.pathname.slice(scope.pathname.length) : null;
    if (file === "") file = "index.html";
    if (file === null || !FILES.includes(file)) return;
    event.respondWith(caches.open(CACHE).then((cache) => cache.match(file))
        .then((cached) => cached || fetch(request)));
});
