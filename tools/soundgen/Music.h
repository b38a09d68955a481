#pragma once

#include "tools/soundgen/Dsp.h"
#include "tools/soundgen/Song.h"

// The playlist, each in its own key, tempo and set of instruments, and the two jingles.
namespace soundgen {

Buffer AggressiveTrap(uint64_t seed);  // F minor, 140, 808 and hi-hat rolls
Buffer CoolEnough(uint64_t seed);      // D dorian, 100, electric piano, swung drums
Buffer CyberRace(uint64_t seed);       // E minor, 150, rolling bass, supersaws
Buffer GameMusic(uint64_t seed);       // C major, 128, square waves and a sound chip's drums
Buffer GloryOfASultan(uint64_t seed);  // D hijaz, 96, plucked strings, hand drums, reed
Buffer SunsetRider(uint64_t seed);     // A minor, 110, pads, big snare, vibrato lead
Buffer Victory(uint64_t seed);
Buffer Defeat(uint64_t seed);

}  // namespace soundgen
