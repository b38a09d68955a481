#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The loaders as the fuzz harnesses drive them. Each takes one input and returns 0; a fault shows
// as a crash, a sanitizer report or an exception that escapes. The ordinary test suite replays
// every input that ever made one fail.
namespace powerlane::fuzz {

// The input as a scene and as a template, each loaded and run a few frames by a game session,
// beside a copy of the shipped templates.
int FuzzContent(const uint8_t* data, size_t size);
// The input as the preference file: loaded, changed, saved, and what was saved reads back.
int FuzzPreferences(const uint8_t* data, size_t size);
// The input as the touch action set: read, enabled and run through a frame of touches.
int FuzzActionSet(const uint8_t* data, size_t size);
// The input as a sound clip file, WAV and Ogg Vorbis.
int FuzzAudioClip(const uint8_t* data, size_t size);
// The input as the command line, its arguments separated by NUL bytes.
int FuzzCommandLine(const uint8_t* data, size_t size);

// The same runs, returning what the loaders refused the input for, one reason a line; empty when
// it was taken. The replay of old crash inputs holds each to the reason it was mended for.
std::string ContentRefusals(const uint8_t* data, size_t size);
std::string PreferencesRefusals(const uint8_t* data, size_t size);
std::string ActionSetRefusals(const uint8_t* data, size_t size);
std::string AudioClipRefusals(const uint8_t* data, size_t size);
std::string CommandLineRefusals(const uint8_t* data, size_t size);

struct Target {
    std::string_view name;  // the harness is <name>_fuzzer
    int (*run)(const uint8_t* data, size_t size);
    std::string (*refusals)(const uint8_t* data, size_t size);
};
const std::vector<Target>& Targets();

}  // namespace powerlane::fuzz
