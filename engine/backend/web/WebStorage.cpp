#include "engine/backend/web/WebStorage.h"

#include <functional>
#include <utility>

#include <emscripten/emscripten.h>

namespace {

// clang-format off
EM_JS(void, MountStorage, (const char* path), {
    const folder = UTF8ToString(path);
    const storage = {ready: false, busy: false, again: false, saved: 0, pulled: 0,
                     pulling: false, pullAgain: false, folder: folder, channel: null};
    Module.storage = storage;
    FS.mkdirTree(folder);
    FS.mount(IDBFS, {}, folder);
    // Entries as the database holds them, [name, entry] pairs, into the folder: those of its
    // files that differ from the copy here. Says whether any did, and names those that failed.
    storage.takeIn = function(stored, failed) {
        let changed = false;
        stored.slice().sort(function(a, b) { return a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0; })
            .forEach(function(item) {
                const name = item[0], entry = item[1];
                if (typeof name !== "string" || name.indexOf(folder + "/") !== 0 || !entry) return;
                try {
                    if (FS.isDir(entry.mode)) {
                        FS.mkdirTree(name, entry.mode);
                        return;
                    }
                    if (!FS.isFile(entry.mode)) return;
                    let local = null;
                    try { local = FS.stat(name); } catch (e) {}
                    if (local && local.mtime.getTime() === entry.timestamp.getTime()) return;
                    FS.writeFile(name, entry.contents);
                    FS.utime(name, entry.timestamp, entry.timestamp);
                    changed = true;
                } catch (e) {
                    if (failed) failed.push(name.substring(folder.length + 1));
                }
            });
        return changed;
    };
    const report = function(error) {
        // Some entries may have come in all the same: defaults only when nothing did.
        const read = FS.readdir(folder).filter(function(n) { return n !== "." && n !== ".."; });
        if (read.length === 0) console.warn("Saved settings could not be read; using defaults: " + error);
        else console.warn("Part of the saved settings could not be read (" + error + "); read " + read.join(", "));
    };
    // The page began reading the database while its files downloaded (index.html); what it read
    // is taken in as soon as it is there. Without it, the folder is read now.
    const early = typeof window === "object" ? window.powerlaneSaved : null;
    const readNow = function() {
        FS.syncfs(true, function(error) {
            if (error) report(error);
            storage.ready = true;
        });
    };
    const takeEarly = function() {
        if (early.entries === null) return readNow();
        const failed = [];
        storage.takeIn(early.entries, failed);
        if (failed.length > 0) report("could not write " + failed.join(", "));
        storage.ready = true;
    };
    if (!early || early.folder !== folder || early.store !== IDBFS.DB_STORE_NAME) readNow();
    else if (early.done) takeEarly();
    else early.read.then(takeEarly);
    // Another tab of the game that stores its settings says so; this one takes the stored copy
    // in before its next save merges with it.
    if (typeof BroadcastChannel === "function") {
        storage.channel = new BroadcastChannel("powerlane-storage:" + folder);
        storage.channel.onmessage = function() { Module.pullStorage(); };
    }
    Module.pullStorage = function() {
        if (!storage.ready || storage.busy || storage.pulling) {
            storage.pullAgain = true;
            return;
        }
        storage.pulling = true;
        storage.pullAgain = false;
        const done = function(changed) {
            storage.pulling = false;
            if (changed) {
                storage.pulled += 1;
                Module._powerlane_storage_changed();
            }
            if (storage.pullAgain) Module.pullStorage();
        };
        IDBFS.getDB(folder, function(error, db) {
            if (error) return done(false);
            const request = db.transaction([IDBFS.DB_STORE_NAME], "readonly")
                                .objectStore(IDBFS.DB_STORE_NAME).openCursor();
            const stored = [];
            request.onerror = function() { done(false); };
            request.onsuccess = function(event) {
                const cursor = event.target.result;
                if (cursor) {
                    stored.push([cursor.primaryKey, cursor.value]);
                    cursor.continue();
                    return;
                }
                // A save of this tab that began meanwhile is newer than what was read.
                if (storage.busy) {
                    storage.pullAgain = true;
                    return done(false);
                }
                done(storage.takeIn(stored));
            };
        });
    };
});

EM_JS(int, StorageReady, (), {
    return Module.storage && Module.storage.ready ? 1 : 0;
});

EM_JS(void, PersistStorage, (), {
    const storage = Module.storage;
    if (!storage || !storage.ready) return;
    if (storage.busy) {
        storage.again = true;
        return;
    }
    const run = function() {
        storage.busy = true;
        storage.again = false;
        FS.syncfs(false, function(error) {
            storage.busy = false;
            if (error) console.warn("Settings could not be stored: " + error);
            if (storage.again) return run();
            storage.saved += 1;
            if (storage.channel) storage.channel.postMessage("saved");
            if (storage.pullAgain) Module.pullStorage();
        });
    };
    run();
});
// clang-format on

std::function<void()>& ChangedListener() {
    static std::function<void()> listener;
    return listener;
}

}  // namespace

// Called by the page when another tab's save came in.
extern "C" EMSCRIPTEN_KEEPALIVE void powerlane_storage_changed() {
    if (ChangedListener()) {
        ChangedListener()();
    }
}

namespace engine {

void WebStorage::Mount(const std::filesystem::path& folder) {
    MountStorage(folder.c_str());
}

bool WebStorage::Ready() {
    return StorageReady() != 0;
}

void WebStorage::Persist() {
    PersistStorage();
}

void WebStorage::SetChangedListener(std::function<void()> listener) {
    ChangedListener() = std::move(listener);
}

}  // namespace engine
