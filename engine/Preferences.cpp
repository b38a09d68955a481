#include "engine/Preferences.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>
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

// An entry that is not a number fitting its kind is dropped by name; guessing at it would hand
// the game a wrong setting, but it must not cost the player the entries around it.
struct Parsed {
    Values values;
    std::vector<std::string> dropped;
};

std::optional<Values::mapped_type> ReadNumber(const nlohmann::json& value) {
    if (value.is_number_unsigned()) {
        auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(INT_MAX)) {
            return std::nullopt;
        }
        return static_cast<int>(number);
    }
    if (value.is_number_integer()) {
        auto number = value.get<std::int64_t>();
        if (number < INT_MIN || number > INT_MAX) {
            return std::nullopt;
        }
        return static_cast<int>(number);
    }
    if (value.is_number_float()) {
        // Overflowing literals such as 1e999 parse as infinity.
        double number = value.get<double>();
        if (!std::isfinite(number) || std::fabs(number) > FLT_MAX) {
            return std::nullopt;
        }
        return static_cast<float>(number);
    }
    return std::nullopt;
}

// Nothing when the text is not a JSON object at all.
std::optional<Parsed> Parse(const std::string& text) {
    nlohmann::json json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded() || !json.is_object()) {
        return std::nullopt;
    }
    Parsed parsed;
    for (auto it = json.begin(); it != json.end(); ++it) {
        if (auto number = ReadNumber(it.value())) {
            parsed.values.emplace(it.key(), *number);
        } else {
            parsed.dropped.push_back(it.key());
        }
    }
    return parsed;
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

// A link stands for its target: the target is the file saved, so the link keeps pointing at
// the player's settings. Gives up on a loop and saves over the last link reached.
fs::path ResolveLinks(fs::path file) {
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(file, ec))) {
            break;
        }
        fs::path target = fs::read_symlink(file, ec);
        if (ec) {
            break;
        }
        file = target.is_absolute() ? target : file.parent_path() / target;
    }
    return file;
}

// Copies of the game saving at once take turns on the folder, so each one's read, merge and
// rename see the others' whole saves. Bounded: a copy that holds the lock far too long (or a
// file system without locks) only costs the merge its guarantee, never the save.
class FolderLock {
public:
    explicit FolderLock(const fs::path& folder)
        : fd_(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (fd_ < 0) {
            return;
        }
        for (int attempt = 0; attempt < 1000; ++attempt) {
            if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
                return;
            }
            if (errno != EWOULDBLOCK && errno != EINTR) {
                return;
            }
            ::usleep(5000);
        }
    }
    ~FolderLock() {
        if (fd_ >= 0) {
            ::close(fd_);  // releases the lock
        }
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_;
};

// Temporaries left by saves that were killed half-way: the old shared name, and those of a
// process that is gone (or of this one, which is not writing one now). Whatever stands there (a
// read-only file, a link, a FIFO) is removed, never opened.
void RemoveStaleTemporaries(const fs::path& file) {
    const std::string shared = file.filename().string() + ".tmp";
    std::error_code ec;
    for (const fs::directory_entry& entry :
         fs::directory_iterator(file.parent_path().empty() ? "." : file.parent_path(), ec)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(shared) || entry.is_directory(ec)) {
            continue;
        }
        bool stale = name == shared;
        if (name.starts_with(shared + ".")) {
            const long pid = std::strtol(name.c_str() + shared.size() + 1, nullptr, 10);
            stale = pid == ::getpid() ||
                    (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH);
        }
        if (stale) {
            ::unlink(entry.path().c_str());
        }
    }
}

// A name of this save's own beside the file, created exclusively and never through a link, so
// no other save can remove or write into it.
int CreateTemporary(const fs::path& file, fs::path& temp) {
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = file;
        temp += fmt::format(".tmp.{}.{}", ::getpid(), counter++);
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

// Returns why the write failed, or nothing on success.
std::optional<std::string> WriteAtomically(const fs::path& file, std::string_view text) {
    fs::path temp;
    int fd = CreateTemporary(file, temp);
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
    SyncFolder(file.parent_path());
    return std::nullopt;
}

// Why the file must be left as it is, or nothing. Root may write anything, so the permission
// bits are asked as well as the system: a file the player made read-only stays read-only.
std::optional<std::string> ReadOnlyReason(const fs::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) {
        return std::nullopt;
    }
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(file.c_str(), W_OK) != 0) {
        return "it is read-only";
    }
    return std::nullopt;
}

