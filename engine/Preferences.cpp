#include "engine/Preferences.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <optional>
#include <system_error>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/Console.h"
#include "engine/FileRead.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using Values = std::map<std::string, std::variant<int, float>, std::less<>>;

std::string ErrnoMessage(int error) {
    return std::error_code(error, std::generic_category()).message();
}

// A handful of numbers; a file far larger than that is not one the game wrote.
constexpr size_t kMaxFileBytes = 1024 * 1024;

// Anything but an object of numbers that fit their kind is refused as a whole: guessing at a
// half-understood file would silently hand the game wrong settings.
std::optional<Values> Parse(const std::string& text) {
    nlohmann::json json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded() || !json.is_object()) {
        return std::nullopt;
    }
    Values values;
    for (auto it = json.begin(); it != json.end(); ++it) {
        const nlohmann::json& value = it.value();
        if (value.is_number_unsigned()) {
            auto number = value.get<std::uint64_t>();
            if (number > static_cast<std::uint64_t>(INT_MAX)) {
                return std::nullopt;
            }
            values.emplace(it.key(), static_cast<int>(number));
        } else if (value.is_number_integer()) {
            auto number = value.get<std::int64_t>();
            if (number < INT_MIN || number > INT_MAX) {
                return std::nullopt;
            }
            values.emplace(it.key(), static_cast<int>(number));
        } else if (value.is_number_float()) {
            // Overflowing literals such as 1e999 parse as infinity.
            double number = value.get<double>();
            if (!std::isfinite(number) || std::fabs(number) > FLT_MAX) {
                return std::nullopt;
            }
            values.emplace(it.key(), static_cast<float>(number));
        } else {
            return std::nullopt;
        }
    }
    return values;
}

std::string Serialize(const Values& values) {
    nlohmann::json json = nlohmann::json::object();
    for (const auto& [key, value] : values) {
        if (const int* number = std::get_if<int>(&value)) {
            json[key] = *number;
        } else {
            // As a double nlohmann writes the shortest text that reads back to the same bits, and
            // always with a decimal point, so 1.0f does not come back as an int.
            json[key] = static_cast<double>(std::get<float>(value));
        }
    }
    return json.dump(4) + "\n";
}

bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        text.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Without this the rename itself may not survive a power cut. Best effort.
void SyncFolder(const fs::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Returns why the write failed, or nothing on success.
std::optional<std::string> WriteAtomically(const fs::path& file, std::string_view text) {
    const fs::path folder = file.parent_path();
    if (!folder.empty()) {
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec) {
            return fmt::format("cannot create folder {}: {}", folder.string(), ec.message());
        }
    }
    fs::path temp = file;
    temp += ".tmp";
    // A save killed half-way leaves its temporary behind, possibly read-only or replaced by a
    // link; remove it and make a fresh one, never writing through whatever stands there.
    if (::unlink(temp.c_str()) != 0 && errno != ENOENT) {
        return fmt::format("cannot remove the stale {}: {}", temp.string(), ErrnoMessage(errno));
    }
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        return fmt::format("cannot create {}: {}", temp.string(), ErrnoMessage(errno));
    }
    auto fail = [&](std::string_view what, bool closed) {
        int error = errno;
        if (!closed) {
            ::close(fd);
        }
        ::unlink(temp.c_str());
        return fmt::format("{} {}: {}", what, temp.string(), ErrnoMessage(error));
    };
    if (!WriteAll(fd, text)) {
        return fail("cannot write", false);
    }
    if (::fsync(fd) != 0) {
        return fail("cannot flush", false);
    }
    if (::close(fd) != 0) {
        return fail("cannot close", true);
    }
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        int error = errno;
        ::unlink(temp.c_str());
        return fmt::format("cannot replace it with {}: {}", temp.string(), ErrnoMessage(error));
    }
    SyncFolder(folder);
    return std::nullopt;
}

// nlohmann refuses to write invalid UTF-8; better to refuse the key than every later save.
bool IsWritableKey(std::string_view key) {
    try {
        (void)nlohmann::json(std::string(key)).dump();
        return true;
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

std::function<void()>& WrittenListener() {
    static std::function<void()> listener;
    return listener;
}

void Written() {
    if (WrittenListener()) {
        WrittenListener()();
    }
}

}  // namespace

void Preferences::SetWrittenListener(std::function<void()> listener) {
    WrittenListener() = std::move(listener);
}

Preferences::Preferences(std::filesystem::path file) : file_(std::move(file)) {
    Load();
}

std::filesystem::path Preferences::DefaultPath() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    fs::path config;
    if (xdg != nullptr && *xdg != '\0' && fs::path(xdg).is_absolute()) {
        config = xdg;
    } else {
        const char* home = std::getenv("HOME");
        fs::path base;
        if (home != nullptr && *home != '\0') {
            base = home;
        } else {
            std::error_code ec;
            base = fs::current_path(ec);
        }
        config = base / ".config";
    }
    return config / "powerlane" / "preferences.json";
}

