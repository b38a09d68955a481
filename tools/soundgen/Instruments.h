#pragma once

#include "tools/soundgen/Dsp.h"

// One note of an instrument, rendered on its own; the music and the effects mix them.
namespace soundgen {

// Drum machine.
Buffer Kick(int rate, double punch = 1.0, double decay = 0.3);
Buffer Snare(int rate, Rng& rng, double tone = 185.0, double decay = 0.14);
Buffer HiHat(int rate, Rng& rng, double decay);
Buffer Clap(int rate, Rng& rng);
Buffer Cymbal(int rate, Rng& rng, double decay = 1.2);
// Hand drums: the low "doum" and the sharp "tek".
Buffer Doum(int rate);
Buffer Tek(int rate, Rng& rng);

// Pitched; `length` is how long the note is held, the release comes after it.
Buffer Bass808(int rate, double hz, double length);
Buffer SawBass(int rate, double hz, double length, double cutoff, double brightness);
Buffer RoundBass(int rate, double hz, double length);
Buffer Pluck(int rate, Rng& rng, double hz, double length, double brightness);
Buffer EPiano(int rate, double hz, double length);
Buffer Bell(int rate, double hz, double length);
Buffer Pad(int rate, double hz, double length, double cutoff);
Buffer SuperSaw(int rate, double hz, double length, double cutoff);
Buffer SawLead(int rate, double hz, double length, double cutoff, double vibrato);
Buffer Square(int rate, double hz, double length, double width);
Buffer TriangleNote(int rate, double hz, double length);
Buffer ChipNoise(int rate, Rng& rng, double length, double decay);
Buffer Brass(int rate, double hz, double length);
Buffer Reed(int rate, Rng& rng, double hz, double length);

}  // namespace soundgen
