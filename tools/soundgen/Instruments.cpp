/*
 * Renders drum hits and single notes, each into a mono buffer of its own. Every instrument sizes a
 * zeroed buffer, then fills it sample by sample: the time t drives the envelopes, while local
 * oscillators and filters carry their state from one sample to the next. Nothing is kept between
 * calls except the caller's Rng. Each noisy instrument moves that generator on, so adding,
 * dropping or reordering such calls changes the noise in everything rendered after them. Levels
 * are not scaled to a common peak here.
 */
#include "tools/soundgen/Instruments.h"

#include <algorithm>

namespace soundgen {

namespace {

Buffer Make(int rate, double seconds) {
    return Buffer(Samples(seconds, rate), 0.0);
}

// Falls to about 0.37 after tau seconds and 0.018 after four times tau. A negative t gives more
// than one, so callers must mask the time before an event themselves.
double Decay(double t, double tau) {
    return std::exp(-t / tau);
}

}  // namespace

// ---- Drums ----

Buffer Kick(int rate, double punch, double decay) {
    // By four decay constants the envelope is down to about 0.018, so little of the drum is left
    // where the buffer stops.
    Buffer b = Make(rate, decay * 4.0);
    Oscillator body;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // The pitch drop makes the thump. With a punch of 1 it starts at 165 Hz, is near 89 Hz
        // after 30 ms and settles at 45 Hz.
        const double hz = 45.0 + 120.0 * punch * Decay(t, 0.03);
        const double click = t < 0.004 ? (1.0 - t / 0.004) * 0.5 * punch : 0.0;
        // The decay sits inside the tanh, so the loud start is flattened and gains harmonics while
        // the quiet tail passes almost unchanged. The click is added outside and stays sharp,
        // which lets the sum go above one.
        b[i] = std::tanh(1.5 * body.Sine(hz, rate) * Decay(t, decay)) + click;
    }
    return b;
}

Buffer Snare(int rate, Rng& rng, double tone, double decay) {
    Buffer b = Make(rate, decay * 4.0);
    Oscillator body;
    Biquad noiseFilter;
    noiseFilter.BandPass(2200.0, 0.7, rate);
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // The drum body starts 40 percent sharp, 280 Hz for a tone of 200, and always dies with a
        // 50 ms constant. The decay argument stretches only the rattle and the buffer.
        const double drum = body.Sine(tone * (1.0 + 0.4 * Decay(t, 0.01)), rate) * Decay(t, 0.05);
        const double rattle = noiseFilter.Process(rng.Bipolar()) * Decay(t, decay);
        b[i] = 0.6 * drum + 1.3 * rattle;
    }
    return b;
}

Buffer HiHat(int rate, Rng& rng, double decay) {
    Buffer b = Make(rate, decay * 5.0);
    Biquad high;
    high.HighPass(7000.0, 0.8, rate);
    Oscillator a, c;  // two detuned squares give the metal its ring
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double metal = 0.3 * (a.Pulse(3130.0, rate) + c.Pulse(4610.0, rate));
        // Both squares have their fundamentals below the 7 kHz corner, so it is mainly their upper
        // harmonics that get through beside the noise.
        b[i] = high.Process(rng.Bipolar() + metal) * Decay(t, decay) * 0.6;
    }
    return b;
}

Buffer Clap(int rate, Rng& rng) {
    Buffer b = Make(rate, 0.45);
    Biquad band;
    band.BandPass(1300.0, 1.2, rate);
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // Three quick slaps, then the room's tail.
        double env = Decay(t - 0.025, 0.12) * (t > 0.025 ? 1.0 : 0.0);
        for (double at : {0.0, 0.009, 0.018}) {
            if (t >= at && t < at + 0.009) {
                // Taking the larger value instead of the sum keeps the envelope from exceeding one
                // where the third slap, 18 to 27 ms, overlaps the tail that starts at 25 ms. At 26
                // ms the slap gives 0.14 and the tail 0.99, so the tail wins.
                env = std::max(env, Decay(t - at, 0.004));
            }
        }
        b[i] = 1.6 * band.Process(rng.Bipolar()) * env;
    }
    return b;
}

