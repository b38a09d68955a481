/*
 * Records calls in place of making sound: voices_ holds each voice's latest state, while plays_
 * only grows and keeps its entries after a voice is destroyed.
 */
#include "engine/backend/NullAudioDevice.h"

namespace engine {

AudioDevice::Voice NullAudioDevice::CreateVoice() {
    voices_[++last_] = {};
    return last_;
}

void NullAudioDevice::DestroyVoice(Voice voice) {
    voices_.erase(voice);
}

void NullAudioDevice::Play(Voice voice, const AudioClipPtr& clip, const VoiceSettings& settings) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) {
        return;
    }
    // No clock ends a clip here, so playing stays true until Stop or a Play without a clip, which
    // is logged under an empty name.
    it->second = {clip, settings, clip != nullptr};
    plays_.push_back({voice, clip ? clip->name : std::string()});
}

void NullAudioDevice::Stop(Voice voice) {
    if (auto it = voices_.find(voice); it != voices_.end()) {
        it->second.playing = false;
        it->second.clip.reset();
    }
}

void NullAudioDevice::Apply(Voice voice, const VoiceSettings& settings) {
    if (auto it = voices_.find(voice); it != voices_.end()) {
        it->second.settings = settings;
    }
}

const NullAudioDevice::VoiceState* NullAudioDevice::Find(Voice voice) const {
    auto it = voices_.find(voice);
    return it == voices_.end() ? nullptr : &it->second;
}

}  // namespace engine
