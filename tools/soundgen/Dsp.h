#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

// Small building blocks of the synthesiser. Everything is computed in double precision from a
// seeded generator of our own, so a clip comes out byte for byte the same on every run.
namespace soundgen {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

using Buffer = std::vector<double>;

// splitmix64: the standard distributions differ between libraries, this does not.
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed) {}
    uint64_t Next();
    double Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }  // [0, 1)
    double Bipolar() { return 2.0 * Uniform() - 1.0; }                          // [-1, 1)
    double Range(double lo, double hi) { return lo + (hi - lo) * Uniform(); }
    int Int(int n) { return static_cast<int>(Uniform() * n); }  // [0, n)

private:
    uint64_t state_;
};

inline double MidiToHz(double note) {
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}
inline size_t Samples(double seconds, int rate) {
    return static_cast<size_t>(std::llround(seconds * rate));
}

// Band-limited steps for the saw and pulse oscillators (polyBLEP), so high notes don't alias.
double PolyBlep(double phase, double increment);

// Phase in cycles [0, 1).
class Oscillator {
public:
    double Sine(double hz, int rate);
    double Saw(double hz, int rate);
    double Pulse(double hz, int rate, double width = 0.5);
    double Triangle(double hz, int rate);
    double phase = 0.0;

private:
    double Advance(double hz, int rate);
};

// RBJ biquad. Retuning keeps the state, so a sweep is smooth.
class Biquad {
public:
    void LowPass(double hz, double q, int rate);
    void HighPass(double hz, double q, int rate);
    void BandPass(double hz, double q, int rate);
    // Shelves of `db` (negative cuts) below or above `hz`, with a slope of one.
    void LowShelf(double hz, double db, int rate);
    void HighShelf(double hz, double db, int rate);
    double Process(double x);

private:
    void Set(double b0, double b1, double b2, double a0, double a1, double a2);
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double z1_ = 0, z2_ = 0;
};

class OnePole {
public:
    void LowPass(double hz, int rate);
    double Process(double x) { return z_ += a_ * (x - z_); }
    double HighPassed(double x) { return x - Process(x); }

private:
    double a_ = 1, z_ = 0;
};

// Attack, decay, sustain level, release; `gate` is how long the note is held.
double Adsr(double t, double gate, double attack, double decay, double sustain, double release);

// A plain room for the music: four damped combs into two all-passes.
class Reverb {
public:
    Reverb(int rate, double size, double damping);
    double Process(double x);

private:
    struct Line {
        std::vector<double> data;
        size_t at = 0;
        double store = 0;
    };
    std::vector<Line> combs_;
    std::vector<Line> allpasses_;
    double feedback_, damping_;
};

void Add(Buffer& out, const Buffer& in, size_t at, double gain = 1.0);
// Fades the first and last few milliseconds so a clip never starts or ends on a jump.
void FadeEdges(Buffer& buffer, int rate, double inSeconds, double outSeconds);
void SoftClip(Buffer& buffer, double drive);
// Scales the loudest sample to `peak`.
void Normalise(Buffer& buffer, double peak);
// Takes out any offset from zero (a second-order high pass at 20 Hz), which a speaker would only
// push against and a mix would add up.
void RemoveDc(Buffer& buffer, int rate);
std::vector<int16_t> ToPcm(const Buffer& buffer);

}  // namespace soundgen