Buffer Cymbal(int rate, Rng& rng, double decay) {
    Buffer b = Make(rate, decay * 3.0);
    Biquad high;
    high.HighPass(4000.0, 0.6, rate);
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        b[i] = high.Process(rng.Bipolar()) * Decay(t, decay) * 0.5;
    }
    return b;
}

Buffer Doum(int rate) {
    Buffer b = Make(rate, 0.8);
    Oscillator body;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // A short drop from 135 to 95 Hz gives the stroke its attack. There is no noise in it, so
        // every call at the same rate returns the same samples.
        b[i] = body.Sine(95.0 + 40.0 * Decay(t, 0.02), rate) * Decay(t, 0.22);
    }
    return b;
}

Buffer Tek(int rate, Rng& rng) {
    Buffer b = Make(rate, 0.2);
    Oscillator skin;
    Biquad band;
    band.BandPass(3500.0, 1.5, rate);
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        b[i] = (0.5 * skin.Sine(720.0, rate) + band.Process(rng.Bipolar())) * Decay(t, 0.025);
    }
    return b;
}

// ---- Bass ----

Buffer Bass808(int rate, double hz, double length) {
    // The extra time after the held length must cover the release passed to Adsr, here 0.12 s of
    // 0.15, or the note is cut off while still sounding. The other instruments shaped by Adsr
    // follow the same rule, so change the two numbers together.
    Buffer b = Make(rate, length + 0.15);
    Oscillator osc;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double pitch = hz * (1.0 + 0.5 * Decay(t, 0.015));
        const double env = Adsr(t, length, 0.002, 0.4, 0.6, 0.12);
        // Unlike the kick, the envelope comes after the tanh, so the drive stays constant and the
        // tone keeps its harmonics as the note fades.
        b[i] = std::tanh(2.2 * osc.Sine(pitch, rate)) * env;
    }
    return b;
}

Buffer SawBass(int rate, double hz, double length, double cutoff, double brightness) {
    Buffer b = Make(rate, length + 0.08);
    Oscillator saw, sub;
    Biquad filter;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // Retuning on every sixteenth sample saves working out coefficients each time, and sample
        // 0 is included, so the filter is tuned before its first use. With a cutoff of 400 and a
        // brightness of 2 the sweep starts at 1200 Hz and is near 694 Hz after 80 ms.
        if (i % 16 == 0) {
            filter.LowPass(cutoff * (1.0 + brightness * Decay(t, 0.08)), 1.4, rate);
        }
        const double x = saw.Saw(hz, rate) + 0.6 * sub.Sine(hz * 0.5, rate);
        b[i] = filter.Process(x) * Adsr(t, length, 0.003, 0.1, 0.8, 0.06);
    }
    return b;
}

Buffer RoundBass(int rate, double hz, double length) {
    Buffer b = Make(rate, length + 0.1);
    Oscillator tri, sine;
    OnePole soft;
    soft.LowPass(700.0, rate);
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double x = 0.7 * sine.Sine(hz, rate) + 0.5 * tri.Triangle(hz, rate);
        b[i] = soft.Process(x) * Adsr(t, length, 0.01, 0.2, 0.7, 0.08);
    }
    return b;
}

// ---- Keys and plucks ----

// Karplus-Strong: a burst of noise in a delay line one period long, softened on every pass.
Buffer Pluck(int rate, Rng& rng, double hz, double length, double brightness) {
    Buffer b = Make(rate, length + 0.3);
    const double period = rate / hz;
    std::vector<double> line(static_cast<size_t>(period) + 2, 0.0);
    for (double& x : line) {
        x = rng.Bipolar();
    }
    // This is the number of slots the loop goes round, 100 for 440 Hz at a rate of 44100. It must
    // be at least one, so hz may not exceed the rate, or the modulo below would divide by zero.
    const size_t n = static_cast<size_t>(period);
    const double frac = period - n;
    size_t at = 0;
    double previous = 0.0;
    // Brightness is meant to run from 0 to 1. At 0 each pass averages two neighbouring samples
    // equally and the highs die quickly; at 1 the weights are 0.99 and 0.01 and the string stays
    // bright.
    const double keep = 0.5 + 0.49 * brightness;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double a = line[at % n];
        const double c = line[(at + 1) % n];
        const double out = a + frac * (c - a);
        const double next = keep * out + (1.0 - keep) * previous;
        previous = out;
        // The averaging hardly touches the lowest partials, so this factor makes them die too. At
        // 440 Hz it alone leaves about 0.17 after a second; lower notes go round less often and
        // ring longer.
        line[at % n] = next * 0.996;
        ++at;
        b[i] = out * Adsr(t, length, 0.001, 0.0, 1.0, 0.25);
    }
    return b;
}

