/*
 * Builds six four-chord tracks and two jingles in code, each returned as one finished buffer. A
 * builder makes a Song from a tempo, a bar count and its seed, adds notes rendered one by one at
 * beat positions, and ends with Master. The six tracks draw their melodies with Phrase first, then
 * lay chords, bass and drums bar by bar, and place the melodies last. Random numbers come from the
 * one song.rng, so call order is part of the result: an extra draw early on changes what follows.
 */
#include "tools/soundgen/Music.h"

#include <initializer_list>
#include <string_view>

#include "tools/soundgen/Instruments.h"

namespace soundgen {

namespace {

// Song counts beats in samples at kMusicRate and is never told a buffer's rate, so a note rendered
// at another rate would come out at the wrong pitch and length.
constexpr int R = kMusicRate;

double Hz(int note) {
    return MidiToHz(note);
}

struct Chord {
    int bass;                  // MIDI note of the bass
    std::vector<int> voicing;  // MIDI notes of the chord as the keys play it
    std::vector<int> classes;  // its pitch classes, for the melodies
};

// The classes are the voicing folded to 0-11: root 65 with {0, 3, 7} gives notes 65, 68, 72 and
// classes 5, 8, 0. The bass adds no class. An interval of 12 lists the root's class twice, which
// makes no difference to a membership search.
Chord MakeChord(int bass, int root, std::initializer_list<int> intervals) {
    Chord c{bass, {}, {}};
    for (int i : intervals) {
        c.voicing.push_back(root + i);
        c.classes.push_back((root + i) % 12);
    }
    return c;
}

// Phrase takes one entry per bar, so four chords yield a phrase of four bars, or 16 beats.
std::vector<std::vector<int>> Classes(const std::vector<Chord>& progression) {
    std::vector<std::vector<int>> out;
    for (const Chord& c : progression) {
        out.push_back(c.classes);
    }
    return out;
}

// The upper bound is excluded: In(bar, 12, 20) holds for bars 12 to 19.
bool In(int bar, int from, int to) {
    return bar >= from && bar < to;
}

// Calls `hit` for every 'x' (or other mark) of a sixteen-step bar pattern.
template <typename Hit>
void Steps(std::string_view pattern, double barBeat, Hit hit) {
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '-') {
            // Each character is a quarter of a beat, so index 7 falls at 1.75 beats and sixteen
            // characters fill the bar. The mark is passed on so that a callback can treat one kind
            // of step differently.
            hit(barBeat + 0.25 * static_cast<double>(i), pattern[i]);
        }
    }
}

// Plays a phrase that starts at `beat`, transposed by `shift` semitones.
template <typename Voice>
void PlayPhrase(Song& song, const std::vector<Tone>& phrase, double beat, int shift, Voice voice) {
    for (const Tone& t : phrase) {
        // The voice gets its start in beats, as Song expects, but its length in seconds, as the
        // instruments expect. The shift is added after the phrase was kept within its scale range,
        // so it can leave that range: 91 shifted by 12 becomes 103.
        voice(beat + t.beat, song.Seconds(t.length), t.note + shift);
    }
}

// Noise whose band rises over `beats`, the build before a drop.
Buffer Riser(Song& song, double beats) {
    // The size follows the tempo: 16 beats at 150 a minute are 6.4 seconds. song.rng is called
    // once for each sample, so moving a call to Riser changes whatever is drawn after it.
    Buffer b(Samples(song.Seconds(beats), R), 0.0);
    Biquad band;
    for (size_t i = 0; i < b.size(); ++i) {
        const double u = static_cast<double>(i) / b.size();
        if (i % 32 == 0) {
            // The filter is tuned at sample 0, before it processes anything, and again every 32
            // samples. Squaring u makes the centre climb slowly and then fast: 300 at the start,
            // 1800 halfway, nearly 6300 at the end.
            band.BandPass(300.0 + 6000.0 * u * u, 2.0, R);
        }
        // The factor u also fades the noise in from silence.
        b[i] = band.Process(song.rng.Bipolar()) * u;
    }
    return b;
}

}  // namespace

