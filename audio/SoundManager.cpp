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
// Long enough to hear the run end, short enough that the victory jingle is heard from its start.
constexpr float kVictoryFadeSeconds = 0.5f;
constexpr int kFadeSteps = 15;

// Which effect gives way when every source is busy: the lowest first.
int Importance(Sound sound) {
    switch (sound) {
        case Sound::sound_10_ui_click:
            return 0;
        case Sound::sound_5_quillon_1459539763:
            return 1;
        case Sound::sound_12_tire_and_sparkles:
            return 2;
        case Sound::sound_13_timeSlowDown:
            return 3;
        case Sound::sound_11_equipWeapon:
            return 4;
        case Sound::sound_9_rocket_shot:
            return 5;
        case Sound::sound_4_mixkit_explosion_and_glass_debris_1701:
            return 6;
        case Sound::sound_1_mixkit_car_engine_start_1566:
            return 7;
        case Sound::sound_7_crash_18368_1464638002:
            return 8;
        case Sound::sound_8_mixkit_unlock_new_item_game_notification_254:
            return 9;
    }
    return 0;
}

int ImportanceOfClip(const engine::AudioSource& source) {
    if (!source.clip) {
        return -1;
    }
    for (size_t i = 0; i < kSoundNames.size(); ++i) {
        if (kSoundNames[i] == source.clip->name) {
            return Importance(static_cast<Sound>(i));
        }
    }
    return -1;
}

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
            additionalSceneVolumes.push_back(sources[i]->volume);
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

// A menu reached from a map plays its music as the first one does, unless that scene is a map
// of its own, whose level starts the playlist anyway.
void SoundManager::Update() {
    if (!menuMusicDue) {
        return;
    }
    menuMusicDue = false;
    if (!GameManager::Instance() && !musicIsPlaying) {
        PlayRandomMusicContinously();
    }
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
        effectVolume = volume;
        ApplySpareVolumes();
    }
    if (preferences.HasKey(kMusicVolume) && musicAudioSource) {
        musicAudioSource->volume = preferences.GetFloat(kMusicVolume);
    }
}

// ---- Effects ----

void SoundManager::PlaySound(Sound sound) {
    PlaySound(sound, 1.0f);
}

void SoundManager::PlaySound(Sound sound, float pitch) {
    if (!soundAudioSource) {
        return;
    }
    if (soundAudioSource->isPlaying()) {
        PlayOnAdditionalSoundSource(sound, pitch);
        return;
    }
    PlaySound(*soundAudioSource, sound, pitch);
}

void SoundManager::PlayOnAdditionalSoundSource(Sound sound, float pitch) {
    for (const auto& source : additionalAudioSources) {
        if (source && !source->isPlaying()) {
            PlaySound(*source, sound, pitch);
            return;
        }
    }
    Log::MyYellowLog("All AudioSources are busy");
    // A crash must not be lost to a click: the least important effect playing gives way, unless
    // everything playing matters more than the newcomer.
    if (engine::AudioSource* source = LeastImportantEffect(sound)) {
        PlaySound(*source, sound, pitch);
    }
}

// Among equals, the one furthest along: most of it has been heard.
engine::AudioSource* SoundManager::LeastImportantEffect(Sound sound) const {
    engine::AudioSource* pick = nullptr;
    int pickImportance = Importance(sound) + 1;
    double pickTime = -1.0;
    auto consider = [&](engine::AudioSource* source) {
        if (!source) {
            return;
        }
        const int importance = ImportanceOfClip(*source);
        if (importance < pickImportance ||
            (importance == pickImportance && source->time() > pickTime)) {
            pick = source;
            pickImportance = importance;
            pickTime = source->time();
        }
    };
    consider(soundAudioSource.get());
    for (const auto& source : additionalAudioSources) {
        consider(source.get());
    }
    return pick;
}

void SoundManager::ApplySpareVolumes() {
    for (size_t i = 0; i < additionalAudioSources.size(); ++i) {
        if (additionalAudioSources[i]) {
            additionalAudioSources[i]->volume = additionalSceneVolumes[i] * effectVolume;
        }
    }
}

