#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/TypeRegistry.h"

namespace engine {

class World;

// Decoded sound: 16-bit samples, interleaved when there are two channels.
struct AudioClip {
    std::string name;  // the file's name without its extension
    int sampleRate = 0;
    int channels = 1;
    std::vector<int16_t> samples;

    size_t frameCount() const { return channels > 0 ? samples.size() / channels : 0; }
    // Seconds at pitch 1.
    float length() const {
        return sampleRate > 0 ? static_cast<float>(static_cast<double>(frameCount()) / sampleRate)
                              : 0.0f;
    }
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

// Reads a RIFF WAVE of 16-bit PCM, mono or stereo. On failure returns null and says why in
// `error` when given.
AudioClipPtr DecodeWav(std::string_view bytes, std::string name, std::string* error = nullptr);

// Reads an Ogg Vorbis stream, mono or stereo, into 16-bit samples. On failure returns null and
// says why in `error` when given.
AudioClipPtr DecodeVorbis(std::string_view bytes, std::string name, std::string* error = nullptr);
// The comment of a looping clip coded with a margin on each side: "MARGIN FRAMES", the frames
// before the loop and the loop's length. The decoder keeps only the loop.
inline constexpr const char* kVorbisLoopTag = "POWERLANE_LOOP";

// The clip at a content path without extension ("Sounds/sound_10_ui_click" reads
// Sounds/sound_10_ui_click.wav, or Sounds/sound_10_ui_click.ogg where there is no WAV). Null when
// the file is missing; a file that is there but can't be decoded is also null, with a warning
// naming it. Decoded clips are shared while in use, so asking again for a clip that some source
// still holds costs no decoding.
AudioClipPtr LoadAudioClip(const std::filesystem::path& contentRoot, std::string_view path);
// From the world's content folder or its generated one; null for a world without content.
AudioClipPtr LoadAudioClip(World& world, std::string_view path);

// What a source asks of the output for the clip it plays.
struct VoiceSettings {
    float volume = 1.0f;  // 0 to 1
    float pitch = 1.0f;   // playback speed; 0 or less holds the clip where it is
    bool loop = false;

    friend bool operator==(const VoiceSettings&, const VoiceSettings&) = default;
};

// The sound output the audio sources play through. A backend provides these few calls; the
// sources keep the playback clock themselves, so every device agrees on when a clip ends.
class AudioDevice {
public:
    using Voice = uint32_t;  // 0 is no voice

    AudioDevice() = default;
    virtual ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    virtual Voice CreateVoice() = 0;
    virtual void DestroyVoice(Voice voice) = 0;
    // From the clip's start, replacing whatever the voice was playing.
    virtual void Play(Voice voice, const AudioClipPtr& clip, const VoiceSettings& settings) = 0;
    virtual void Stop(Voice voice) = 0;
    virtual void Apply(Voice voice, const VoiceSettings& settings) = 0;

    // The device the sources use: one for the process, silent unless the app sets another.
    static AudioDevice& Current();
    // Null returns to the silent default. A device that is destroyed while current is replaced
    // by the silent default.
    static void SetCurrent(AudioDevice* device);
    // Changes with every SetCurrent, so a source can tell that its voice belongs to a device
    // that is gone.
    static uint64_t Generation();
};

// Makes a device current for a scope and then puts back the one before it.
class ScopedAudioDevice {
public:
    explicit ScopedAudioDevice(AudioDevice& device);
    ~ScopedAudioDevice();
    ScopedAudioDevice(const ScopedAudioDevice&) = delete;
    ScopedAudioDevice& operator=(const ScopedAudioDevice&) = delete;

private:
    AudioDevice* previous_;
};

// Plays one clip at a time through the current device. Playback runs on real time, not game
// time: the clip advances by the frame's unscaled step times the pitch, and a clip that does not
// loop stops at its end.
class AudioSource : public Behaviour {
public:
    AudioClipPtr clip;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;

    ~AudioSource() override;

    // From the start of `clip`. Without a clip, or on a disabled source, nothing plays.
    void Play();
    void Stop();
    bool isPlaying() const { return playing_; }
    // Seconds into the clip.
    double time() const { return position_; }

    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    AudioDevice* Device();
    void ReleaseVoice();
    VoiceSettings Settings() const;

    bool playing_ = false;
    double position_ = 0.0;
    AudioClipPtr playingClip_;
    AudioDevice::Voice voice_ = 0;
    uint64_t generation_ = 0;
    VoiceSettings applied_;
};

// Makes AudioSource (volume, pitch, loop) readable from content.
void RegisterAudioSourceType(TypeRegistry& registry);

}  // namespace engine
