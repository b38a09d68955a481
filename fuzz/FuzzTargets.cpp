/*
 * Feeds one byte string at a time to the content, preference, action set, audio and command line
 * loaders and checks what comes back. Refusing bad input is a normal result, gathered as text; a
 * broken promise, such as a saved value that reads back differently, goes to Fault and aborts.
 * Content and preference runs overwrite files in one shared Workspace, so they must not overlap
 * within a process. Most Fuzz functions call their Refusals twin and drop its text; for
 * preferences the twin wraps the Fuzz function and reads the console.
 */
#include "fuzz/FuzzTargets.h"

#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/CommandLine.h"
#include "app/Session.h"
#include "engine/Audio.h"
#include "engine/Console.h"
#include "engine/Content.h"
#include "engine/InputActions.h"
#include "engine/Preferences.h"
#include "engine/Renderer.h"
#include "engine/World.h"
#include "engine/backend/NullAudioDevice.h"
#include "game/GameTypes.h"

namespace powerlane::fuzz {
namespace {

namespace fs = std::filesystem;

// A fault the loaders let through: stop as a crash would, so the fuzzer keeps the input.
[[noreturn]] void Fault(const std::string& what) {
    std::fprintf(stderr, "fuzz fault: %s\n", what.c_str());
    std::abort();
}

// Truncating keeps the tail of a longer earlier input out of a shorter one, and binary mode keeps
// the bytes as given. The stream closes on return, so a loader called next reads the whole input.
void WriteFile(const fs::path& file, const uint8_t* data, size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Folders in memory where there is a RAM disk, made once per process: inputs are written there
// beside a copy of the shipped templates, so a fuzzed scene can use them.
class Workspace {
public:
    static Workspace& Get() {
        static Workspace workspace;
        return workspace;
    }

    fs::path sceneRoot, templateRoot, prefsFolder;

private:
    Workspace() {
        powerlane::RegisterGameTypes();
        // The game's lines are not what a fuzzing run looks at, and they cost time.
        engine::Console::SetListener([](const engine::ConsoleLine&) {});
        const fs::path base = fs::is_directory("/dev/shm") ? "/dev/shm" : fs::temp_directory_path();
        std::string pattern = (base / "powerlane-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            Fault("cannot make a working folder under " + base.string());
        }
        root_ = pattern;
        const nlohmann::json build =
            nlohmann::json::parse(std::ifstream(fs::path(POWERLANE_CONTENT_DIR) / "build.json"));
        sceneRoot = MakeContent("scene", build, "Scenes/Fuzz");
        templateRoot = MakeContent("template", build, "Scenes/Holder");
        // This scene holds one object made from Prefabs/Fuzz, the file that each template run
        // overwrites, so loading it makes the loader read the input as a template.
        std::ofstream(templateRoot / "Scenes/Holder.json")
            << R"({"objects": [{"name": "Fuzzed", "template": "Prefabs/Fuzz"}]})";
        prefsFolder = root_ / "prefs";
    }
    ~Workspace() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    // Takes the build list by value, so naming one scene here leaves the caller's copy as it was
    // for the other folder. The shipped scenes are not copied; the list's only entry is the one
    // given.
    fs::path MakeContent(const std::string& name, nlohmann::json build, const std::string& scene) {
        const fs::path dir = root_ / name;
        fs::create_directories(dir / "Scenes");
        for (const char* folder : {"Prefabs", "Input"}) {
            fs::copy(fs::path(POWERLANE_CONTENT_DIR) / folder, dir / folder,
                     fs::copy_options::recursive);
        }
        build["scenes"] = {scene};
        std::ofstream(dir / "build.json") << build.dump();
        return dir;
    }

    fs::path root_;
};

void AddLine(std::string& lines, std::string_view line) {
    if (!line.empty()) {
        lines += std::string(line) + "\n";
    }
}

// The game's own path: a session loads the build list's first scene and runs frames. Returns
// the reason the content was refused, if it was.
std::string RunSession(const fs::path& content) {
    RunOptions options;
    options.headless = true;
    options.seed = 1;
    options.content = content;
    options.prefs = content / "prefs.json";
    engine::NullAudioDevice audio;
    engine::NullRenderer renderer;
    // Only ContentError counts as a refusal; another exception leaves this function and shows as a
    // failure.
    try {
        Session session(options, audio, renderer);
        for (int i = 0; i < 3; ++i) {
            session.Frame(1.0f / 60.0f);
        }
    } catch (const engine::ContentError& e) {
        // Refused as bad content: what the game does with it too.
        return e.what();
    }
    return "";
}

}  // namespace

// Both runs happen even when the first is refused, so the result has up to two lines, the scene's
// reason before the template's.
std::string ContentRefusals(const uint8_t* data, size_t size) {
    Workspace& ws = Workspace::Get();
    std::string refusals;
    WriteFile(ws.sceneRoot / "Scenes/Fuzz.json", data, size);
    AddLine(refusals, RunSession(ws.sceneRoot));
    WriteFile(ws.templateRoot / "Prefabs/Fuzz.json", data, size);
    AddLine(refusals, RunSession(ws.templateRoot));
    return refusals;
}

int FuzzContent(const uint8_t* data, size_t size) {
    (void)ContentRefusals(data, size);
    return 0;
}

// The preference file's refusals are its warnings.
std::string PreferencesRefusals(const uint8_t* data, size_t size) {
    // Set up first, as its constructor replaces the console listener; done later, that would fall
    // inside the capture.
    Workspace::Get();
    engine::ConsoleCapture capture;
    FuzzPreferences(data, size);
    std::string refusals;
    for (const engine::ConsoleLine& line : capture.Lines()) {
        if (line.level != engine::LogLevel::Information) {
            AddLine(refusals, line.text);
        }
    }
    return refusals;
}

int FuzzPreferences(const uint8_t* data, size_t size) {
    Workspace& ws = Workspace::Get();
    std::error_code ignored;
    // Emptied so that no file from an earlier input is read, or taken for this one's, below.
    fs::remove_all(ws.prefsFolder, ignored);
    fs::create_directories(ws.prefsFolder);
    const fs::path file = ws.prefsFolder / "preferences.json";
    WriteFile(file, data, size);
    {
        engine::Preferences prefs(file);
        (void)prefs.GetInt("currentScene");
        (void)prefs.GetFloat("musicVolume");
        prefs.SetInt("probe", 7);
        prefs.SetFloat("musicVolume", 0.25f);
    }
    // Read only after the first object's scope has closed, so a write made on its destruction is
    // on disk too. The exact comparison is fair because 0.25 is a power of two and loses nothing
    // as a float.
    const engine::Preferences reloaded(file);
    if (reloaded.GetInt("probe") != 7 || reloaded.GetFloat("musicVolume") != 0.25f) {
        Fault("what was saved does not read back");
    }
    if (fs::exists(ws.prefsFolder / "preferences.json.corrupt.1")) {
        Fault("the saved file was called corrupt");
    }
    return 0;
}

std::string ActionSetRefusals(const uint8_t* data, size_t size) {
    Workspace::Get();
    engine::World world;
    std::unique_ptr<engine::InputActionAsset> asset;
    try {
        asset = engine::InputActionAsset::FromJson(
            std::string_view(reinterpret_cast<const char*>(data), size), world);
    } catch (const engine::InputActionsError& e) {
        return std::string(e.what()) + "\n";
    }
    asset->Enable();
    // Each touch phase gets its own step, so the actions meet the press, the move with a key tap,
    // and the release in separate frames.
    world.input().TouchDown(0, {100.0f, 200.0f});
    world.Step(1.0f / 60.0f);
    world.input().TouchMove(0, {140.0f, 260.0f});
    world.input().TapKey(engine::Key::Space);
    world.Step(1.0f / 60.0f);
    world.input().TouchUp(0);
    world.Step(1.0f / 60.0f);
    asset->Disable();
    return "";
}

int FuzzActionSet(const uint8_t* data, size_t size) {
    (void)ActionSetRefusals(data, size);
    return 0;
}

namespace {

void CheckClip(const engine::AudioClipPtr& clip, const std::string& error) {
    if (!clip) {
        if (error.empty()) {
            Fault("a clip was refused without a reason");
        }
        return;
    }
    // The channel count is tested before the division, so the remainder is never taken by zero.
    // Seven samples in two channels fail, as the last frame would be half filled.
    if (clip->sampleRate <= 0 || (clip->channels != 1 && clip->channels != 2) ||
        clip->samples.size() % static_cast<size_t>(clip->channels) != 0 ||
        !std::isfinite(clip->length())) {
        Fault("a decoded clip does not add up");
    }
}

}  // namespace

std::string AudioClipRefusals(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string refusals;
    std::string error;
    const engine::AudioClipPtr wav = engine::DecodeWav(bytes, "fuzz", &error);
    CheckClip(wav, error);
    // A WAV sample is held to at least two bytes of file: 100 bytes may give 50 samples, while 51
    // need 102 and fault. Vorbis is compressed, so it gets no such bound.
    if (wav && wav->samples.size() * 2 > size) {
        Fault("more samples than the file holds");
    }
    AddLine(refusals, error);
    // Without this, the WAV reason would pass for a Vorbis one and hide a refusal without a
    // reason.
    error.clear();
    CheckClip(engine::DecodeVorbis(bytes, "fuzz", &error), error);
    AddLine(refusals, error);
    return refusals;
}

int FuzzAudioClip(const uint8_t* data, size_t size) {
    (void)AudioClipRefusals(data, size);
    return 0;
}

std::string CommandLineRefusals(const uint8_t* data, size_t size) {
    // Starts with one empty argument, so an empty input still gives one. The bytes a, NUL, b give
    // two arguments, and a NUL at the end adds an empty one.
    std::vector<std::string> args(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.emplace_back();
        } else {
            args.back() += static_cast<char>(data[i]);
        }
    }
    const ParseResult result = ParseCommandLine(args);
    if (result.error.find('\n') != std::string::npos || result.error.size() > 300) {
        Fault("the error is not one readable line: " + result.error.substr(0, 300));
    }
    // A NaN is not below zero, so only the isfinite test catches it.
    if (result.error.empty() && (result.options.scene < 0 || result.options.seconds < 0 ||
                                 !std::isfinite(result.options.seconds))) {
        Fault("a bad value was taken");
    }
    return result.error.empty() ? "" : result.error + "\n";
}

int FuzzCommandLine(const uint8_t* data, size_t size) {
    (void)CommandLineRefusals(data, size);
    return 0;
}

const std::vector<Target>& Targets() {
    static const std::vector<Target> targets = {
        {"content", FuzzContent, ContentRefusals},
        {"preferences", FuzzPreferences, PreferencesRefusals},
        {"action_set", FuzzActionSet, ActionSetRefusals},
        {"audio_clip", FuzzAudioClip, AudioClipRefusals},
        {"command_line", FuzzCommandLine, CommandLineRefusals},
    };
    return targets;
}

}  // namespace powerlane::fuzz