// Pads and bells open alone for four bars, and the beat enters at bar 4. The pads return in bars
// 12 to 19 under the second theme, while the square arpeggio fills bars 4 to 11 and 20 to 27.
Buffer AggressiveTrap(uint64_t seed) {
    Song song(140, 28, seed);
    Rng& rng = song.rng;
    const std::vector<Chord> chords = {MakeChord(41, 65, {0, 3, 7}), MakeChord(37, 61, {0, 4, 7}),
                                       MakeChord(34, 58, {0, 3, 7}), MakeChord(36, 60, {0, 4, 7})};
    // The scale holds both sevenths, steps 10 and 11. The fourth chord is C major, whose E is step
    // 11 above F; without it the melody could land only on C or G in that bar.
    const auto scale = ScaleNotes(5, {0, 2, 3, 5, 7, 8, 10, 11}, 65, 91);
    const auto themeA =
        Phrase(rng, scale, Classes(chords),
               {{0, 0.75}, {0.75, 0.75}, {1.5, 0.5}, {2, 1}, {3, 0.5}, {3.5, 0.5}}, 77);
    const auto themeB = Phrase(rng, scale, Classes(chords),
                               {{0, 1.5}, {1.5, 0.5}, {2, 1}, {3, 0.75}, {3.75, 0.25}}, 80);
    for (int bar = 0; bar < song.bars(); ++bar) {
        const Chord& chord = chords[bar % 4];
        const double b0 = bar * 4.0;
        if (bar < 4 || In(bar, 12, 20)) {
            for (int n : chord.voicing) {
                song.Note(Pad(R, Hz(n), song.Seconds(4), 1800), b0, 0.13, 0.4);
            }
        }
        if (bar >= 4) {
            // Half-time: the clap on the third beat, the hats running and rolling.
            Steps(bar % 4 == 3 ? "x------x--x--x--" : "x------x--x-----", b0, [&](double at, char) {
                song.Drum(Kick(R, 1.0, 0.25), at, 0.8);
                // The dip reaches the music bus only, so the kick itself keeps its level.
                song.Pump(at, 0.3);
            });
            song.Drum(Clap(R, rng), b0 + 2, 0.7, 0.3);
            song.Drum(Snare(R, rng, 200, 0.1), b0 + 2, 0.35);
            Steps("x-x-x-x-x-x-x-x-", b0,
                  [&](double at, char) { song.Drum(HiHat(R, rng, 0.03), at, 0.3); });
            if (bar % 2 == 1) {
                for (int k = 0; k < 8; ++k) {
                    // Thirty-second notes through the last beat of every second bar, growing from
                    // 0.15 to 0.36.
                    song.Drum(HiHat(R, rng, 0.02), b0 + 3 + k * 0.125, 0.15 + 0.03 * k);
                }
            }
            // The 808 holds the root and jumps an octave at the end of each round.
            const int root = chord.bass - 12;
            // The three notes start with the kicks at 0, 1.75 and 2.5 beats. Each hold ends before
            // the next start (1.6 is short of 1.75, and 1.75 + 0.6 is short of 2.5); longer holds
            // would pile low notes on each other.
            song.Note(Bass808(R, Hz(root), song.Seconds(1.6)), b0, 0.55, 0.0);
            song.Note(Bass808(R, Hz(root), song.Seconds(0.6)), b0 + 1.75, 0.5, 0.0);
            // In the fourth bar the root is 24, so this note is 36.
            song.Note(Bass808(R, Hz(bar % 4 == 3 ? root + 12 : root), song.Seconds(1.2)), b0 + 2.5,
                      0.5, 0.0);
        }
        if (In(bar, 4, 12) || In(bar, 20, 28)) {
            for (int k = 0; k < 16; ++k) {
                // The index cycles through three chord tones and every second group of three goes
                // up an octave: 65, 68, 72, 77, 80, 84 over the first chord, then again. With a
                // four-note chord the last tone would be skipped.
                const int n = chord.voicing[k % 3] + 12 * ((k / 3) % 2);
                song.Note(Square(R, Hz(n), song.Seconds(0.15), 0.3), b0 + 0.25 * k, 0.06, 0.3);
            }
        }
    }
    auto bell = [&](double at, double len, int n) { song.Note(Bell(R, Hz(n), len), at, 0.2, 0.5); };
    auto lead = [&](double at, double len, int n) {
        song.Note(SawLead(R, Hz(n), len, 1600, 0.6), at, 0.16, 0.35);
    };
    // These starts are multiples of 16 beats, one turn of the four chords, so each bar of a phrase
    // meets the chord it was drawn for.
    PlayPhrase(song, themeA, 0, 0, bell);
    PlayPhrase(song, themeB, 48, 0, lead);
    PlayPhrase(song, themeB, 64, 0, lead);
    PlayPhrase(song, themeA, 80, 12, lead);
    PlayPhrase(song, themeA, 96, 12, lead);
    return song.Master(0.5, 0.4, 0.3);
}

