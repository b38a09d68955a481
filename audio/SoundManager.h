#pragma once

#include "audio/Sound.h"
#include "core/Singleton.h"

// Plays everything that is heard; one instance for the whole application.
class SoundManager : public SingletonPersistent<SoundManager> {
public:
    void PlaySound(Sound sound);
    void PlayMusic(Music music);
    void PlayRandomMusicContinously();
    void PlayVictoryMusic();
    void PlayDefeatMusic();
    void PlayBGSound(BGSound bGSound);
    void StopPlayingBGSound();
};
