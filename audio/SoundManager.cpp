#include "audio/SoundManager.h"

#include <string>

#include "core/Log.h"
#include "engine/Console.h"
#include "engine/Preferences.h"
#include "engine/Random.h"
#include "engine/World.h"
#include "run/GameManager.h"
#include "traffic/CarsGenerator.h"

using Global::Log;

namespace {

constexpr const char* kSoundVolume = "soundVolume";
constexpr const char* kMusicVolume = "musicVolume";
// What GameManager starts with; the motor needs a top speed even on a scene without a run.
constexpr float kDefaultMaximumSpeed = 15.0f;

}  // namespace

void SoundManager::AwakeInstance() {
    std::vector<engine::AudioSource*> sources;
    for (const auto& behaviour : object().behaviours()) {
        if (auto* source = dynamic_cast<engine::AudioSource*>(behaviour.get())) {
            sources.push_back(source);
        }
    }
    if (sources.size() >= 4) {
        musicAudioSource = sources[0];
        soundAudioSource = sources[1];
        backgroundSoundAudioSource = sources[2];
        for (size_t i = 3; i < sources.size(); ++i) {
            additionalAudioSources.emplace_back(sources[i]);
        }
    } else {
        Log::MyMagentaLog("AudioSources Not Added");
    }
    if (musicAudioSource) {
        musicAudioSource->loop = false;
    }
    LoadMusicList();
    LoadSoundSettings();
    if (soundAudioSource) {
        soundAudioSource->loop = false;
    }
    if (backgroundSoundAudioSource) {
        backgroundSoundAudioSource->loop = true;
    }
}

void SoundManager::Start() {
    // A copy that found the manager already there is gone at the end of this frame; starting its
    // playlist would only be heard as a blip.
    if (Instance() != this) {
        return;
    }
    PlayRandomMusicContinously();
}

void SoundManager::LoadMusicList() {
    musicList.clear();
    for (size_t i = 0; i < kMusicNames.size(); ++i) {
        musicList.push_back(static_cast<Music>(i));
    }
    std::erase(musicList, Music::bg_music_7_victory);
    std::erase(musicList, Music::bg_music_8_defeat);
}

void SoundManager::LoadSoundSettings() {
    engine::Preferences& preferences = world().preferences();
    if (preferences.HasKey(kSoundVolume)) {
        const float volume = preferences.GetFloat(kSoundVolume);
        if (soundAudioSource) {
            soundAudioSource->volume = volume;
        }
        if (backgroundSoundAudioSource) {
            backgroundSoundAudioSource->volume = volume;
        }
    }
    if (preferences.HasKey(kMusicVolume) && musicAudioSource) {
        musicAudioSource->volume = preferences.GetFloat(kMusicVolume);
    }
}

// ---- Effects ----

void SoundManager::PlaySound(Sound sound) {
    if (!soundAudioSource) {
        return;
    }
    if (soundAudioSource->isPlaying()) {
        PlayOnAdditionalSoundSource(sound);
        return;
    }
    PlaySound(*soundAudioSource, sound);
}

void SoundManager::PlayOnAdditionalSoundSource(Sound sound) {
    for (const auto& source : additionalAudioSources) {
        if (source && !source->isPlaying()) {
            PlaySound(*source, sound);
            return;
        }
    }
    Log::MyYellowLog("All AudioSources are busy");
}

void SoundManager::PlaySound(engine::AudioSource& audioSource, Sound sound) {
    PlayClip(audioSource, NameOf(sound));
}

// Loads afresh on every call, so a clip replaced in the content folder is heard at once.
void SoundManager::PlayClip(engine::AudioSource& audioSource, std::string_view clipName) {
    audioSource.clip = engine::LoadAudioClip(world(), "Sounds/" + std::string(clipName));
    if (!audioSource.clip) {
        engine::Console::Error("Failed to load UI sounds");
    }
    audioSource.Play();
}

// ---- Music ----

void SoundManager::PlayMusic(Music music) {
    if (musicAudioSource) {
        PlayClip(*musicAudioSource, NameOf(music));
    }
}