// Piano and bass play throughout and the hats join at bar 4. Kick and snare rest in bars 12 to 15,
// just where the second theme comes in on the piano.
Buffer CoolEnough(uint64_t seed) {
    Song song(100, 20, seed);
    Rng& rng = song.rng;
    const std::vector<Chord> chords = {
        MakeChord(38, 62, {0, 3, 7, 10}), MakeChord(43, 55, {0, 4, 7, 10}),
        MakeChord(36, 60, {0, 4, 7, 11}), MakeChord(45, 57, {0, 3, 7, 10})};
    const auto scale = ScaleNotes(2, {0, 2, 3, 5, 7, 9, 10}, 69, 88);
    const auto themeA =
        Phrase(rng, scale, Classes(chords), {{0.5, 1}, {1.5, 0.5}, {2, 1.5}, {3.5, 0.5}}, 74);
    const auto themeB =
        Phrase(rng, scale, Classes(chords), {{0, 0.5}, {0.67, 0.33}, {1, 2}, {3, 1}}, 79);
    // Delay of the offbeats in beats, 48 milliseconds at this tempo. Chords, bass, kick and hats
    // must share it, or sounds meant to coincide, such as those at 2.5 beats, would be heard as
    // separate attacks.
    constexpr double swing = 0.08;
    for (int bar = 0; bar < song.bars(); ++bar) {
        const Chord& chord = chords[bar % 4];
        const double b0 = bar * 4.0;
        for (int n : chord.voicing) {
            song.Note(EPiano(R, Hz(n), song.Seconds(1.4)), b0, 0.09, 0.35);
            song.Note(EPiano(R, Hz(n), song.Seconds(0.9)), b0 + 2.5 + swing, 0.07, 0.35);
        }
        const int b = chord.bass;
        song.Note(RoundBass(R, Hz(b), song.Seconds(1.4)), b0, 0.5, 0.0);
        // The bass goes root, fifth, root, octave: 38, 45, 38, 50 in the first bar.
        song.Note(RoundBass(R, Hz(b + 7), song.Seconds(0.4)), b0 + 1.5 + swing, 0.4, 0.0);
        song.Note(RoundBass(R, Hz(b), song.Seconds(0.9)), b0 + 2.5 + swing, 0.45, 0.0);
        song.Note(RoundBass(R, Hz(b + 12), song.Seconds(0.4)), b0 + 3.5 + swing, 0.35, 0.0);
        if (bar >= 4) {
            for (int k = 0; k < 8; ++k) {
                // Even k is on the beat and stays put; odd k is swung, so k = 3 lands at 1.58
                // beats.
                const double at = b0 + 0.5 * k + (k % 2 ? swing : 0.0);
                song.Drum(HiHat(R, rng, k % 2 ? 0.025 : 0.04), at, k % 2 ? 0.16 : 0.24);
            }
        }
        if (bar >= 4 && !In(bar, 12, 16)) {
            song.Drum(Kick(R, 0.7, 0.3), b0, 0.75);
            song.Drum(Kick(R, 0.7, 0.3), b0 + 2.5 + swing, 0.6);
            song.Drum(Snare(R, rng, 180, 0.16), b0 + 1, 0.55, 0.3);
            song.Drum(Snare(R, rng, 180, 0.16), b0 + 3, 0.55, 0.3);
        }
    }
    auto bell = [&](double at, double len, int n) {
        song.Note(Bell(R, Hz(n), len), at, 0.16, 0.45);
    };
    auto keys = [&](double at, double len, int n) {
        song.Note(EPiano(R, Hz(n), len), at, 0.2, 0.5);
    };
    PlayPhrase(song, themeA, 16, 0, bell);
    PlayPhrase(song, themeA, 32, 0, bell);
    PlayPhrase(song, themeB, 48, 0, keys);
    PlayPhrase(song, themeA, 64, 0, bell);
    return song.Master(0.6, 0.5, 0.35);
}

