/*
 * Turns sound files into shared sample buffers and plays them through whichever output device is
 * current. A load checks the path, picks a file, then returns a cached clip or decodes and caches
 * a new one. A source keeps its own clock and tells the device only to start, stop or change
 * settings. Each device change raises a generation number, which a source compares with the one
 * stored beside its voice, so a voice number never reaches a device that did not make it.
 */
#include "engine/Audio.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <system_error>

#include <fmt/format.h>

#include "engine/Console.h"
#include "engine/Content.h"
#include "engine/FileRead.h"
#include "engine/World.h"

namespace engine {

// ---- WAV ----

namespace {

// Lowest byte first: 0x44 0xAC gives 0xAC44, or 44100. The caller must keep at + size within the
// buffer. The cast through unsigned char stops bytes of 0x80 and up from sign-extending over the
// higher bits.
uint32_t ReadLe(std::string_view bytes, size_t at, size_t size) {
    uint32_t value = 0;
    for (size_t i = 0; i < size; ++i) {
        value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    }
    return value;
}

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;

AudioClipPtr Fail(std::string* error, std::string reason) {
    if (error) {
        *error = std::move(reason);
    }
    return nullptr;
}

}  // namespace

AudioClipPtr DecodeWav(std::string_view bytes, std::string name, std::string* error) {
    if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") {
        return Fail(error, "not a RIFF WAVE file");
    }
    int channels = 0, sampleRate = 0;
    bool haveFormat = false;
    // Chunks are word-aligned; anything other than the format and the samples is skipped.
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const std::string_view id = bytes.substr(at, 4);
        const size_t size = ReadLe(bytes, at + 4, 4);
        const size_t body = at + 8;
        // Compared by subtraction because body is at most bytes.size() here, while body + size
        // could wrap where size_t has 32 bits.
        if (size > bytes.size() - body) {
            return Fail(error, fmt::format("the \"{}\" chunk is cut short", id));
        }
        if (id == "fmt ") {
            if (size < 16) {
                return Fail(error, "the format chunk is too short");
            }
            uint16_t format = ReadLe(bytes, body, 2);
            // Needs 26 bytes because the code read next occupies bytes 24 and 25 of the chunk.
            if (format == kFormatExtensible && size >= 26) {
                format = ReadLe(bytes, body + 24, 2);  // the sub-format's leading code
            }
            channels = static_cast<int>(ReadLe(bytes, body + 2, 2));
            sampleRate = static_cast<int>(ReadLe(bytes, body + 4, 4));
            const uint32_t bits = ReadLe(bytes, body + 14, 2);
            if (format != kFormatPcm || bits != 16) {
                return Fail(error,
                            fmt::format("not 16-bit PCM (format {}, {} bits)", format, bits));
            }
            if (channels != 1 && channels != 2) {
                return Fail(error, fmt::format("{} channels; only mono and stereo play", channels));
            }
            // A rate of 2^31 or more turns negative in the cast to int, so it is refused here
            // along with zero.
            if (sampleRate <= 0) {
                return Fail(error, "no sample rate");
            }
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) {
                return Fail(error, "the samples come before their format");
            }
            auto clip = std::make_shared<AudioClip>();
            clip->name = std::move(name);
            clip->sampleRate = sampleRate;
            clip->channels = channels;
            // Rounds down to whole frames: 7 bytes of stereo make one 4-byte frame and the other 3
            // are dropped.
            const size_t frames = size / (2 * static_cast<size_t>(channels));
            clip->samples.resize(frames * channels);
            for (size_t i = 0; i < clip->samples.size(); ++i) {
                clip->samples[i] = static_cast<int16_t>(ReadLe(bytes, body + 2 * i, 2));
            }
            return clip;
        }
        // An odd body is followed by a padding byte: 5 bytes starting at 20 put the next header at
        // 26.
        at = body + size + (size & 1);
    }
    return Fail(error, "no samples");
}

// ---- Loading ----