void SoundManager::PlayRandomMusicContinously() {
    Log::MyYellowLog("PlayRandomMusic!");
    int previous = -1;
    if (musicIsPlaying) {
        StopPlaylist();
        previous = currentMusicTrackNumber;
    }
    backgroundMusic = StartRoutine(PlayRandomMusicRoutine(previous));
}

engine::Routine SoundManager::PlayRandomMusicRoutine(int random1) {
    musicIsPlaying = true;
    const int count = static_cast<int>(musicList.size());
    while (count > 0) {
        int next = engine::Random::Range(0, count);
        while (next == random1 && count > 1) {
            next = engine::Random::Range(0, count);
        }
        PlayMusic(musicList[next]);
        currentMusicTrackNumber = next;
        // A track that could not be loaded has no length to wait for: the playlist ends here.
        if (!musicAudioSource || !musicAudioSource->clip) {
            co_return;
        }
        co_await engine::seconds(musicAudioSource->clip->length());
        random1 = next;
    }
}

void SoundManager::StopPlaylist() {
    StopRoutine(backgroundMusic);
    if (musicAudioSource) {
        musicAudioSource->Stop();
    }
}

void SoundManager::PlayVictoryMusic() {
    if (musicIsPlaying) {
        StopPlaylist();
        musicIsPlaying = false;
    }
    PlayMusic(Music::bg_music_7_victory);
}

void SoundManager::PlayDefeatMusic() {
    if (musicIsPlaying) {
        StopPlaylist();
        musicIsPlaying = false;
    }
    PlayMusic(Music::bg_music_8_defeat);
}

// Track changes are immediate; this fade is kept for a softer change later: down for the first
// half of `delay`, back up for the second.
engine::Routine SoundManager::FadeTransition(float delay) {
    const float wait = delay / 30.0f;
    for (int i = 0; i < 30; ++i) {
        co_await engine::seconds(wait);
        if (musicAudioSource) {
            musicAudioSource->volume += (i < 15 ? -1.0f : 1.0f) / 30.0f;
        }
    }
}

// ---- Motor ----

void SoundManager::PlayBGSound(BGSound bGSound) {
    if (!backgroundSoundAudioSource) {
        return;
    }
    PlayClip(*backgroundSoundAudioSource, NameOf(bGSound));
    bgSoundIsPlaying = true;
    StartRoutine(MotorSoundRoutine());
}

engine::Routine SoundManager::MotorSoundRoutine() {
    while (bgSoundIsPlaying) {
        float multiplier = 1.0f;
        float maximumSpeed = kDefaultMaximumSpeed;
        if (GameManager* game = GameManager::Instance()) {
            multiplier = game->GlobalSpeedMultiplier();
            maximumSpeed = game->maximumSpeed;
        }
        // A top speed of 0 would make the pitch infinite; such a scene keeps the default.
        if (maximumSpeed <= 0.0f) {
            maximumSpeed = kDefaultMaximumSpeed;
        }
        if (backgroundSoundAudioSource) {
            backgroundSoundAudioSource->pitch = CarsGenerator::CurrentSpeed() * multiplier *
                                                world().time().timeScale / maximumSpeed;
        }
        co_await engine::seconds(0.1f);
    }
}

void SoundManager::StopPlayingBGSound() {
    if (backgroundSoundAudioSource) {
        backgroundSoundAudioSource->Stop();
    }
    bgSoundIsPlaying = false;
}

// ---- Volumes ----

void SoundManager::ChangeSoundVolume(float volume) {
    if (backgroundSoundAudioSource) {
        backgroundSoundAudioSource->volume = volume;
    }
    if (soundAudioSource) {
        soundAudioSource->volume = volume;
    }
    world().preferences().SetFloat(kSoundVolume, volume);
}

void SoundManager::ChangeMusicVolume(float volume) {
    if (musicAudioSource) {
        musicAudioSource->volume = volume;
    }
    world().preferences().SetFloat(kMusicVolume, volume);
}

float SoundManager::MusicVolume() const {
    return musicAudioSource ? musicAudioSource->volume : 0.0f;
}

float SoundManager::SoundVolume() const {
    return soundAudioSource ? soundAudioSource->volume : 0.0f;
}