// Two-operator FM: a soft carrier with a tine that fades fast.
Buffer EPiano(int rate, double hz, double length) {
    Buffer b = Make(rate, length + 0.6);
    Oscillator carrier, modulator, tine;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // The modulation depth falls from 2.1 towards 0.3, so the note starts bright and mellows
        // without becoming a bare sine.
        const double index = 1.8 * Decay(t, 0.5) + 0.3;
        const double mod = modulator.Sine(hz, rate) * index;
        const double body = std::sin(kTwoPi * carrier.phase + mod);
        // Called only to move the phase on; the value is dropped because the line above has
        // already taken the sine with the modulation added. Without this call the carrier would
        // stand still.
        carrier.Sine(hz, rate);
        const double bell = tine.Sine(hz * 14.0, rate) * Decay(t, 0.04) * 0.15;
        b[i] = (body + bell) * Adsr(t, length, 0.002, 1.2, 0.4, 0.5);
    }
    return b;
}

Buffer Bell(int rate, double hz, double length) {
    Buffer b = Make(rate, length + 1.2);
    Oscillator carrier, modulator;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // A ratio of 3.5 puts the sidebands off the harmonic series, which sounds like metal: a
        // 440 Hz bell gets partials at 1100 and 1980 Hz.
        const double mod = modulator.Sine(hz * 3.5, rate) * 2.5 * Decay(t, 0.35);
        const double x = std::sin(kTwoPi * carrier.phase + mod);
        carrier.Sine(hz, rate);
        // The length is not a gate here but slows the decay: 0.9 gives a constant of 0.96 s. The 2
        // ms ramp keeps the strike from starting on a jump.
        b[i] = x * Decay(t, 0.6 + 0.4 * length) * std::min(1.0, t / 0.002);
    }
    return b;
}

// ---- Synths ----

Buffer Pad(int rate, double hz, double length, double cutoff) {
    Buffer b = Make(rate, length + 0.8);
    Oscillator o[3];
    const double detune[3] = {1.0, 1.006, 0.9947};
    for (int k = 0; k < 3; ++k) {
        // Spreading the start phases keeps the three saws from jumping together at the start of
        // the note.
        o[k].phase = k / 3.0;
    }
    Biquad filter;
    filter.LowPass(cutoff, 0.7, rate);
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        double x = 0.0;
        for (int k = 0; k < 3; ++k) {
            x += o[k].Saw(hz * detune[k], rate);
        }
        b[i] = filter.Process(x / 3.0) * Adsr(t, length, 0.35, 0.3, 0.8, 0.7);
    }
    return b;
}

Buffer SuperSaw(int rate, double hz, double length, double cutoff) {
    Buffer b = Make(rate, length + 0.25);
    Oscillator o[5];
    // The outer pair lies about 36 cents either side of the note, much wider than the pad's
    // detuning, for a thicker sound.
    const double detune[5] = {1.0, 1.011, 0.989, 1.021, 0.979};
    for (int k = 0; k < 5; ++k) {
        o[k].phase = k / 5.0;
    }
    Biquad filter;
    filter.LowPass(cutoff, 0.9, rate);
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        double x = 0.0;
        for (int k = 0; k < 5; ++k) {
            x += o[k].Saw(hz * detune[k], rate);
        }
        b[i] = filter.Process(x / 5.0) * Adsr(t, length, 0.005, 0.15, 0.7, 0.2);
    }
    return b;
}

