#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Information, Warning, Error };

std::string_view LogLevelName(LogLevel level);

struct ConsoleLine {
    LogLevel level;
    std::string text;
};

// The developer console. Game code writes its lines here; the runner prints them, tests read them.
// Lines are kept in memory only while something has asked to capture them.
class Console {
public:
    using Listener = std::function<void(const ConsoleLine&)>;

    static void Write(LogLevel level, std::string_view text);
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Information(std::string_view text) { Write(LogLevel::Information, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }

    // At most one listener (the terminal printer of the runner); replacing it drops the old one.
    static void SetListener(Listener listener);

    static void StartCapture();
    static void StopCapture();
    static const std::vector<ConsoleLine>& Captured();
    static void ClearCaptured();

    // True when some captured line contains the text.
    static bool Contains(std::string_view text);
    static int Count(std::string_view text);
    // Error-level lines written since the program started, listened to or not.
    static uint64_t ErrorsWritten();
};

// Captures the console for the lifetime of a scope (tests).
class ConsoleCapture {
public:
    ConsoleCapture() {
        Console::ClearCaptured();
        Console::StartCapture();
    }
    ~ConsoleCapture() { Console::StopCapture(); }
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    const std::vector<ConsoleLine>& Lines() const { return Console::Captured(); }
    bool Contains(std::string_view text) const { return Console::Contains(text); }
    int Count(std::string_view text) const { return Console::Count(text); }
};

// Turns the rich-text colour tags of a console line into ANSI colours for a terminal; other tags
// are dropped.
std::string RichTextToAnsi(std::string_view text);

}  // namespace engine
