#pragma once

#include <cstdint>
#include <utility>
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
    void Update() override;

    void PlaySound(Sound sound);
    // At a playback speed other than 1: the merge's chime rises with the level it reaches.
    void PlaySound(Sound sound, float pitch);
    void PlayMusic(Music music);
    void PlayRandomMusicContinously();
    void PlayVictoryMusic();
    void PlayDefeatMusic();
    void PlayBGSound(BGSound bGSound);
    void StopPlayingBGSound();
    // Stops what belongs to the run that is over: the motor, the run's effects and its music.
    // The menus start their own music once they are up.
    void LeaveRun();

    void ChangeSoundVolume(float volume);
    void ChangeMusicVolume(float volume);
    float MusicVolume() const;
    float SoundVolume() const;

    // Where decoding a track would hold back the pictures the player waits for (the page's
    // first frames, drawn before its sound may play), the playlist begins that many real seconds
    // after its start, and never in the frame of its start.
    static void SetPlaylistDelay(float realSeconds);

private:
    void LoadMusicList();
    void LoadSoundSettings();
    void PlaySound(engine::AudioSource& audioSource, Sound sound, float pitch = 1.0f);
    void PlayOnAdditionalSoundSource(Sound sound, float pitch);
    engine::AudioSource* LeastImportantEffect(Sound sound) const;
    void ApplySpareVolumes();
    void StopRunEffects();
    void PlayClip(engine::AudioSource& audioSource, std::string_view clipName);
    void StopPlaylist();
    engine::Routine PlayRandomMusicRoutine(int random1 = -1);
    engine::Routine MotorSoundRoutine();
    engine::Routine FadeTransition(float delay);
    engine::Routine FadeOutRunSounds(float seconds);
    void EndFade();
    void RestoreFaded();

    engine::Ref<engine::AudioSource> musicAudioSource;
    engine::Ref<engine::AudioSource> soundAudioSource;
    engine::Ref<engine::AudioSource> backgroundSoundAudioSource;
    std::vector<Music> musicList;
    std::vector<engine::Ref<engine::AudioSource>> additionalAudioSources;
    engine::RoutineHandle backgroundMusic;
    bool musicIsPlaying = false;
    bool bgSoundIsPlaying = false;
    int32_t currentMusicTrackNumber = 0;

    std::vector<float> additionalSceneVolumes;  // the spares' own volumes, before the setting
    float effectVolume = 1.0f;                  // the player's setting; 1 until one is stored
    engine::RoutineHandle motorRoutine;
    engine::RoutineHandle runFade;
    std::vector<std::pair<engine::Ref<engine::AudioSource>, float>> fadingFrom;
    bool menuMusicDue = false;
    static float playlistDelay;
};
