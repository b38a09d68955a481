#include "engine/backend/web/WebStorage.h"

#include <emscripten/emscripten.h>

namespace {

// clang-format off
EM_JS(void, MountStorage, (const char* path), {
    const folder = UTF8ToString(path);
    Module.storage = {ready: false, busy: false, again: false, saved: 0};
    FS.mkdirTree(folder);
    FS.mount(IDBFS, {}, folder);
    FS.syncfs(true, function(error) {
        if (error) console.warn("Saved settings could not be read; using defaults: " + error);
        Module.storage.ready = true;
    });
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
            if (storage.again) run();
            else storage.saved += 1;
        });
    };
    run();
});
// clang-format on

}  // namespace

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

}  // namespace engine
