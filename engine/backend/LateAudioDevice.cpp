/*
 * Gives out voice numbers of its own and ties each to a voice of the real output once there is
 * one. Every call first updates the voice's record and then passes the call on if the output is
 * open. Open uses those records to create and start the real voices, so numbers handed out earlier
 * stay valid.
 */
#include "engine/backend/LateAudioDevice.h"

#include <utility>

namespace engine {

LateAudioDevice::LateAudioDevice(Opener opener) : opener_(std::move(opener)) {}

LateAudioDevice::~LateAudioDevice() {
    if (output_) {
        for (const auto& [voice, state] : voices_) {
            if (state.real != 0) {
                output_->DestroyVoice(state.real);
            }
        }
    }
}

void LateAudioDevice::Open() {
    if (opened_) {
        return;
    }
    // Set before the opener runs, so a failed opening is not tried again.
    opened_ = true;
    output_ = opener_ ? opener_() : nullptr;
    if (!output_) {
        return;
    }
    const Clock::time_point now = Clock::now();
    for (auto& [voice, state] : voices_) {
        // Silent voices get a real one too, or a later Play would have nowhere to go.
        state.real = output_->CreateVoice();
        if (!state.clip) {
            continue;
        }
        // A short sound that has ended meanwhile is not heard late.
        const double played = std::chrono::duration<double>(now - state.started).count();
        // A half-second clip started 0.8 seconds ago is dropped at pitch 1 (0.8 ≥ 0.5) but started
        // at pitch 0.5 (0.4 < 0.5).
        if (!state.settings.loop && played * std::max(state.settings.pitch, 0.0f) >=
                                        static_cast<double>(state.clip->length())) {
            state.clip.reset();
            continue;
        }
        output_->Play(state.real, state.clip, state.settings);
    }
}

AudioDevice::Voice LateAudioDevice::CreateVoice() {
    VoiceState state;
    if (output_) {
        state.real = output_->CreateVoice();
    }
    // Numbers start at 1.
    voices_[++last_] = state;
    return last_;
}

void LateAudioDevice::DestroyVoice(Voice voice) {
    const auto it = voices_.find(voice);
    if (it == voices_.end()) {
        return;
    }
    if (output_ && it->second.real != 0) {
        output_->DestroyVoice(it->second.real);
    }
    voices_.erase(it);
}

void LateAudioDevice::Play(Voice voice, const AudioClipPtr& clip, const VoiceSettings& settings) {
    const auto it = voices_.find(voice);
    if (it == voices_.end()) {
        return;
    }
    VoiceState& state = it->second;
    state.clip = clip;
    state.settings = settings;
    state.started = Clock::now();
    if (output_ && state.real != 0) {
        output_->Play(state.real, clip, settings);
    }
}

void LateAudioDevice::Stop(Voice voice) {
    const auto it = voices_.find(voice);
    if (it == voices_.end()) {
        return;
    }
    // Without a clip, Open creates the voice but starts nothing.
    it->second.clip.reset();
    if (output_ && it->second.real != 0) {
        output_->Stop(it->second.real);
    }
}

void LateAudioDevice::Apply(Voice voice, const VoiceSettings& settings) {
    const auto it = voices_.find(voice);
    if (it == voices_.end()) {
        return;
    }
    it->second.settings = settings;
    if (output_ && it->second.real != 0) {
        output_->Apply(it->second.real, settings);
    }
}

}  // namespace engine