// The settings another copy of the game may have saved since: only its well-formed entries.
Values ReadStored(const fs::path& file) {
    std::string text;
    if (ReadRegularFile(file, kMaxFileBytes, text)) {
        return {};
    }
    std::optional<Parsed> parsed = Parse(text);
    return parsed ? std::move(parsed->values) : Values{};
}

double AsNumber(const std::variant<int, float>& value) {
    return std::visit([](auto v) { return static_cast<double>(v); }, value);
}

// A few corrupt copies are worth a look; more only fill the storage (the page reads every one
// of them at each start).
constexpr size_t kCorruptCopiesKept = 3;

// The oldest copies go first, and the new one never takes the name of one still kept.
fs::path NameForCorruptCopy(const fs::path& file) {
    const std::string prefix = file.filename().string() + ".corrupt";
    std::vector<std::pair<fs::file_time_type, fs::path>> copies;
    std::error_code ec;
    for (const fs::directory_entry& entry :
         fs::directory_iterator(file.parent_path().empty() ? "." : file.parent_path(), ec)) {
        const std::string name = entry.path().filename().string();
        if (name == prefix || name.starts_with(prefix + ".")) {
            copies.emplace_back(fs::last_write_time(entry.path(), ec), entry.path());
        }
    }
    std::sort(copies.begin(), copies.end());
    for (size_t i = 0; i + kCorruptCopiesKept <= copies.size(); ++i) {
        fs::remove(copies[i].second, ec);
    }
    fs::path aside = file;
    aside += ".corrupt";
    for (int n = 1; fs::exists(fs::symlink_status(aside, ec)); ++n) {
        aside = file;
        aside += fmt::format(".corrupt.{}", n);
    }
    return aside;
}

// A file far too large to be settings is set aside as its beginning only, without reading the
// rest, so that keeping it costs no more than a corrupt copy of ordinary size.
bool MoveAsideCut(const fs::path& file, const fs::path& aside) {
    std::string head(kMaxFileBytes, '\0');
    const int in = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        return false;
    }
    size_t got = 0;
    while (got < head.size()) {
        const ssize_t n = ::read(in, head.data() + got, head.size() - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        got += static_cast<size_t>(n);
    }
    ::close(in);
    head.resize(got);
    const int out =
        ::open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (out < 0) {
        return false;
    }
    const bool written = WriteAll(out, head);
    ::close(out);
    if (!written || ::unlink(file.c_str()) != 0) {
        ::unlink(aside.c_str());
        return false;
    }
    return true;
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
    if (xdg != nullptr && *xdg != '\0' && fs::path(xdg).is_absolute()) {
        return fs::path(xdg) / "powerlane" / "preferences.json";
    }
    // A HOME that is missing is not the game's to create, and the folder the game happened to
    // be started from is no place for settings.
    const char* home = std::getenv("HOME");
    std::error_code ec;
    if (home == nullptr || *home == '\0' || !fs::path(home).is_absolute() ||
        !fs::is_directory(home, ec)) {
        Console::Warning(fmt::format(
            "No usable home folder (HOME is {}) and no XDG_CONFIG_HOME; settings are kept in "
            "memory for this run only",
            home == nullptr ? "unset" : fmt::format("\"{}\"", home)));
        return {};
    }
    return fs::path(home) / ".config" / "powerlane" / "preferences.json";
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
    bool tooLarge = false;
    if (auto problem = ReadRegularFile(file_, kMaxFileBytes, text)) {
        if (problem->kind != FileReadError::Kind::TooLarge) {
            keepUnread(problem->reason);
            return;
        }
        tooLarge = true;
    }
    std::optional<Parsed> parsed = tooLarge ? std::nullopt : Parse(text);
    if (parsed && parsed->dropped.empty()) {
        values_ = std::move(*parsed).values;
        return;
    }

    const fs::path aside = NameForCorruptCopy(file_);
    const bool moved =
        tooLarge ? MoveAsideCut(file_, aside) : ::rename(file_.c_str(), aside.c_str()) == 0;
    const std::string movedText =
        moved ? fmt::format("moved it to {}", aside.string())
              : fmt::format("could not move it to {} ({})", aside.string(), ErrnoMessage(errno));
    if (!parsed) {
        Console::Warning(fmt::format("Preferences file {} is {}; {}; using defaults",
                                     file_.string(),
                                     tooLarge ? fmt::format("far larger than settings ({} bytes "
                                                            "at most), kept only its beginning",
                                                            kMaxFileBytes)
                                              : "corrupt",
                                     movedText));
    } else {
        // The entries that were fine are the player's progress: they stay, and are written
        // back at once so the next launch has them too.
        Console::Warning(fmt::format(
            "Preferences file {} has entries that are not numbers of their kind ({}); {}; "
            "dropped them and kept the other {}",
            file_.string(), fmt::join(parsed->dropped, ", "), movedText, parsed->values.size()));
        values_ = std::move(parsed->values);
    }
    if (moved) {
        Written();
    }
    if (moved && !values_.empty()) {
        Save();
    }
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
    values_.insert_or_assign(std::string(key), value);
    changes_.insert_or_assign(std::string(key), value);
    SaveOrDefer();
}

