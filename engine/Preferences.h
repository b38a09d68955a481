#pragma once

#include <filesystem>
#include <functional>
#include <map>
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
// Every change is saved at once. A failed save is reported on the console; the new value still
// holds in memory for the rest of the run. Not thread-safe.
class Preferences {
public:
    // Loads the file if it exists; a missing file is an empty store. A file that is not a JSON
    // object of numbers (corrupt, truncated, wrong kinds, an integer outside the int range) is
    // moved aside to "<file>.corrupt", or "<file>.corrupt.1", ".2", ... when that name is taken,
    // so an earlier corrupt copy is never overwritten. One warning names both paths and the
    // store starts empty.
    // A file that exists but cannot be read (permissions, a folder in its place) is left as it
    // is: one warning, the store starts empty and keeps this run's changes in memory only.
    explicit Preferences(std::filesystem::path file);
    // A store kept in memory only (tests, and worlds that were given no file).
    Preferences() = default;

    // $XDG_CONFIG_HOME/powerlane/preferences.json, else ~/.config/powerlane/preferences.json.
    // XDG_CONFIG_HOME counts only when set to an absolute path; ~ is $HOME, or the current
    // folder when HOME is unset or empty.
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

    // Writes "<file>.tmp" (creating the folder if needed), flushes it to disk and renames it over
    // the file, so a crash or a failure leaves the previous file intact; a temporary left by a
    // save that was killed is removed first. Logs one error line and returns false on failure;
    // never throws. A store without a file has nothing to write; one whose file could not be
    // read writes nothing and returns false.
    bool Save();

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

private:
    using Value = std::variant<int, float>;

    void Load();
    void Set(std::string_view key, Value value);
    void SaveOrDefer();

    std::filesystem::path file_;
    bool keepFile_ = false;  // the file could not be read, so it must not be replaced
    std::map<std::string, Value, std::less<>> values_;
    bool deferred_ = false;
    bool pending_ = false;
};

}  // namespace engine