namespace {

// Several minutes of stereo music; anything larger is not a clip of this game.
constexpr size_t kMaxClipBytes = 64 * 1024 * 1024;

// Holds the clip weakly, so the cache keeps no samples alive by itself. An entry is reused only
// while the file's time and size both match, so an edited file is decoded again.
struct CachedClip {
    std::weak_ptr<const AudioClip> clip;
    std::filesystem::file_time_type written;
    uintmax_t size = 0;
};

std::map<std::string, CachedClip, std::less<>>& ClipCache() {
    static std::map<std::string, CachedClip, std::less<>> cache;
    return cache;
}

AudioClipPtr LoadAudioFile(const std::filesystem::path& file) {
    if (auto problem = CheckFile(file)) {
        if (problem->kind != FileReadError::Kind::Missing) {
            Console::Warning(fmt::format("{}: the file {}", file.string(), problem->reason));
        }
        return nullptr;
    }
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) {
        return nullptr;
    }
    const auto written = std::filesystem::last_write_time(file, ec);
    auto& cache = ClipCache();
    const std::string key = file.lexically_normal().string();
    if (auto it = cache.find(key);
        it != cache.end() && it->second.written == written && it->second.size == size) {
        if (AudioClipPtr clip = it->second.clip.lock()) {
            return clip;
        }
    }
    std::string bytes;
    if (auto problem = ReadRegularFile(file, kMaxClipBytes, bytes)) {
        Console::Warning(fmt::format("{}: the file {}", file.string(), problem->reason));
        return nullptr;
    }
    std::string error;
    AudioClipPtr clip = file.extension() == ".ogg"
                            ? DecodeVorbis(bytes, file.stem().string(), &error)
                            : DecodeWav(bytes, file.stem().string(), &error);
    if (!clip) {
        Console::Warning(
            fmt::format("{}: {}", file.string(), error.empty() ? "unreadable" : error));
        return nullptr;
    }
    // Drops the entries whose clips nobody holds any more, so the map does not grow with every
    // clip ever loaded.
    std::erase_if(cache, [](const auto& entry) { return entry.second.clip.expired(); });
    cache[key] = {clip, written, size};
    return clip;
}

}  // namespace

// The WAV where there is one, else the compressed clip.
template <typename Locate>
std::filesystem::path ClipFile(std::string_view path, Locate locate) {
    std::filesystem::path wav = locate(std::string(path) + ".wav");
    std::error_code ec;
    if (std::filesystem::exists(wav, ec)) {
        return wav;
    }
    std::filesystem::path ogg = locate(std::string(path) + ".ogg");
    // With neither file there the WAV path comes back, and LoadAudioFile decides what its absence
    // means.
    return std::filesystem::exists(ogg, ec) ? ogg : wav;
}

namespace {

// Clip paths stay inside the content folders, as every other content path does.
bool InsideContent(std::string_view path) {
    if (auto bad = PathOutsideFolder(path)) {
        Console::Warning(fmt::format("Sound clip \"{}\" {}", Shorten(path, 120), *bad));
        return false;
    }
    return true;
}

}  // namespace

AudioClipPtr LoadAudioClip(const std::filesystem::path& contentRoot, std::string_view path) {
    if (!InsideContent(path)) {
        return nullptr;
    }
    return LoadAudioFile(
        ClipFile(path, [&](const std::string& file) { return contentRoot / file; }));
}

AudioClipPtr LoadAudioClip(World& world, std::string_view path) {
    // The content test comes first, so world.content() is reached only for a world that has
    // content.
    if (!world.hasContent() || !InsideContent(path)) {
        return nullptr;
    }
    return LoadAudioFile(
        ClipFile(path, [&](const std::string& file) { return world.content().Find(file); }));
}

// ---- Devices ----

namespace {

// Used until the app picks an output: takes every call, plays nothing.
class SilentDevice final : public AudioDevice {
public:
    // Counting starts at 1 because a source reads 0 as having no voice.
    Voice CreateVoice() override { return ++last_; }
    void DestroyVoice(Voice) override {}
    void Play(Voice, const AudioClipPtr&, const VoiceSettings&) override {}
    void Stop(Voice) override {}
    void Apply(Voice, const VoiceSettings&) override {}

private:
    Voice last_ = 0;
};

SilentDevice& Silent() {
    static SilentDevice device;
    return device;
}

AudioDevice* gCurrent = nullptr;
uint64_t gGeneration = 1;

}  // namespace

AudioDevice::~AudioDevice() {
    // The derived part is already gone at this point, so this only swaps the pointer and makes no
    // virtual call on the device.
    if (gCurrent == this) {
        SetCurrent(nullptr);
    }
}

AudioDevice& AudioDevice::Current() {
    return gCurrent ? *gCurrent : Silent();
}

// Raises the generation even when the same device is set again; each source then gives up its old
// voice number at its next use.
void AudioDevice::SetCurrent(AudioDevice* device) {
    gCurrent = device;
    ++gGeneration;
}

