#pragma once

#include <memory>
#include <unordered_map>

#include "engine/Audio.h"

namespace engine {

// Sound through OpenAL: one OpenAL source per voice, one buffer per clip in use.
class OpenALAudioDevice final : public AudioDevice {
public:
    // The system's default output, or null when none can be opened (no sound card, no server).
    static std::unique_ptr<OpenALAudioDevice> Open();
    ~OpenALAudioDevice() override;

    Voice CreateVoice() override;
    void DestroyVoice(Voice voice) override;
    void Play(Voice voice, const AudioClipPtr& clip, const VoiceSettings& settings) override;
    void Stop(Voice voice) override;
    void Apply(Voice voice, const VoiceSettings& settings) override;

private:
    struct Output;  // the OpenAL device and context, kept out of this header
    explicit OpenALAudioDevice(std::unique_ptr<Output> output);

    struct VoiceState {
        unsigned source = 0;
        AudioClipPtr clip;  // keeps the buffer's clip alive while the source holds the buffer
        bool held = false;  // paused because the pitch is 0
    };
    struct Buffer {
        std::weak_ptr<const AudioClip> clip;
        unsigned buffer = 0;
    };

    unsigned BufferOf(const AudioClipPtr& clip);
    void ReleaseUnusedBuffers();
    void ApplyTo(VoiceState& state, const VoiceSettings& settings);

    std::unique_ptr<Output> output_;
    std::unordered_map<Voice, VoiceState> voices_;
    std::unordered_map<const AudioClip*, Buffer> buffers_;
    Voice last_ = 0;
};

// The sound card's output when there is one. Otherwise one warning on the console and the null
// device, so the game plays on silently.
std::unique_ptr<AudioDevice> OpenAudioOutput();

}  // namespace engine
