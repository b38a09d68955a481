#pragma once

#include <filesystem>
#include <functional>

namespace engine {

// The browser's persistent storage (IndexedDB) as a folder of the file system. Files written
// there live in memory until Persist copies the whole folder over in one transaction, so the
// stored copy is always the state after some complete save.
class WebStorage {
public:
    // Mounts the folder and starts reading the stored copy into it; Ready says when it is in.
    static void Mount(const std::filesystem::path& folder);
    static bool Ready();
    // Starts copying the folder to storage; a call while a copy runs starts one more after it.
    static void Persist();
    // Another tab of the same page stored its files, and they are now in the folder (files of
    // this tab that were being stored are never written over).
    static void SetChangedListener(std::function<void()> listener);
};

}  // namespace engine