uint64_t AudioDevice::Generation() {
    return gGeneration;
}

ScopedAudioDevice::ScopedAudioDevice(AudioDevice& device) : previous_(gCurrent) {
    AudioDevice::SetCurrent(&device);
}

ScopedAudioDevice::~ScopedAudioDevice() {
    // Goes through SetCurrent rather than writing the pointer back, so that voices made inside the
    // scope go stale.
    AudioDevice::SetCurrent(previous_);
}

// ---- Sources ----

namespace {
// Playback time is a sum of frame steps; the slack keeps a one-second clip from ending a frame
// late at 60 frames per second.
constexpr double kEndSlack = 1e-6;
}  // namespace

AudioSource::~AudioSource() {
    ReleaseVoice();
}

VoiceSettings AudioSource::Settings() const {
    return {std::clamp(volume, 0.0f, 1.0f), pitch, loop};
}

// Call this before using voice_: it forgets a stale voice and makes a new one on the current
// device when there is none.
AudioDevice* AudioSource::Device() {
    if (voice_ != 0 && generation_ != AudioDevice::Generation()) {
        // The device that made this voice is no longer current and may be gone.
        voice_ = 0;
    }
    AudioDevice& device = AudioDevice::Current();
    if (voice_ == 0) {
        voice_ = device.CreateVoice();
        generation_ = AudioDevice::Generation();
    }
    return &device;
}

void AudioSource::ReleaseVoice() {
    // A voice from an earlier generation is only forgotten, since its device may no longer exist
    // to be called.
    if (voice_ != 0 && generation_ == AudioDevice::Generation()) {
        AudioDevice::Current().DestroyVoice(voice_);
    }
    voice_ = 0;
}

void AudioSource::Play() {
    // Comes before the checks, so a Play that cannot start still ends the clip that was playing.
    Stop();
    if (!clip || clip->frameCount() == 0 || !isActiveAndEnabled()) {
        return;
    }
    // The second pointer keeps the samples alive during playback and lets Update notice that
    // `clip` was replaced.
    playingClip_ = clip;
    playing_ = true;
    applied_ = Settings();
    // Device() may assign voice_. Since C++17 it is evaluated before the arguments, so the call
    // gets the new number.
    Device()->Play(voice_, playingClip_, applied_);
}

void AudioSource::Stop() {
    if (playing_ && voice_ != 0 && generation_ == AudioDevice::Generation()) {
        AudioDevice::Current().Stop(voice_);
    }
    playing_ = false;
    position_ = 0.0;
    playingClip_.reset();
}

void AudioSource::Update() {
    if (!playing_) {
        return;
    }
    // A new clip put on a playing source ends the old one; it starts with the next Play.
    if (clip != playingClip_) {
        Stop();
        return;
    }
    // A negative pitch counts as 0, so the position holds instead of running backwards. At pitch 2
    // a 0.016 s frame moves it by 0.032 s.
    position_ += static_cast<double>(world().time().unscaledDeltaTime) * std::max(pitch, 0.0f);
    const double length = playingClip_->length();
    if (position_ + kEndSlack >= length) {
        if (!loop) {
            Stop();
            return;
        }
        // Keeps the overshoot: a 2 s loop that reaches 2.01 s goes on from 0.01 s. The remainder
        // also covers a frame longer than the whole clip.
        position_ = std::fmod(position_, length);
        // The slack can end a pass just short of the length: 1.9999995 s of 2 s is left unchanged
        // by fmod, so it is set to the start here.
        if (length - position_ <= kEndSlack) {
            position_ = 0.0;
        }
    }
    const VoiceSettings now = Settings();
    // The public fields can change at any moment, so they are compared once a frame and the device
    // hears only of differences.
    if (!(now == applied_)) {
        applied_ = now;
        Device()->Apply(voice_, applied_);
    }
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::OnDestroy() {
    Stop();
    ReleaseVoice();
}

// `clip` is not registered here, so these fields set how a source sounds and code has to assign
// what it plays.
void RegisterAudioSourceType(TypeRegistry& registry) {
    registry.Add<AudioSource>("AudioSource")
        .Field("volume", &AudioSource::volume, Range{0, 1})
        .Field("pitch", &AudioSource::pitch, Range{0, 10})
        .Field("loop", &AudioSource::loop);
}

}  // namespace engine
