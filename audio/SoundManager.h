#pragma once

#include <cstdint>
#include <vector>

#include "audio/Sound.h"
#include "core/Singleton.h"
#include "engine/Audio.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

// Plays everything that is heard: the music playlist, the victory and defeat tracks, one-shot
// effects on a main and spare sources, and the motor loop. One instance for the whole
// application; its object needs at least four audio sources, in the order music, effects,
// background loop, then the spares.
class SoundManager : public SingletonPersistent<SoundManager> {
public:
    void AwakeInstance() override;
    void Start() override;

    void PlaySound(Sound sound);
    void PlayMusic(Music music);
    void PlayRandomMusicContinously();
    void PlayVictoryMusic();
    void PlayDefeatMusic();
    void PlayBGSound(BGSound bGSound);
    void StopPlayingBGSound();

    void ChangeSoundVolume(float volume);
    void ChangeMusicVolume(float volume);
    float MusicVolume() const;
    float SoundVolume() const;

private:
    void LoadMusicList();
    void LoadSoundSettings();
    void PlaySound(engine::AudioSource& audioSource, Sound sound);
    void PlayOnAdditionalSoundSource(Sound sound);
    void PlayClip(engine::AudioSource& audioSource, std::string_view clipName);
    void StopPlaylist();
    engine::Routine PlayRandomMusicRoutine(int random1 = -1);
    engine::Routine MotorSoundRoutine();
    engine::Routine FadeTransition(float delay);

    engine::Ref<engine::AudioSource> musicAudioSource;
    engine::Ref<engine::AudioSource> soundAudioSource;
    engine::Ref<engine::AudioSource> backgroundSoundAudioSource;
    std::vector<Music> musicList;
    std::vector<engine::Ref<engine::AudioSource>> additionalAudioSources;
    engine::RoutineHandle backgroundMusic;
    bool musicIsPlaying = false;
    bool bgSoundIsPlaying = false;
    int32_t currentMusicTrackNumber = 0;
};
