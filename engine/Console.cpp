/*
 * Sends each log line to an optional listener and, while capturing, to a list that can be searched
 * afterwards. All of it shares one process-wide state without locking. Separately, rich-text tags
 * are translated into terminal escape codes for output that cannot show them.
 */
#include "engine/Console.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace engine {
namespace {

struct ConsoleState {
    Console::Listener listener;
    bool capturing = false;
    std::vector<ConsoleLine> captured;
    uint64_t errors = 0;
};

ConsoleState& State() {
    static ConsoleState state;
    return state;
}

}  // namespace

std::string_view LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Information:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

void Console::Write(LogLevel level, std::string_view text) {
    auto& state = State();
    // Counted before the early return, so errors add up even when nobody listens or captures.
    if (level == LogLevel::Error) {
        ++state.errors;
    }
    if (!state.listener && !state.capturing) {
        return;
    }
    ConsoleLine line{level, std::string(text)};
    // The listener goes first because the capture below moves the line away.
    if (state.listener) {
        state.listener(line);
    }
    if (state.capturing) {
        state.captured.push_back(std::move(line));
    }
}

uint64_t Console::ErrorsWritten() {
    return State().errors;
}

void Console::SetListener(Listener listener) {
    State().listener = std::move(listener);
}
void Console::StartCapture() {
    State().capturing = true;
}
void Console::StopCapture() {
    State().capturing = false;
}
// Refers to the live list: a later captured line or a clear can invalidate iterators and elements
// taken from it.
const std::vector<ConsoleLine>& Console::Captured() {
    return State().captured;
}
void Console::ClearCaptured() {
    State().captured.clear();
}

bool Console::Contains(std::string_view text) {
    return Count(text) > 0;
}

// Counts lines, not occurrences: a line holding the text twice adds one, and an empty text matches
// every captured line.
int Console::Count(std::string_view text) {
    const auto& lines = State().captured;
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const ConsoleLine& l) {
        return l.text.find(text) != std::string::npos;
    }));
}

namespace {

std::string_view AnsiFor(std::string_view colour) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 8> table{{
        {"white", "\x1b[97m"},
        {"lime", "\x1b[92m"},
        {"magenta", "\x1b[95m"},
        {"fuchsia", "\x1b[95m"},
        {"yellow", "\x1b[93m"},
        {"cyan", "\x1b[96m"},
        {"red", "\x1b[91m"},
        {"green", "\x1b[32m"},
    }};
    std::string lower(colour);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& [name, code] : table) {
        if (lower == name) {
            return code;
        }
    }
    // An unknown colour yields no code, so its opening tag vanishes and the text keeps the current
    // look.
    return "";
}

}  // namespace

// Copies plain text and replaces known tags in one pass, without a stack of open tags. Size and
// italic tags are dropped.
std::string RichTextToAnsi(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '<') {
            out += text[i++];
            continue;
        }
        size_t close = text.find('>', i);
        if (close == std::string_view::npos) {
            // No '>' is left, so the rest cannot hold a tag and is copied as it stands.
            out.append(text.substr(i));
            break;
        }
        std::string_view tag = text.substr(i + 1, close - i - 1);
        if (tag.starts_with("color=")) {
            out += AnsiFor(tag.substr(6));
        } else if (tag == "/color") {
            // Code 0 resets every attribute, so closing a colour inside bold text ends the bold as
            // well.
            out += "\x1b[0m";
        } else if (tag == "b") {
            out += "\x1b[1m";
        } else if (tag == "/b") {
            // Code 22 ends only the bold and leaves a surrounding colour in force.
            out += "\x1b[22m";
        } else if (!(tag.starts_with("size=") || tag == "/size" || tag == "i" || tag == "/i")) {
            out.append(text.substr(i, close - i + 1));  // not a tag of ours: keep it as written
        }
        i = close + 1;
    }
    return out;
}

}  // namespace engine
