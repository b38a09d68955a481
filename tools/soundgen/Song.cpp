/*
 * Gathers rendered sounds in equally long buffers, mixes them into a track, and draws the
 * melodies. Drum and Note add a sound to their own bus and a scaled copy to a shared room send,
 * while Pump writes a gain curve that only the music bus obeys. Master reads these buffers without
 * changing them, so it belongs after all placing. ScaleNotes gives Phrase an ascending list to
 * walk by index.
 */
#include "tools/soundgen/Song.h"

#include <algorithm>
#include <cstdlib>

namespace soundgen {

Song::Song(double beatsPerMinute, int bars, uint64_t seed, double tailSeconds)
    : bpm(beatsPerMinute), rng(seed), bars_(bars) {
    const size_t length = Samples(Seconds(bars * 4.0) + tailSeconds, kMusicRate);
    drums_.assign(length, 0.0);
    music_.assign(length, 0.0);
    send_.assign(length, 0.0);
    pump_.assign(length, 1.0);
}

void Song::Drum(const Buffer& sound, double beat, double gain, double room) {
    Add(drums_, sound, At(beat), gain);
    if (room > 0) {
        Add(send_, sound, At(beat), gain * room);
    }
}

void Song::Note(const Buffer& sound, double beat, double gain, double room) {
    Add(music_, sound, At(beat), gain);
    if (room > 0) {
        Add(send_, sound, At(beat), gain * room);
    }
}

void Song::Pump(double beat, double depth) {
    const size_t from = At(beat);
    // The inner min keeps the unsigned subtraction from wrapping when the beat lies past the end;
    // n is then 0.
    const size_t n = std::min(pump_.size() - std::min(pump_.size(), from), At(1.0));
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kMusicRate;
        // Overlapping dips keep the lower gain and do not multiply. With depth 0.5 the gain starts
        // at 0.5 and reaches about 0.82 after 0.11 seconds.
        pump_[from + i] = std::min(pump_[from + i], 1.0 - depth * std::exp(-t / 0.11));
    }
}

Buffer Song::Master(double roomSize, double damping, double roomGain) {
    Reverb room(kMusicRate, roomSize, damping);
    Buffer mix(music_.size());
    for (size_t i = 0; i < mix.size(); ++i) {
        mix[i] = drums_[i] + music_[i] * pump_[i] + roomGain * room.Process(send_[i]);
    }
    // A phone's speaker plays little under 120 Hz: the bass is thinned there and the mids carry
    // the music.
    Biquad bass;
    bass.LowShelf(150.0, -12.0, kMusicRate);
    for (double& x : mix) {
        x = bass.Process(x);
    }
    // Levelling first gives SoftClip a steady input. Clipping and DC removal can move the peak, so
    // it is set again before the fade.
    Normalise(mix, 0.9);
    SoftClip(mix, 1.3);
    RemoveDc(mix, kMusicRate);
    Normalise(mix, 0.89);
    FadeEdges(mix, kMusicRate, 0.005, 1.2);
    return mix;
}

std::vector<int> ScaleNotes(int tonic, const std::vector<int>& steps, int low, int high) {
    std::vector<int> notes;
    for (int n = low; n <= high; ++n) {
        // The second modulo keeps notes below the tonic in 0-11: -4 becomes 8.
        const int pc = ((n - tonic) % 12 + 12) % 12;
        if (std::find(steps.begin(), steps.end(), pc) != steps.end()) {
            notes.push_back(n);
        }
    }
    return notes;
}

std::vector<Tone> Phrase(Rng& rng, const std::vector<int>& scale,
                         const std::vector<std::vector<int>>& chordsPerBar,
                         const std::vector<std::pair<double, double>>& rhythm, int startNote) {
    // Returns an index into scale, which must not be empty; a tie goes to the lower note.
    auto nearest = [&](int note) {
        size_t best = 0;
        for (size_t i = 0; i < scale.size(); ++i) {
            if (std::abs(scale[i] - note) < std::abs(scale[best] - note)) {
                best = i;
            }
        }
        return static_cast<int>(best);
    };
    auto inChord = [](int note, const std::vector<int>& chord) {
        return std::find(chord.begin(), chord.end(), note % 12) != chord.end();
    };
    std::vector<Tone> tones;
    int at = nearest(startNote);
    const int top = static_cast<int>(scale.size()) - 1;
    for (size_t bar = 0; bar < chordsPerBar.size(); ++bar) {
        const std::vector<int>& chord = chordsPerBar[bar];
        for (const auto& [onset, length] : rhythm) {
            if (onset == std::floor(onset)) {
                // The nearest chord tone, sometimes the one above or below it.
                int best = -1;
                const int sign = rng.Uniform() < 0.5 ? 1 : -1;
                // d counts scale steps. Distance 0 comes first, so a chord tone is repeated. From
                // F over C major, E and G are equally near and sign decides. If nothing fits
                // within four steps, the note stays.
                for (int d = 0; d <= 4 && best < 0; ++d) {
                    for (int s : {sign * d, -sign * d}) {
                        const int i = std::clamp(at + s, 0, top);
                        if (inChord(scale[i], chord)) {
                            best = i;
                            break;
                        }
                    }
                }
                at = best >= 0 ? best : at;
            } else {
                // Single steps are listed twice, which favours them over leaps of two.
                static const int kSteps[] = {-2, -1, -1, 1, 1, 2};
                at = std::clamp(at + kSteps[rng.Int(6)], 0, top);
            }
            tones.push_back({bar * 4.0 + onset, length, scale[at]});
        }
    }
    return tones;
}

}  // namespace soundgen