void Preferences::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        values_.erase(it);
    }
    changes_.insert_or_assign(std::string(key), std::nullopt);
    SaveOrDefer();
}

void Preferences::DeleteAll() {
    values_.clear();
    changes_.clear();
    cleared_ = true;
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

bool Preferences::IsProgressKey(std::string_view key) {
    return key == "currentScene" || key.starts_with("bestLevel.");
}

Preferences::Values Preferences::Merge(Values stored) const {
    Values merged = cleared_ ? Values{} : std::move(stored);
    for (const auto& [key, value] : values_) {
        if (changes_.contains(key)) {
            continue;
        }
        // What the other copy stored is its latest change, but progress this copy has seen
        // never falls.
        auto [it, added] = merged.emplace(key, value);
        if (!added && IsProgressKey(key) && AsNumber(value) > AsNumber(it->second)) {
            it->second = value;
        }
    }
    for (const auto& [key, change] : changes_) {
        auto it = merged.find(key);
        if (!change) {
            if (it != merged.end()) {
                merged.erase(it);
            }
        } else if (it == merged.end()) {
            merged.emplace(key, *change);
        } else if (!IsProgressKey(key) || AsNumber(*change) > AsNumber(it->second)) {
            it->second = *change;
        }
    }
    return merged;
}

void Preferences::Refresh() {
    if (file_.empty() || keepFile_) {
        return;
    }
    try {
        values_ = Merge(ReadStored(ResolveLinks(file_)));
    } catch (const std::exception& e) {
        Console::Warning(
            fmt::format("Could not read preferences {}: {}", file_.string(), e.what()));
    }
}

// One line for the first failure; the run keeps its changes in memory and says nothing more
// until a save succeeds again (a slider drag would otherwise log a line per step).
bool Preferences::SaveFailed(const std::string& why) {
    if (!saveFailed_) {
        Console::Warning(
            fmt::format("Could not save preferences {}: {}; this run's changes are kept in memory",
                        file_.string(), why));
        saveFailed_ = true;
    }
    return false;
}

bool Preferences::Save() {
    pending_ = false;
    if (file_.empty()) {
        return true;
    }
    if (keepFile_) {
        return false;
    }
    try {
        const fs::path target = ResolveLinks(file_);
        const fs::path folder = target.parent_path();
        if (!folder.empty()) {
            std::error_code ec;
            fs::create_directories(folder, ec);
            if (ec) {
                return SaveFailed(
                    fmt::format("cannot create folder {}: {}", folder.string(), ec.message()));
            }
        }
        if (std::optional<std::string> readOnly = ReadOnlyReason(target)) {
            return SaveFailed(*readOnly);
        }
        // Another copy of the game may have saved since this one loaded: what it stored is
        // kept, and this copy's own changes go on top.
        FolderLock lock(folder);
        RemoveStaleTemporaries(target);
        Values merged = Merge(ReadStored(target));
        if (std::optional<std::string> failure = WriteAtomically(target, Serialize(merged))) {
            return SaveFailed(*failure);
        }
        values_ = std::move(merged);
    } catch (const std::exception& e) {
        return SaveFailed(e.what());
    }
    changes_.clear();
    cleared_ = false;
    saveFailed_ = false;
    Written();
    return true;
}

}  // namespace engine