void Preferences::Load() {
    std::error_code ec;
    const fs::file_status status = fs::status(file_, ec);
    if (status.type() == fs::file_type::not_found) {
        return;
    }
    // Unreadable is not corrupt: the file may be fine and is the only record of the player's
    // progress, so it stays as it is, and nothing is written over it this run.
    auto keepUnread = [&](const std::string& reason) {
        keepFile_ = true;
        Console::Warning(fmt::format(
            "Cannot read preferences {}: {}; using defaults, and this run's changes will not be "
            "saved",
            file_.string(), reason));
    };
    if (ec || !fs::is_regular_file(status)) {
        keepUnread(ec ? ec.message() : "not a regular file");
        return;
    }
    std::string text;
    if (auto problem = ReadRegularFile(file_, kMaxFileBytes, text);
        problem && problem->kind != FileReadError::Kind::TooLarge) {
        keepUnread(problem->reason);
        return;
    }
    if (std::optional<Values> values = Parse(text)) {
        values_ = std::move(*values);
        return;
    }

    // Keep every corrupt copy: it may be the only record of what went wrong.
    fs::path aside = file_;
    aside += ".corrupt";
    for (int n = 1; fs::exists(fs::symlink_status(aside, ec)); ++n) {
        aside = file_;
        aside += fmt::format(".corrupt.{}", n);
    }
    if (::rename(file_.c_str(), aside.c_str()) != 0) {
        Console::Warning(fmt::format(
            "Preferences file {} is corrupt and could not be moved to {} ({}); using defaults",
            file_.string(), aside.string(), ErrnoMessage(errno)));
        return;
    }
    Console::Warning(fmt::format("Preferences file {} is corrupt; moved it to {}; using defaults",
                                 file_.string(), aside.string()));
    Written();
}

int Preferences::GetInt(std::string_view key, int defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) {
        return defaultValue;
    }
    if (const int* number = std::get_if<int>(&it->second)) {
        return *number;
    }
    float number = std::get<float>(it->second);
    // Out-of-range float to int conversion is undefined, so clamp first.
    if (!(number < 2147483648.0f)) {
        return INT_MAX;
    }
    if (number <= -2147483648.0f) {
        return INT_MIN;
    }
    return static_cast<int>(number);
}

float Preferences::GetFloat(std::string_view key, float defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) {
        return defaultValue;
    }
    if (const int* number = std::get_if<int>(&it->second)) {
        return static_cast<float>(*number);
    }
    return std::get<float>(it->second);
}

bool Preferences::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void Preferences::SetInt(std::string_view key, int value) {
    Set(key, value);
}

void Preferences::SetFloat(std::string_view key, float value) {
    // JSON has no NaN or infinity; nlohmann would write null and the next load would call the
    // whole file corrupt.
    if (!std::isfinite(value)) {
        Console::Error(fmt::format("Preference {} not set: {} is not a finite number", key, value));
        return;
    }
    Set(key, value);
}

void Preferences::Set(std::string_view key, Value value) {
    if (!IsWritableKey(key)) {
        Console::Error("Preference not set: its key is not valid UTF-8");
        return;
    }
    auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), value);
    } else {
        it->second = value;
    }
    SaveOrDefer();
}

void Preferences::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        values_.erase(it);
    }
    SaveOrDefer();
}

void Preferences::DeleteAll() {
    values_.clear();
    SaveOrDefer();
}

void Preferences::SaveOrDefer() {
    if (deferred_) {
        pending_ = true;
        return;
    }
    Save();
}

void Preferences::SetDeferred(bool deferred) {
    deferred_ = deferred;
    if (!deferred_) {
        Flush();
    }
}

bool Preferences::Flush() {
    return !pending_ || Save();
}

bool Preferences::Save() {
    pending_ = false;
    if (file_.empty()) {
        return true;
    }
    if (keepFile_) {
        return false;
    }
    std::optional<std::string> failure;
    try {
        failure = WriteAtomically(file_, Serialize(values_));
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (failure) {
        Console::Error(fmt::format("Could not save preferences {}: {}", file_.string(), *failure));
        return false;
    }
    Written();
    return true;
}

}  // namespace engine
