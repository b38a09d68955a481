/*
 * Supplies the parts a sound is synthesised from. Oscillators, filters and the reverb produce one
 * sample per call and remember their state, so each instance follows one signal and has to be
 * called in sample order. The envelope depends only on the time it is given. The buffer functions
 * then mix, shape and level whole clips in place, and ToPcm comes last because it clips and rounds
 * to 16 bits.
 */
#include "tools/soundgen/Dsp.h"

#include <algorithm>

namespace soundgen {

// Splitmix64: the state moves by a fixed odd constant and only the returned copy is scrambled, so
// the same starting state repeats the same sequence.
uint64_t Rng::Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Smooths a jump at phase 0 over one sample on either side, which reduces aliasing. t is the phase
// from 0 to 1 and dt its step per sample; the correction is -1 at t = 0, nears 1 just before the
// wrap, and is 0 from dt to 1 - dt.
double PolyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

double Oscillator::Advance(double hz, int rate) {
    const double increment = hz / rate;
    phase += increment;
    // Subtracting the floor brings the phase back to 0 to 1 even after a step of more than one
    // cycle or a negative one.
    phase -= std::floor(phase);
    return increment;
}

double Oscillator::Sine(double hz, int rate) {
    const double value = std::sin(kTwoPi * phase);
    Advance(hz, rate);
    return value;
}

double Oscillator::Saw(double hz, int rate) {
    const double dt = hz / rate;
    // At phase 0 the raw value -1 is corrected to 0, the middle of the jump.
    const double value = 2.0 * phase - 1.0 - PolyBlep(phase, dt);
    Advance(hz, rate);
    return value;
}

double Oscillator::Pulse(double hz, int rate, double width) {
    const double dt = hz / rate;
    double value = phase < width ? 1.0 : -1.0;
    value += PolyBlep(phase, dt);
    // Moves the falling edge to phase 0, where PolyBlep expects a jump: with width 0.25, phase
    // 0.25 becomes 1 and wraps to 0.
    double shifted = phase + (1.0 - width);
    shifted -= std::floor(shifted);
    value -= PolyBlep(shifted, dt);
    Advance(hz, rate);
    return value;
}

double Oscillator::Triangle(double hz, int rate) {
    // A triangle has corners but no jumps, so it goes without the correction.
    const double value = phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase;
    Advance(hz, rate);
    return value;
}

// Dividing by a0 here spares Process a division per sample. The filter memory is left alone, so
// the filter can be retuned while it runs.
void Biquad::Set(double b0, double b1, double b2, double a0, double a1, double a2) {
    b0_ = b0 / a0;
    b1_ = b1 / a0;
    b2_ = b2 / a0;
    a1_ = a1 / a0;
    a2_ = a2 / a0;
}

namespace {
double Omega(double hz, int rate) {
    // The limits keep the angle strictly between 0 and pi at audio rates, so its sine, and with it
    // alpha, stays positive. At 44100 Hz the upper limit is 19845 Hz.
    return kTwoPi * std::clamp(hz, 10.0, 0.45 * rate) / rate;
}
}  // namespace

void Biquad::LowPass(double hz, double q, int rate) {
    const double w = Omega(hz, rate), c = std::cos(w), alpha = std::sin(w) / (2.0 * q);
    Set((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

void Biquad::HighPass(double hz, double q, int rate) {
    const double w = Omega(hz, rate), c = std::cos(w), alpha = std::sin(w) / (2.0 * q);
    Set((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

void Biquad::BandPass(double hz, double q, int rate) {
    const double w = Omega(hz, rate), c = std::cos(w), alpha = std::sin(w) / (2.0 * q);
    // This form peaks at a gain of 1 at the centre whatever q is, so q changes only the width.
    Set(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
}

void Biquad::LowShelf(double hz, double db, int rate) {
    // a is the square root of the shelf's gain, hence 40 and not 20: for 6 dB, a is about 1.41 and
    // the low end is roughly doubled.
    const double a = std::pow(10.0, db / 40.0), w = Omega(hz, rate), c = std::cos(w);
    const double beta = 2.0 * std::sqrt(a) * std::sin(w) / std::sqrt(2.0);
    Set(a * ((a + 1) - (a - 1) * c + beta), 2 * a * ((a - 1) - (a + 1) * c),
        a * ((a + 1) - (a - 1) * c - beta), (a + 1) + (a - 1) * c + beta,
        -2 * ((a - 1) + (a + 1) * c), (a + 1) + (a - 1) * c - beta);
}

void Biquad::HighShelf(double hz, double db, int rate) {
    const double a = std::pow(10.0, db / 40.0), w = Omega(hz, rate), c = std::cos(w);
    const double beta = 2.0 * std::sqrt(a) * std::sin(w) / std::sqrt(2.0);
    Set(a * ((a + 1) + (a - 1) * c + beta), -2 * a * ((a - 1) + (a + 1) * c),
        a * ((a + 1) + (a - 1) * c - beta), (a + 1) - (a - 1) * c + beta,
        2 * ((a - 1) - (a + 1) * c), (a + 1) - (a - 1) * c - beta);
}

// Transposed direct form II.
double Biquad::Process(double x) {
    const double y = b0_ * x + z1_;
    // z1_ has to be updated first, since it needs z2_ from the previous sample.
    z1_ = b1_ * x - a1_ * y + z2_;
    z2_ = b2_ * x - a2_ * y;
    return y;
}

void OnePole::LowPass(double hz, int rate) {
    a_ = 1.0 - std::exp(-kTwoPi * hz / rate);
}

double Adsr(double t, double gate, double attack, double decay, double sustain, double release) {
    if (t < 0) {
        return 0.0;
    }
    auto held = [&](double u) {
        // With an attack or decay of 0 its branch is never entered, so neither division meets a
        // zero.
        if (u < attack) {
            return u / attack;
        }
        if (u < attack + decay) {
            return 1.0 - (1.0 - sustain) * (u - attack) / decay;
        }
        return sustain;
    };
    if (t < gate) {
        return held(t);
    }
    const double after = t - gate;
    return after >= release ? 0.0 : held(gate) * (1.0 - after / release);
}

// A size from 0 to 1 gives a feedback from 0.7 to 0.95, below 1 so that the echoes die away.
Reverb::Reverb(int rate, double size, double damping)
    : feedback_(0.7 + 0.25 * size), damping_(damping) {
    // Mutually prime lengths (in milliseconds) keep the echoes from lining up.
    for (double ms : {29.7, 37.1, 41.1, 43.7}) {
        // A size of 0.4 uses the lengths as listed; 1 stretches them by 1.6.
        combs_.push_back({std::vector<double>(Samples(ms * (0.6 + size) / 1000.0, rate), 0.0)});
    }
    for (double ms : {5.0, 1.7}) {
        allpasses_.push_back({std::vector<double>(Samples(ms / 1000.0, rate), 0.0)});
    }
}

double Reverb::Process(double x) {
    double sum = 0.0;
    for (Line& c : combs_) {
        // Each comb is read before it is written, so the result holds echoes only and the caller
        // has to mix in the dry sound. The store is a low pass inside the loop, so higher damping
        // dulls each repeat further.
        const double out = c.data[c.at];
        c.store = out * (1.0 - damping_) + c.store * damping_;
        c.data[c.at] = x + c.store * feedback_;
        c.at = (c.at + 1) % c.data.size();
        sum += out;
    }
    double y = sum * 0.25;
    for (Line& a : allpasses_) {
        const double delayed = a.data[a.at];
        a.data[a.at] = y + delayed * 0.5;
        a.at = (a.at + 1) % a.data.size();
        y = delayed - y * 0.5;
    }
    return y;
}

void Add(Buffer& out, const Buffer& in, size_t at, double gain) {
    // Also keeps the subtraction below from wrapping around. Mixing never lengthens out: 5 samples
    // added at 8 into 10 leave only the first 2.
    if (at >= out.size()) {
        return;
    }
    const size_t n = std::min(in.size(), out.size() - at);
    for (size_t i = 0; i < n; ++i) {
        out[at + i] += gain * in[i];
    }
}

// The outermost samples become exactly 0. Where the two fades overlap, both gains apply.
void FadeEdges(Buffer& buffer, int rate, double inSeconds, double outSeconds) {
    const size_t in = std::min(buffer.size(), Samples(inSeconds, rate));
    for (size_t i = 0; i < in; ++i) {
        buffer[i] *= static_cast<double>(i) / in;
    }
    const size_t out = std::min(buffer.size(), Samples(outSeconds, rate));
    for (size_t i = 0; i < out; ++i) {
        buffer[buffer.size() - 1 - i] *= static_cast<double>(i) / out;
    }
}

void SoftClip(Buffer& buffer, double drive) {
    // Scales full level back to 1, so quieter samples come out louder: with drive 2, 0.5 becomes
    // about 0.79. drive must not be 0.
    const double norm = 1.0 / std::tanh(drive);
    for (double& x : buffer) {
        x = std::tanh(drive * x) * norm;
    }
}

void Normalise(Buffer& buffer, double peak) {
    double loudest = 0.0;
    for (double x : buffer) {
        loudest = std::max(loudest, std::abs(x));
    }
    // Silence has no peak to scale from and stays as it is.
    if (loudest <= 0.0) {
        return;
    }
    const double gain = peak / loudest;
    for (double& x : buffer) {
        x *= gain;
    }
}

// Filtering shifts the peaks, so a level set by Normalise beforehand no longer holds exactly.
void RemoveDc(Buffer& buffer, int rate) {
    Biquad dc;
    dc.HighPass(20.0, 0.707, rate);
    for (double& x : buffer) {
        x = dc.Process(x);
    }
}

std::vector<int16_t> ToPcm(const Buffer& buffer) {
    std::vector<int16_t> pcm(buffer.size());
    for (size_t i = 0; i < buffer.size(); ++i) {
        // Clamping first keeps louder samples from overflowing the 16-bit cast. Scaling by 32767
        // maps -1 to -32767, symmetric with 1.
        const double x = std::clamp(buffer[i], -1.0, 1.0);
        pcm[i] = static_cast<int16_t>(std::lrint(x * 32767.0));
    }
    return pcm;
}

}  // namespace soundgen