// Kick and rolling bass run from bar 4 to 19 and from bar 24 to the end. The breakdown between
// them has pads, a noise riser and, in its last bar, a snare roll; the second theme enters as the
// beat returns at beat 96.
Buffer CyberRace(uint64_t seed) {
    Song song(150, 32, seed);
    Rng& rng = song.rng;
    const std::vector<Chord> chords = {MakeChord(40, 64, {0, 3, 7}), MakeChord(36, 60, {0, 4, 7}),
                                       MakeChord(43, 55, {0, 4, 7}), MakeChord(38, 62, {0, 4, 7})};
    const auto scale = ScaleNotes(4, {0, 2, 3, 5, 7, 8, 10}, 64, 88);
    const auto themeA = Phrase(rng, scale, Classes(chords),
                               {{0, 0.5}, {0.5, 0.5}, {1, 1}, {2, 0.5}, {2.5, 0.5}, {3, 1}}, 76);
    const auto themeB = Phrase(rng, scale, Classes(chords),
                               {{0, 1.5}, {1.5, 0.5}, {2, 0.75}, {2.75, 0.75}, {3.5, 0.5}}, 79);
    for (int bar = 0; bar < song.bars(); ++bar) {
        const Chord& chord = chords[bar % 4];
        const double b0 = bar * 4.0;
        const bool breakdown = In(bar, 20, 24);
        if (bar >= 4 && !breakdown) {
            for (int k = 0; k < 4; ++k) {
                song.Drum(Kick(R, 1.1, 0.22), b0 + k, 0.8);
                // The music drops to half level on the kick and is back to about 0.99 when the
                // next one comes 0.4 seconds later.
                song.Pump(b0 + k, 0.5);
                song.Drum(HiHat(R, rng, 0.12), b0 + k + 0.5, 0.25);
            }
            song.Drum(Clap(R, rng), b0 + 1, 0.55, 0.25);
            song.Drum(Clap(R, rng), b0 + 3, 0.55, 0.25);
            // The bass rolls in sixteenths, jumping an octave now and then.
            Steps("xxoxxxoxxxoxxoxo", b0, [&](double at, char mark) {
                // An 'o' adds an octave, so the first bar opens 40, 40, 52, 40. Each note is held
                // for 0.2 of its 0.25-beat step, which leaves a gap for the release.
                const int n = chord.bass + (mark == 'o' ? 12 : 0);
                song.Note(SawBass(R, Hz(n), song.Seconds(0.2), 450, 3.0), at, 0.3, 0.0);
            });
        }
        for (int k = 0; k < 16; ++k) {
            // The hats tick through the whole piece, louder in the first four bars, where no other
            // drum plays.
            song.Drum(HiHat(R, rng, 0.015), b0 + 0.25 * k, bar < 4 ? 0.12 : 0.08);
            // Doubling k makes the index run 0, 2, 1, and every fourth note goes up an octave.
            // Three tones against four steps keep changing which tone is raised: 64, 71, 67, 76,
            // then 71, 67, 64, 83 over the first chord.
            const int n = chord.voicing[(k * 2) % 3] + 12 * (k % 4 == 3);
            song.Note(Square(R, Hz(n), song.Seconds(0.12), 0.25), b0 + 0.25 * k, 0.05, 0.35);
        }
        if (breakdown) {
            for (int n : chord.voicing) {
                song.Note(Pad(R, Hz(n), song.Seconds(4), 2200), b0, 0.12, 0.5);
            }
        }
        if (bar == 23) {
            // The roll grows from 0.15 to 0.6, its last hit a quarter beat before the kick
            // returns.
            for (int k = 0; k < 16; ++k) {
                song.Drum(Snare(R, rng, 190, 0.08), b0 + 0.25 * k, 0.15 + 0.03 * k);
            }
        }
    }
    // Beats 80 to 96 are exactly the breakdown, so the noise is loudest as the beat comes back.
    // Rendering it here, after the themes and bars have taken their random numbers, leaves them
    // undisturbed.
    song.Note(Riser(song, 16), 80, 0.25, 0.3);
    auto lead = [&](double at, double len, int n) {
        song.Note(SuperSaw(R, Hz(n), len, 3000), at, 0.14, 0.35);
    };
    PlayPhrase(song, themeA, 48, 0, lead);
    PlayPhrase(song, themeA, 64, 0, lead);
    PlayPhrase(song, themeB, 96, 0, lead);
    PlayPhrase(song, themeB, 112, 12, lead);  // the last round an octave up
    return song.Master(0.4, 0.3, 0.25);
}