Buffer SawLead(int rate, double hz, double length, double cutoff, double vibrato) {
    Buffer b = Make(rate, length + 0.2);
    Oscillator saw, pulse, lfo;
    Biquad filter;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // Vibrato comes in after the attack, as a player would add it.
        const double depth = vibrato * std::min(1.0, std::max(0.0, (t - 0.15) / 0.3));
        // At full depth the pitch swings 1.2 percent, about 21 cents, each way. The slow
        // oscillator runs from the first sample, even while the depth is still zero.
        const double pitch = hz * (1.0 + depth * 0.012 * lfo.Sine(5.5, rate));
        if (i % 16 == 0) {
            filter.LowPass(cutoff * (1.0 + 1.5 * Decay(t, 0.12)), 1.1, rate);
        }
        const double x = 0.6 * saw.Saw(pitch, rate) + 0.4 * pulse.Pulse(pitch * 1.003, rate, 0.4);
        b[i] = filter.Process(x) * Adsr(t, length, 0.01, 0.2, 0.75, 0.15);
    }
    return b;
}

Buffer Square(int rate, double hz, double length, double width) {
    Buffer b = Make(rate, length + 0.03);
    Oscillator osc;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        b[i] = osc.Pulse(hz, rate, width) * Adsr(t, length, 0.002, 0.08, 0.6, 0.03);
    }
    return b;
}

Buffer TriangleNote(int rate, double hz, double length) {
    Buffer b = Make(rate, length + 0.02);
    Oscillator osc;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // Sixteen steps, as an old sound chip would draw it.
        const double x = std::round(osc.Triangle(hz, rate) * 7.5) / 7.5;
        // The envelope is applied after the rounding, so the steps shrink with the note and the
        // wave keeps its shape as it fades.
        b[i] = x * Adsr(t, length, 0.002, 0.0, 1.0, 0.02);
    }
    return b;
}

Buffer ChipNoise(int rate, Rng& rng, double length, double decay) {
    Buffer b = Make(rate, length);
    // Held noise values give the gritty, stepped hiss of a sound chip.
    const int hold = 3;
    double value = 0.0;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // A new value is drawn on every third sample, so the colour of the hiss follows the rate:
        // at 22050 Hz it changes at most 7350 times a second.
        if (i % hold == 0) {
            value = rng.Uniform() < 0.5 ? -1.0 : 1.0;
        }
        b[i] = value * Decay(t, decay);
    }
    return b;
}

Buffer Brass(int rate, double hz, double length) {
    Buffer b = Make(rate, length + 0.25);
    Oscillator saw, saw2, lfo;
    Biquad filter;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // A brass note scoops up into pitch and opens as the player blows harder.
        const double scoop = 1.0 - 0.03 * Decay(t, 0.04);
        const double vib = 1.0 + 0.004 * lfo.Sine(5.0, rate) * std::min(1.0, t / 0.4);
        const double pitch = hz * scoop * vib;
        // One envelope drives both loudness and filter, so louder means brighter: the cutoff goes
        // from 300 Hz in silence to 3800 at the peak and 3100 at the sustain level.
        const double env = Adsr(t, length, 0.04, 0.2, 0.8, 0.2);
        if (i % 16 == 0) {
            filter.LowPass(300.0 + 3500.0 * env, 0.9, rate);
        }
        b[i] = filter.Process(saw.Saw(pitch, rate) + saw2.Saw(pitch * 1.004, rate)) * 0.5 * env;
    }
    return b;
}

Buffer Reed(int rate, Rng& rng, double hz, double length) {
    Buffer b = Make(rate, length + 0.2);
    Oscillator osc, lfo;
    Biquad breath;
    // The breath noise is centred an octave above the note, so it follows the pitch played instead
    // of sounding like a separate hiss.
    breath.BandPass(hz * 2.0, 2.0, rate);
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double vib = 1.0 + 0.008 * lfo.Sine(5.8, rate) * std::min(1.0, t / 0.35);
        const double tone = osc.Sine(hz * vib, rate);
        const double shaped = tone + 0.35 * tone * tone * tone;  // odd harmonics, a reedy edge
        const double air = breath.Process(rng.Bipolar()) * 0.35;
        b[i] = (shaped + air) * Adsr(t, length, 0.06, 0.2, 0.85, 0.18);
    }
    return b;
}

}  // namespace soundgen
