#include "audio/SoundManager.h"

// Silent until the audio output exists.
void SoundManager::PlaySound(Sound) {}
void SoundManager::PlayMusic(Music) {}
void SoundManager::PlayRandomMusicContinously() {}
void SoundManager::PlayVictoryMusic() {}
void SoundManager::PlayDefeatMusic() {}
void SoundManager::PlayBGSound(BGSound) {}
void SoundManager::StopPlayingBGSound() {}