// Bass and arpeggio play two bars alone, then drums and lead enter together at bar 2. The arpeggio
// stays out until bar 10, when the second theme starts at beat 40.
Buffer GameMusic(uint64_t seed) {
    Song song(128, 26, seed);
    Rng& rng = song.rng;
    const std::vector<Chord> chords = {MakeChord(48, 60, {0, 4, 7}), MakeChord(43, 55, {0, 4, 7}),
                                       MakeChord(45, 57, {0, 3, 7}), MakeChord(41, 53, {0, 4, 7})};
    const auto scale = ScaleNotes(0, {0, 2, 4, 5, 7, 9, 11}, 72, 91);
    const std::vector<std::pair<double, double>> rhythm = {
        {0, 0.5}, {0.5, 0.5}, {1, 0.75}, {1.75, 0.25}, {2, 0.5}, {2.5, 0.5}, {3, 1}};
    const auto themeA = Phrase(rng, scale, Classes(chords), rhythm, 76);
    const auto themeB = Phrase(rng, scale, Classes(chords),
                               {{0, 1}, {1, 0.5}, {1.5, 0.5}, {2, 1.5}, {3.5, 0.5}}, 84);
    for (int bar = 0; bar < song.bars(); ++bar) {
        const Chord& chord = chords[bar % 4];
        const double b0 = bar * 4.0;
        for (int k = 0; k < 8; ++k) {
            // Root and fifth alternate in eighths, 48 and 55 in the first bar.
            const int n = chord.bass + (k % 2 ? 7 : 0);
            song.Note(TriangleNote(R, Hz(n), song.Seconds(0.4)), b0 + 0.5 * k, 0.35, 0.0);
        }
        if (bar < 2 || bar >= 10) {
            for (int k = 0; k < 16; ++k) {
                // Fifteen steps make five full cycles of the chord, so the sixteenth plays its
                // lowest tone once more before the next bar.
                const int n = chord.voicing[k % 3] + 12;
                song.Note(Square(R, Hz(n), song.Seconds(0.1), 0.125), b0 + 0.25 * k, 0.04, 0.1);
            }
        }
        if (bar >= 2) {
            // Both patterns kick at 0 and 2 beats; the odd bars add one at 1.5.
            Steps(bar % 2 ? "x-----x-x-------" : "x-------x-------", b0,
                  [&](double at, char) { song.Drum(Kick(R, 0.6, 0.1), at, 0.6); });
            song.Drum(ChipNoise(R, rng, 0.18, 0.06), b0 + 1, 0.35);
            song.Drum(ChipNoise(R, rng, 0.18, 0.06), b0 + 3, 0.35);
            for (int k = 0; k < 8; ++k) {
                song.Drum(ChipNoise(R, rng, 0.04, 0.01), b0 + 0.5 * k + 0.5 * (k % 2 == 0), 0.12);
            }
        }
    }
    auto lead = [&](double at, double len, int n) {
        song.Note(Square(R, Hz(n), len, 0.25), at, 0.13, 0.1);
    };
    auto echo = [&](double at, double len, int n) {
        song.Note(Square(R, Hz(n), len, 0.5), at, 0.06, 0.1);
    };
    PlayPhrase(song, themeA, 8, 0, lead);
    PlayPhrase(song, themeA, 24, 0, lead);
    PlayPhrase(song, themeB, 40, 0, lead);
    PlayPhrase(song, themeB, 56, 0, lead);
    PlayPhrase(song, themeA, 72, 0, lead);
    // The echo starts on the same beat as the lead, an octave lower and at less than half its
    // gain, so it thickens the melody and does not trail it.
    PlayPhrase(song, themeA, 72, -12, echo);
    PlayPhrase(song, themeA, 88, 0, lead);
    PlayPhrase(song, themeA, 88, -12, echo);
    return song.Master(0.2, 0.5, 0.08);
}

