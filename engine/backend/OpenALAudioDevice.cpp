/*
 * Maps voices to OpenAL sources and shares one buffer among the voices that play the same clip. A
 * voice holds its clip strongly while the buffer table holds it weakly, so a buffer may be deleted
 * once its clip has expired. That works because a source is detached from its buffer before its
 * voice lets go of the clip. Play, Stop and Apply ignore a voice number that is not in the table.
 */
#include "engine/backend/OpenALAudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>

#include "engine/Console.h"
#include "engine/backend/NullAudioDevice.h"

namespace engine {

struct OpenALAudioDevice::Output {
    ALCdevice* device;
    ALCcontext* context;
};

std::unique_ptr<OpenALAudioDevice> OpenALAudioDevice::Open() {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) {
            alcDestroyContext(context);
        }
        alcCloseDevice(device);
        return nullptr;
    }
    return std::unique_ptr<OpenALAudioDevice>(
        new OpenALAudioDevice(std::make_unique<Output>(Output{device, context})));
}

OpenALAudioDevice::OpenALAudioDevice(std::unique_ptr<Output> output) : output_(std::move(output)) {}

// Sources go first, because OpenAL refuses to delete a buffer that a source still uses. Both need
// the current context, which is then released and destroyed before its device is closed.
OpenALAudioDevice::~OpenALAudioDevice() {
    for (auto& [voice, state] : voices_) {
        alSourceStop(state.source);
        alDeleteSources(1, &state.source);
    }
    voices_.clear();
    for (auto& [clip, entry] : buffers_) {
        alDeleteBuffers(1, &entry.buffer);
    }
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(output_->context);
    alcCloseDevice(output_->device);
}

AudioDevice::Voice OpenALAudioDevice::CreateVoice() {
    ALuint source = 0;
    // Clears any older error, so the check below sees that of alGenSources alone.
    alGetError();
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) {
        return 0;  // out of sources: this voice stays silent
    }
    voices_[++last_] = {source, nullptr, false};
    return last_;
}

void OpenALAudioDevice::DestroyVoice(Voice voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) {
        return;
    }
    alSourceStop(it->second.source);
    alDeleteSources(1, &it->second.source);
    voices_.erase(it);
}

// Finds the clip's buffer by address, or uploads its samples into a new one. An address can be
// reused after a clip is freed, so an entry counts only while its weak pointer is alive.
unsigned OpenALAudioDevice::BufferOf(const AudioClipPtr& clip) {
    if (auto it = buffers_.find(clip.get()); it != buffers_.end()) {
        if (!it->second.clip.expired()) {
            return it->second.buffer;
        }
        // Another clip now lives where an old one did.
        alDeleteBuffers(1, &it->second.buffer);
        buffers_.erase(it);
    }
    ReleaseUnusedBuffers();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    const ALenum format = clip->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    // The size is in bytes: 22050 samples of 16 bits are 44100.
    alBufferData(buffer, format, clip->samples.data(),
                 static_cast<ALsizei>(clip->samples.size() * sizeof(int16_t)), clip->sampleRate);
    buffers_[clip.get()] = {clip, buffer};
    return buffer;
}

// A clip that no source holds any more has no use for its buffer.
void OpenALAudioDevice::ReleaseUnusedBuffers() {
    for (auto it = buffers_.begin(); it != buffers_.end();) {
        if (it->second.clip.expired()) {
            alDeleteBuffers(1, &it->second.buffer);
            it = buffers_.erase(it);
        } else {
            ++it;
        }
    }
}

void OpenALAudioDevice::Play(Voice voice, const AudioClipPtr& clip, const VoiceSettings& settings) {
    auto it = voices_.find(voice);
    if (it == voices_.end() || !clip) {
        return;
    }
    VoiceState& state = it->second;
    // The old buffer is detached before the clip is replaced. The assignment may free the old
    // clip, and BufferOf may then delete its buffer.
    alSourceStop(state.source);
    alSourcei(state.source, AL_BUFFER, 0);
    state.clip = clip;
    alSourcei(state.source, AL_BUFFER, static_cast<ALint>(BufferOf(clip)));
    state.held = false;
    ApplyTo(state, settings);
    // At pitch 0 ApplyTo has set held, so the source is loaded but not started; the first Apply
    // with a positive pitch starts it.
    if (!state.held) {
        alSourcePlay(state.source);
    }
}

void OpenALAudioDevice::Stop(Voice voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) {
        return;
    }
    alSourceStop(it->second.source);
    alSourcei(it->second.source, AL_BUFFER, 0);
    it->second.clip.reset();
    it->second.held = false;
}

void OpenALAudioDevice::Apply(Voice voice, const VoiceSettings& settings) {
    if (auto it = voices_.find(voice); it != voices_.end()) {
        ApplyTo(it->second, settings);
    }
}

void OpenALAudioDevice::ApplyTo(VoiceState& state, const VoiceSettings& settings) {
    alSourcef(state.source, AL_GAIN, std::clamp(settings.volume, 0.0f, 1.0f));
    alSourcei(state.source, AL_LOOPING, settings.loop ? AL_TRUE : AL_FALSE);
    // OpenAL takes only a positive pitch; at 0 the source's clock stands still, so the voice
    // is paused until the pitch comes back.
    const bool hold = settings.pitch <= 0.0f;
    if (!hold) {
        alSourcef(state.source, AL_PITCH, settings.pitch);
    }
    // Acts only on a change, as alSourcePlay on a source that is already playing would start it
    // again from the beginning. Without a clip there is nothing to pause or resume.
    if (hold != state.held && state.clip) {
        if (hold) {
            alSourcePause(state.source);
        } else {
            alSourcePlay(state.source);
        }
    }
    state.held = hold;
}

// The result is never null, so a caller can use it unchecked.
std::unique_ptr<AudioDevice> OpenAudioOutput() {
    if (auto device = OpenALAudioDevice::Open()) {
        return device;
    }
    Console::Warning("No audio device could be opened; the game plays on silently");
    return std::make_unique<NullAudioDevice>();
}

}  // namespace engine
