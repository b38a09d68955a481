#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

// Small persistent settings (volumes, chosen input method, ...) kept as one JSON object of numbers,
// keys sorted so the file stays stable between saves: {"inputMethod": 0, "musicVolume": 0.5}.
//
// Values keep their kind: ints are written as JSON integers and floats always with a decimal
// point, so a float that happens to be integral still loads as a float, and floats read back
// bit-exact. Reading across kinds is allowed: GetFloat of an int converts it, GetInt of a float
// truncates toward zero (clamped to the int range).
//
// Every change is saved at once. Several copies of the game may share the file: a save re-reads
// it and writes back the union, this copy's own changes over what is stored, except that
// progress keeps the larger value. The first failed save is reported on the console, the
// following ones only once a save has succeeded again; the new values hold in memory for the
// rest of the run. Not thread-safe.
class Preferences {
public:
    // Loads the file if it exists; a missing file is an empty store. A file that is not a JSON
    // object of numbers (corrupt, truncated, wrong kinds, an integer outside the int range) is
    // moved aside to "<file>.corrupt", or "<file>.corrupt.1", ".2", ... when that name is taken,
    // so an earlier corrupt copy is never overwritten. One warning names both paths. When only
    // some entries are bad the others are kept and written back at once, and the warning names
    // the dropped keys; otherwise the store starts empty.
    // A file that exists but cannot be read (permissions, a folder in its place) is left as it
    // is: one warning, the store starts empty and keeps this run's changes in memory only.
    explicit Preferences(std::filesystem::path file);
    // A store kept in memory only (tests, and worlds that were given no file).
    Preferences() = default;

    // $XDG_CONFIG_HOME/powerlane/preferences.json, else ~/.config/powerlane/preferences.json.
    // XDG_CONFIG_HOME counts only when set to an absolute path; ~ is $HOME, which must be an
    // existing absolute folder. Without either: one warning and an empty path, a store kept in
    // memory only.
    static std::filesystem::path DefaultPath();

    const std::filesystem::path& path() const { return file_; }

    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    bool HasKey(std::string_view key) const;

    // A key that is not valid UTF-8, or a float that is NaN or infinite, cannot be written to JSON;
    // such a call logs an error and changes nothing.
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Merges with the stored file, writes a temporary of its own beside it (creating the folder
    // if needed), flushes it to disk and renames it over the file, so a crash or a failure
    // leaves the previous file intact; temporaries left by saves that were killed are removed
    // first. A file that is a link is saved at its target; a read-only file is left as it is.
    // Returns false on failure; never throws. A store without a file has nothing to write; one
    // whose file could not be read writes nothing and returns false.
    bool Save();

    // Takes in what another copy of the game stored since, as a save would, without writing.
    void Refresh();

    // While deferred, changes stay in memory until Flush (a slider being dragged changes a value
    // every frame). Ending the deferral writes what is pending.
    void SetDeferred(bool deferred);
    bool deferred() const { return deferred_; }
    bool pending() const { return pending_; }
    // Writes the pending changes, if any.
    bool Flush();

    // Called after every change this class makes on disk (a save, a corrupt file moved aside),
    // for storage that must be told to keep the files (the browser's). Null for none.
    static void SetWrittenListener(std::function<void()> listener);

    // Calls f(key, value) for every value in key order, with an int or a float as stored.
    template <typename F>
    void ForEach(F&& f) const {
        for (const auto& entry : values_) {
            // A named reference: clang does not let a lambda capture a structured binding.
            const auto& key = entry.first;
            std::visit([&](auto v) { f(key, v); }, entry.second);
        }
    }

    // Progress keys ("currentScene", "bestLevel.<map>") never fall when two copies merge.
    static bool IsProgressKey(std::string_view key);

private:
    using Value = std::variant<int, float>;
    using Values = std::map<std::string, Value, std::less<>>;

    void Load();
    void Set(std::string_view key, Value value);
    void SaveOrDefer();
    Values Merge(Values stored) const;
    bool SaveFailed(const std::string& why);

    std::filesystem::path file_;
    bool keepFile_ = false;  // the file could not be read, so it must not be replaced
    Values values_;
    // This run's changes since the last save, a deleted key as nothing.
    std::map<std::string, std::optional<Value>, std::less<>> changes_;
    bool cleared_ = false;     // DeleteAll since the last save
    bool saveFailed_ = false;  // a failure was reported; quiet until a save succeeds
    bool deferred_ = false;
    bool pending_ = false;
};

}  // namespace engine