// The first theme opens over the drone alone; hand drums and a plucked bass join at bar 4. The
// reed has bars 12 to 15 to itself, and the last four bars play both themes at once.
Buffer GloryOfASultan(uint64_t seed) {
    Song song(96, 20, seed);
    Rng& rng = song.rng;
    const std::vector<Chord> chords = {MakeChord(38, 62, {0, 4, 7}), MakeChord(43, 55, {0, 3, 7}),
                                       MakeChord(38, 62, {0, 4, 7}), MakeChord(36, 60, {0, 3, 7})};
    // Every tone of the chords used, D major, G minor and C minor, lies in this scale, so notes on
    // the beat have the full chord to choose from.
    const auto scale = ScaleNotes(2, {0, 1, 4, 5, 7, 8, 10}, 62, 86);
    const auto themeA = Phrase(rng, scale, Classes(chords),
                               {{0, 0.5},
                                {0.5, 0.25},
                                {0.75, 0.25},
                                {1, 0.5},
                                {1.5, 0.5},
                                {2, 1},
                                {3, 0.25},
                                {3.25, 0.25},
                                {3.5, 0.5}},
                               74);
    const auto themeB = Phrase(rng, scale, Classes(chords), {{0, 1.5}, {1.5, 0.5}, {2, 2}}, 81);
    for (int bar = 0; bar < song.bars(); ++bar) {
        const Chord& chord = chords[bar % 4];
        const double b0 = bar * 4.0;
        // Both notes are held for 16 beats and restarted every fourth bar, so one drone takes over
        // where the last lets go. They stay fixed while the chords change above them.
        if (bar % 4 == 0) {
            // The drone: the tonic and its fifth under everything.
            song.Note(Pad(R, Hz(38), song.Seconds(16), 900), b0, 0.16, 0.3);
            song.Note(Pad(R, Hz(45), song.Seconds(16), 900), b0, 0.1, 0.3);
        }
        if (bar >= 4) {
            // Maqsum: doum, tek, -, tek, doum, -, tek, -.
            for (double at : {0.0, 2.0}) {
                song.Drum(Doum(R), b0 + at, 0.8, 0.25);
            }
            for (double at : {0.5, 1.5, 3.0}) {
                song.Drum(Tek(R, rng), b0 + at, 0.5, 0.2);
            }
            for (int k = 0; k < 16; ++k) {
                // Each sixteenth has its own random test, so the soft taps can fall differently
                // from bar to bar, also on top of the main strokes.
                if (rng.Uniform() < 0.3) {
                    song.Drum(Tek(R, rng), b0 + 0.25 * k, 0.15, 0.2);
                }
            }
            song.Note(Pluck(R, rng, Hz(chord.bass), song.Seconds(1.5), 0.3), b0, 0.45, 0.1);
            song.Note(Pluck(R, rng, Hz(chord.bass + 7), song.Seconds(1.5), 0.3), b0 + 2, 0.35, 0.1);
        }
    }
    auto oud = [&](double at, double len, int n) {
        // Both voices are handed the song's rng for each note, so the order of the PlayPhrase
        // calls can affect how notes are rendered, though not their pitch or timing.
        song.Note(Pluck(R, rng, Hz(n), len, 0.75), at, 0.3, 0.35);
    };
    auto reed = [&](double at, double len, int n) {
        song.Note(Reed(R, rng, Hz(n), len), at, 0.2, 0.45);
    };
    PlayPhrase(song, themeA, 0, 0, oud);
    PlayPhrase(song, themeA, 16, 0, oud);
    PlayPhrase(song, themeA, 32, 0, oud);
    PlayPhrase(song, themeB, 48, 0, reed);
    PlayPhrase(song, themeA, 64, 0, oud);
    PlayPhrase(song, themeB, 64, 0, reed);
    return song.Master(0.7, 0.35, 0.4);
}

