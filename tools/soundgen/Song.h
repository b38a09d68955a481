#pragma once

#include <vector>

#include "tools/soundgen/Dsp.h"

namespace soundgen {

constexpr int kMusicRate = 22050;

// A piece being written: notes are placed by beat on a drum bus and a music bus (which also
// feeds a room), and Master mixes them into the finished track.
class Song {
public:
    Song(double bpm, int bars, uint64_t seed, double tailSeconds = 1.5);

    size_t At(double beat) const { return Samples(Seconds(beat), kMusicRate); }
    double Seconds(double beats) const { return beats * 60.0 / bpm; }
    int bars() const { return bars_; }

    void Drum(const Buffer& sound, double beat, double gain, double room = 0.0);
    void Note(const Buffer& sound, double beat, double gain, double room = 0.2);
    // The music dips after each kick and swells back: the pumping of dance music.
    void Pump(double beat, double depth);
    Buffer Master(double roomSize, double damping, double roomGain);

    const double bpm;
    Rng rng;

private:
    int bars_;
    Buffer drums_, music_, send_, pump_;
};

// A melody note, in beats from the start of its phrase.
struct Tone {
    double beat;
    double length;
    int note;  // MIDI
};

// The MIDI notes from low to high whose pitch classes are in the scale (tonic + steps).
std::vector<int> ScaleNotes(int tonic, const std::vector<int>& steps, int low, int high);

// A phrase over one chord per bar: on the beat it lands on a tone of the bar's chord, between
// beats it walks the scale. `rhythm` gives the onsets and lengths within a bar.
std::vector<Tone> Phrase(Rng& rng, const std::vector<int>& scale,
                         const std::vector<std::vector<int>>& chordsPerBar,
                         const std::vector<std::pair<double, double>>& rhythm, int startNote);

}  // namespace soundgen