// The click of the button that left the map belongs to the menus: it plays on.
void SoundManager::StopRunEffects() {
    auto stop = [](engine::AudioSource* source) {
        if (source && !(source->clip && source->clip->name == NameOf(Sound::sound_10_ui_click))) {
            source->Stop();
        }
    };
    stop(soundAudioSource.get());
    for (const auto& source : additionalAudioSources) {
        stop(source.get());
    }
}

void SoundManager::PlaySound(engine::AudioSource& audioSource, Sound sound, float pitch) {
    audioSource.pitch = pitch;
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

float SoundManager::playlistDelay = 0.0f;

void SoundManager::SetPlaylistDelay(float realSeconds) {
    playlistDelay = realSeconds;
}

engine::Routine SoundManager::PlayRandomMusicRoutine(int random1) {
    musicIsPlaying = true;
    if (playlistDelay > 0.0f) {
        co_await engine::realSeconds(playlistDelay);
    }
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
        // Playback runs in real time, so the next track follows when this one has ended, whatever
        // slow time or a pause did to the game's clock.
        while (musicAudioSource && musicAudioSource->isPlaying()) {
            co_await engine::nextFrame();
        }
        random1 = next;
    }
}

void SoundManager::StopPlaylist() {
    StopRoutine(backgroundMusic);
    if (musicAudioSource) {
        musicAudioSource->Stop();
    }
}

// The jingle is the win: the motor and the run's effects fade out under it.
void SoundManager::PlayVictoryMusic() {
    if (musicIsPlaying) {
        StopPlaylist();
        musicIsPlaying = false;
    }
    PlayMusic(Music::bg_music_7_victory);
    EndFade();
    bgSoundIsPlaying = false;
    runFade = StartRoutine(FadeOutRunSounds(kVictoryFadeSeconds));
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

// In real time: the win stops the game's clock.
engine::Routine SoundManager::FadeOutRunSounds(float seconds) {
    fadingFrom.clear();
    auto add = [&](const engine::Ref<engine::AudioSource>& source) {
        if (source && source->isPlaying()) {
            fadingFrom.emplace_back(source, source->volume);
        }
    };
    add(backgroundSoundAudioSource);
    add(soundAudioSource);
    for (const auto& source : additionalAudioSources) {
        add(source);
    }
    for (int step = 1; step <= kFadeSteps; ++step) {
        co_await engine::realSeconds(seconds / kFadeSteps);
        const float left = 1.0f - static_cast<float>(step) / kFadeSteps;
        for (auto& [source, from] : fadingFrom) {
            if (source) {
                source->volume = from * left;
            }
        }
    }
    runFade = {};
    RestoreFaded();
}

void SoundManager::EndFade() {
    StopRoutine(runFade);
    runFade = {};
    RestoreFaded();
}

// Stops the faded sources and gives them back their volumes.
void SoundManager::RestoreFaded() {
    for (auto& [source, from] : fadingFrom) {
        if (source) {
            source->Stop();
            source->volume = from;
        }
    }
    fadingFrom.clear();
}

void SoundManager::LeaveRun() {
    EndFade();
    StopPlayingBGSound();
    StopRunEffects();
    StopRoutine(backgroundMusic);
    musicIsPlaying = false;
    if (musicAudioSource) {
        musicAudioSource->Stop();
    }
    menuMusicDue = true;
}

// ---- Motor ----

void SoundManager::PlayBGSound(BGSound bGSound) {
    if (!backgroundSoundAudioSource) {
        return;
    }
    // The loop runs on from where it is when the road changes speed: starting it again clicks.
    const engine::AudioSource& source = *backgroundSoundAudioSource;
    if (!source.isPlaying() || !source.clip || source.clip->name != NameOf(bGSound)) {
        PlayClip(*backgroundSoundAudioSource, NameOf(bGSound));
    }
    bgSoundIsPlaying = true;
    StopRoutine(motorRoutine);
    motorRoutine = StartRoutine(MotorSoundRoutine());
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
    EndFade();
    if (backgroundSoundAudioSource) {
        backgroundSoundAudioSource->volume = volume;
    }
    if (soundAudioSource) {
        soundAudioSource->volume = volume;
    }
    effectVolume = volume;
    ApplySpareVolumes();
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
