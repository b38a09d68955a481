#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <unordered_map>

#include "engine/Audio.h"

namespace engine {

// A sound output opened only when asked to, for a page that must draw before it may spend time
// on sound (a browser's audio set-up is slow, and plays nothing before the player's first tap
// anyway). Until then it keeps what each voice was told; once open, the voices still playing
// start on the real output from their clips' beginnings, as a browser's held-back sound does
// when the first tap lets it play. A device that cannot be opened leaves the game silent.
class LateAudioDevice final : public AudioDevice {
public:
    using Opener = std::function<std::unique_ptr<AudioDevice>()>;
    explicit LateAudioDevice(Opener opener);
    ~LateAudioDevice() override;

    // Opens the output once; later calls do nothing.
    void Open();
    bool opened() const { return opened_; }

    Voice CreateVoice() override;
    void DestroyVoice(Voice voice) override;
    void Play(Voice voice, const AudioClipPtr& clip, const VoiceSettings& settings) override;
    void Stop(Voice voice) override;
    void Apply(Voice voice, const VoiceSettings& settings) override;

private:
    using Clock = std::chrono::steady_clock;
    struct VoiceState {
        Voice real = 0;
        AudioClipPtr clip;  // while it plays
        VoiceSettings settings;
        Clock::time_point started;
    };

    Opener opener_;
    std::unique_ptr<AudioDevice> output_;
    bool opened_ = false;
    std::unordered_map<Voice, VoiceState> voices_;
    Voice last_ = 0;
};

}  // namespace engine
