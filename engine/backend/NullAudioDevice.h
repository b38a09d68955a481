#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Audio.h"

namespace engine {

// The headless output: nothing is heard, but it keeps what each voice was told, so a run (or a
// test) can see what the game played.
class NullAudioDevice final : public AudioDevice {
public:
    struct VoiceState {
        AudioClipPtr clip;
        VoiceSettings settings;
        bool playing = false;
    };
    struct PlayEvent {
        Voice voice;
        std::string clipName;
    };

    Voice CreateVoice() override;
    void DestroyVoice(Voice voice) override;
    void Play(Voice voice, const AudioClipPtr& clip, const VoiceSettings& settings) override;
    void Stop(Voice voice) override;
    void Apply(Voice voice, const VoiceSettings& settings) override;

    size_t voiceCount() const { return voices_.size(); }
    // Null for a voice that doesn't exist.
    const VoiceState* Find(Voice voice) const;
    // Every Play in order.
    const std::vector<PlayEvent>& plays() const { return plays_; }

private:
    std::unordered_map<Voice, VoiceState> voices_;
    std::vector<PlayEvent> plays_;
    Voice last_ = 0;
};

}  // namespace engine