// Pads and bass run throughout, with drums and lead from bar 4. The second theme covers bars 12 to
// 19, the same bars in which the kick doubles its pace.
Buffer SunsetRider(uint64_t seed) {
    Song song(110, 24, seed);
    Rng& rng = song.rng;
    const std::vector<Chord> chords = {
        MakeChord(45, 57, {0, 3, 7, 12}), MakeChord(41, 53, {0, 4, 7, 12}),
        MakeChord(48, 60, {0, 4, 7}), MakeChord(43, 55, {0, 4, 7, 12})};
    const auto scale = ScaleNotes(9, {0, 2, 3, 5, 7, 8, 10}, 69, 91);
    const auto themeA = Phrase(rng, scale, Classes(chords), {{0, 1.5}, {1.5, 0.5}, {2, 2}}, 76);
    const auto themeB = Phrase(rng, scale, Classes(chords),
                               {{0, 0.5}, {0.5, 0.5}, {1, 1}, {2, 1.5}, {3.5, 0.5}}, 81);
    for (int bar = 0; bar < song.bars(); ++bar) {
        const Chord& chord = chords[bar % 4];
        const double b0 = bar * 4.0;
        for (int n : chord.voicing) {
            song.Note(Pad(R, Hz(n), song.Seconds(3.8), 2400), b0, 0.08, 0.4);
        }
        for (int k = 0; k < 8; ++k) {
            // The bass jumps between octaves in eighths: 33, 45, 33, 45 over the first chord.
            const int n = chord.bass - 12 + (k % 2 ? 12 : 0);
            song.Note(SawBass(R, Hz(n), song.Seconds(0.4), 380, 2.0), b0 + 0.5 * k, 0.3, 0.0);
        }
        if (bar >= 4) {
            const bool drive = In(bar, 12, 20);
            for (int k = 0; k < 4; ++k) {
                // Bars 12 to 19 kick on all four beats, the others only on the first and third.
                // Pump sits inside the test so that the music never dips without a kick.
                if (drive || k % 2 == 0) {
                    song.Drum(Kick(R, 0.9, 0.3), b0 + k, 0.8);
                    song.Pump(b0 + k, 0.35);
                }
            }
            // The big snare of the eighties: most of it is the room.
            song.Drum(Snare(R, rng, 170, 0.2), b0 + 1, 0.55, 1.2);
            // The room setting sends 0.55 * 1.2 = 0.66 to the reverb, more than the 0.55 that goes
            // in dry; Master then scales the reverb by 0.45.
            song.Drum(Snare(R, rng, 170, 0.2), b0 + 3, 0.55, 1.2);
            for (int k = 0; k < 16; ++k) {
                // The accent falls halfway between beats, at k = 2, 6, 10 and 14.
                song.Drum(HiHat(R, rng, 0.02), b0 + 0.25 * k, k % 4 == 2 ? 0.16 : 0.09);
            }
        }
    }
    auto lead = [&](double at, double len, int n) {
        // One rendering is mixed in three times, 0.75 beats or about 0.41 seconds apart, so the
        // echoes are exact copies that only get quieter.
        const Buffer note = SawLead(R, Hz(n), len, 1800, 1.0);
        song.Note(note, at, 0.15, 0.4);
        song.Note(note, at + 0.75, 0.05, 0.4);  // the echo
        song.Note(note, at + 1.5, 0.02, 0.4);
    };
    PlayPhrase(song, themeA, 16, 0, lead);
    PlayPhrase(song, themeA, 32, 0, lead);
    PlayPhrase(song, themeB, 48, 0, lead);
    PlayPhrase(song, themeB, 64, 0, lead);
    PlayPhrase(song, themeA, 80, 12, lead);
    return song.Master(0.8, 0.3, 0.45);
}

// The notes are written out, so the seed reaches only the cymbal and the snare. The last note and
// its chord sound from beat 3 to 6.5, inside the eight beats of the two bars.
Buffer Victory(uint64_t seed) {
    Song song(150, 2, seed);
    Rng& rng = song.rng;
    // A triplet pick-up into a held top note, and the full chord under the last one.
    const Tone fanfare[] = {{0.0, 0.3, 67}, {1.0 / 3, 0.3, 72}, {2.0 / 3, 0.3, 76}, {1.0, 0.9, 79},
                            {2.0, 0.3, 76}, {2.5, 0.4, 79},     {3.0, 3.5, 84}};
    for (const Tone& t : fanfare) {
        song.Note(Brass(R, Hz(t.note), song.Seconds(t.length)), t.beat, 0.3, 0.35);
    }
    for (int n : {60, 64, 67, 72}) {
        song.Note(Brass(R, Hz(n), song.Seconds(3.5)), 3.0, 0.16, 0.35);
    }
    // The hits run from beat 2 to 2.875 and grow from 0.2 to 0.48, leading into the big hit at
    // beat 3.
    for (int k = 0; k < 8; ++k) {
        song.Drum(Kick(R, 0.4, 0.15), 2.0 + 0.125 * k, 0.2 + 0.04 * k);  // a timpani roll
    }
    song.Drum(Kick(R, 0.5, 0.6), 3.0, 0.9, 0.3);
    song.Drum(Cymbal(R, rng, 1.4), 3.0, 0.5, 0.3);
    song.Drum(Snare(R, rng, 200, 0.1), 1.0, 0.4, 0.3);
    return song.Master(0.6, 0.4, 0.35);
}

// The melody is written out here, not drawn with Phrase, and no instrument is handed the song's
// rng.
Buffer Defeat(uint64_t seed) {
    Song song(90, 2, seed);
    // Down by half steps, the last note sagging with a slow, wide vibrato.
    const Tone fall[] = {{0, 0.9, 67}, {1, 0.9, 66}, {2, 0.9, 65}, {3, 3.5, 64}};
    for (const Tone& t : fall) {
        // Only the last note, 3.5 beats long, passes the test and gets the wide vibrato.
        const double vibrato = t.length > 2 ? 2.5 : 0.3;
        // The notes sound an octave below the table: 67 down to 64 become 55 down to 52.
        song.Note(SawLead(R, Hz(t.note - 12), song.Seconds(t.length), 700, vibrato), t.beat, 0.35,
                  0.3);
    }
    // An E minor chord enters with the last melody note, which is its root, 52.
    for (int n : {52, 55, 59}) {
        song.Note(Pad(R, Hz(n), song.Seconds(3.5), 900), 3.0, 0.12, 0.4);
    }
    song.Drum(Doum(R), 0.0, 0.6, 0.3);
    song.Drum(Doum(R), 3.0, 0.8, 0.3);
    return song.Master(0.6, 0.5, 0.35);
}

}  // namespace soundgen
