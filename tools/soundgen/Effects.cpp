#include "tools/soundgen/Effects.h"

#include <algorithm>

#include "tools/soundgen/Instruments.h"

namespace soundgen {

namespace {

constexpr int R = kEffectRate;

double T(size_t i, int rate = R) {
    return static_cast<double>(i) / rate;
}
double Decay(double t, double tau) {
    return t < 0 ? 0.0 : std::exp(-t / tau);
}
Buffer Make(double seconds, int rate = R) {
    return Buffer(Samples(seconds, rate), 0.0);
}

// A damped sine: the ring of metal, glass or a bell partial.
void Ring(Buffer& out, double start, double hz, double tau, double gain) {
    const size_t at = Samples(start, R);
    const size_t n = std::min(out.size() - std::min(out.size(), at), Samples(tau * 6.0, R));
    for (size_t i = 0; i < n; ++i) {
        const double t = T(i);
        out[at + i] += gain * std::sin(kTwoPi * hz * t) * Decay(t, tau) * std::min(1.0, t / 0.0005);
    }
}

// Band-passed noise with a sharp attack.
void Burst(Buffer& out, Rng& rng, double start, double length, double hz, double q, double gain) {
    Biquad band;
    band.BandPass(hz, q, R);
    const size_t at = Samples(start, R);
    const size_t n = Samples(length * 4.0, R);
    for (size_t i = 0; i < n && at + i < out.size(); ++i) {
        out[at + i] += gain * band.Process(rng.Bipolar()) * Decay(T(i), length);
    }
}

// A piece of glass: a few high, inharmonic partials and a tick.
void Shard(Buffer& out, Rng& rng, double start, double gain) {
    const double base = rng.Range(2400.0, 6000.0);
    for (double ratio : {1.0, 1.48, 2.13}) {
        // Drawn one by one, last argument first as the clips were tuned: as arguments of one call
        // their order would be the compiler's choice.
        const double level = rng.Range(0.3, 1.0);
        const double decay = rng.Range(0.015, 0.07);
        const double detune = rng.Range(0.97, 1.03);
        Ring(out, start, base * ratio * detune, decay, gain * level / ratio);
    }
    Burst(out, rng, start, 0.002, 7000.0, 0.8, gain * 0.8);
}

// A thump whose pitch falls, the body of an impact.
void Thump(Buffer& out, double start, double fromHz, double toHz, double tau, double gain) {
    Oscillator osc;
    const size_t at = Samples(start, R);
    for (size_t i = 0; at + i < out.size() && i < Samples(tau * 6.0, R); ++i) {
        const double t = T(i);
        const double hz = toHz + (fromHz - toHz) * Decay(t, tau * 0.4);
        out[at + i] += gain * osc.Sine(hz, R) * Decay(t, tau);
    }
}

// The voice of a running engine: a pulse for every firing, filtered like an exhaust. `firing`
// gives the firing rate at a time.
template <typename Firing>
void EngineVoice(Buffer& out, Rng& rng, double start, double end, Firing firing, double gain) {
    Oscillator cycle;
    Biquad exhaust;
    exhaust.LowPass(900.0, 1.3, R);
    double pulse = 0.0;
    double previousPhase = 0.0;
    double jitter = 1.0;
    for (size_t i = Samples(start, R); i < Samples(end, R) && i < out.size(); ++i) {
        const double t = T(i);
        const double hz = firing(t);
        const double saw = cycle.Saw(hz, R);
        if (cycle.phase < previousPhase) {
            pulse = 1.0;
            jitter = rng.Range(0.75, 1.15);  // no two strokes burn quite alike
        }
        previousPhase = cycle.phase;
        pulse *= std::exp(-hz * 4.0 / R);
        const double x = (0.6 * saw + 0.9 * rng.Bipolar() * pulse) * (0.4 + 0.6 * pulse) * jitter;
        out[i] += gain * exhaust.Process(x);
    }
}

}  // namespace

Buffer EngineStart(Rng& rng) {
    Buffer b = Make(2.8);
    // The starter cranks: a whine, pulsed by each compression.
    Oscillator starter;
    Biquad whine;
    whine.BandPass(700.0, 2.0, R);
    for (size_t i = 0; i < Samples(0.95, R); ++i) {
        const double t = T(i);
        const double crank = std::pow(0.5 + 0.5 * std::sin(kTwoPi * 9.0 * t), 3.0);
        const double motor = starter.Saw(170.0 + 25.0 * crank, R);
        b[i] += whine.Process(motor + 0.5 * rng.Bipolar()) * (0.25 + 0.75 * crank) * 0.5 *
                std::min(1.0, t / 0.03);
    }
    // It catches, revs up and settles into idle.
    auto firing = [](double t) {
        const double u = t - 0.85;
        if (u < 0.45) {
            return 22.0 + 70.0 * std::pow(u / 0.45, 0.7);
        }
        return 38.0 + 54.0 * Decay(u - 0.45, 0.35);
    };
    Buffer voice = Make(2.8);
    EngineVoice(voice, rng, 0.85, 2.8, firing, 1.4);
    // A deep exhaust: its low mids would blur it with the crash.
    Biquad deep, deeper;
    deep.LowPass(160.0, 0.7, R);
    deeper.LowPass(160.0, 0.7, R);
    for (double& x : voice) {
        x = deeper.Process(deep.Process(x));
    }
    Add(b, voice, 0, 2.5);
    FadeEdges(b, R, 0.002, 0.4);
    return b;
}

Buffer ExplosionWithGlass(Rng& rng) {
    // A boom from below and glass from above, little between: nothing else in the game sounds
    // like both at once.
    Buffer b = Make(3.0);
    Biquad boom, rumble;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = T(i);
        if (i % 32 == 0) {
            boom.LowPass(110.0 + 700.0 * Decay(t, 0.12), 0.9, R);
            rumble.LowPass(140.0, 0.7, R);
        }
        b[i] += 2.2 * boom.Process(rng.Bipolar()) * Decay(t, 0.5) * std::min(1.0, t / 0.004);
        b[i] += 1.6 * rumble.Process(rng.Bipolar()) * Decay(t, 1.0);
    }
    Thump(b, 0.0, 95.0, 30.0, 0.5, 1.2);
    Burst(b, rng, 0.0, 0.01, 6500.0, 0.8, 1.0);  // the crack
    // The window goes first in a cluster, then the pieces keep landing, fewer and fewer.
    for (int k = 0; k < 16; ++k) {
        Shard(b, rng, rng.Range(0.03, 0.18), 0.5);
    }
    for (int k = 0; k < 55; ++k) {
        const double u = rng.Uniform();
        Shard(b, rng, 0.2 + 2.2 * u * u, 0.35 * (1.0 - 0.6 * u));
    }
    FadeEdges(b, R, 0.001, 0.3);
    return b;
}

Buffer TyreSkid(Rng& rng) {
    const double length = 1.4;
    Buffer b = Make(length);
    Oscillator squeal, overtone;
    Biquad band, hiss;
    hiss.BandPass(2500.0, 0.8, R);
    double wobble = 0.0, grit = 0.0;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = T(i);
        // Stick and slip of the rubber: the pitch and loudness shake at random.
        wobble += 0.002 * (rng.Bipolar() - wobble * 0.02);
        grit += 0.05 * (rng.Uniform() - grit);
        const double hz = (980.0 - 160.0 * t / length) * (1.0 + 0.03 * wobble);
        if (i % 32 == 0) {
            band.BandPass(hz * 2.0, 4.0, R);
        }
        const double tone = 0.7 * squeal.Sine(hz, R) + 0.6 * band.Process(overtone.Saw(hz, R));
        const double env = Adsr(t, length - 0.3, 0.05, 0.2, 0.8, 0.3);
        b[i] = (tone * (0.6 + 0.8 * grit) + 0.1 * hiss.Process(rng.Bipolar())) * env;
    }
    FadeEdges(b, R, 0.002, 0.05);
    return b;
}

Buffer CarCrash(Rng& rng) {
    // Sheet metal and plastic giving way: a dense crunch in the middle of the range, where a phone
    // plays it loudest, over a short knock. No glass: that is the explosion's.
    Buffer b = Make(1.3);
    Thump(b, 0.0, 170.0, 90.0, 0.06, 0.5);
    Burst(b, rng, 0.0, 0.05, 500.0, 0.7, 2.2);
    for (int k = 0; k < 60; ++k) {
        const double u = rng.Uniform();
        const double level = rng.Range(0.5, 1.2);
        const double hz = rng.Range(180.0, 1300.0);
        const double length = rng.Range(0.006, 0.03);
        Burst(b, rng, 0.45 * u * u, length, hz, 1.6, level * (1.0 - 0.5 * u));
    }
    // The panels ring on, low and dull.
    for (double hz : {190.0, 270.0, 410.0, 620.0, 870.0}) {
        const double decay = rng.Range(0.12, 0.3);
        const double detune = rng.Range(0.98, 1.02);
        Ring(b, 0.0, hz * detune, decay, 0.3);
    }
    Biquad dull, duller, knock;
    dull.LowPass(800.0, 0.7, R);
    duller.LowPass(800.0, 0.7, R);
    knock.HighPass(120.0, 0.7, R);
    for (double& x : b) {
        x = knock.Process(duller.Process(dull.Process(x)));
    }
    FadeEdges(b, R, 0.001, 0.25);
    return b;
}

Buffer LevelUpChime(Rng& rng) {
    Buffer b = Make(1.8);
    // A tone that rises under a rising major arpeggio of bells, then a sparkle on top.
    Oscillator rise;
    for (size_t i = 0; i < Samples(0.42, R); ++i) {
        const double t = T(i);
        const double hz = 520.0 * std::pow(2.0, 1.6 * t / 0.42);
        b[i] += 0.22 * rise.Triangle(hz, R) * std::sin(kPi * t / 0.42);
    }
    const double notes[] = {84, 88, 91, 96};
    for (int k = 0; k < 4; ++k) {
        Add(b, Bell(R, MidiToHz(notes[k]), k == 3 ? 0.9 : 0.35), Samples(0.085 * k, R),
            k == 3 ? 0.5 : 0.38);
    }
    for (int k = 0; k < 8; ++k) {
        const double at = 0.3 + 0.06 * k + rng.Range(0.0, 0.02);
        Add(b, Bell(R, MidiToHz(98 + 2 * (k % 3)), 0.1), Samples(at, R), 0.07);
    }
    FadeEdges(b, R, 0.001, 0.25);
    return b;
}

Buffer RocketShot(Rng& rng) {
    // A hiss that tears off and flies away: high and narrow, above the crash's crunch and
    // without the explosion's boom.
    Buffer b = Make(0.9);
    Burst(b, rng, 0.0, 0.012, 3500.0, 0.8, 1.2);  // ignition
    Biquad whoosh, air;
    Oscillator whistle;
    air.HighPass(2600.0, 0.7, R);
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = T(i);
        if (i % 32 == 0) {
            whoosh.BandPass(3200.0 + 2500.0 * Decay(t, 0.25), 1.6, R);
        }
        const double env = std::min(1.0, t / 0.02) * Decay(t, 0.28);
        const double crackle = rng.Uniform() < 0.006 ? rng.Bipolar() * 2.0 : 0.0;
        b[i] += (1.6 * whoosh.Process(rng.Bipolar()) + crackle) * env;
        b[i] += 0.12 * whistle.Sine(4400.0 - 1200.0 * (1.0 - Decay(t, 0.3)), R) * env;
    }
    for (double& x : b) {
        x = air.Process(x);
    }
    FadeEdges(b, R, 0.001, 0.15);
    return b;
}

Buffer UiClick(Rng& rng) {
    Buffer b = Make(0.06);
    Ring(b, 0.0, 1850.0, 0.006, 0.8);
    Ring(b, 0.0, 4400.0, 0.0015, 0.5);
    Burst(b, rng, 0.0, 0.002, 3000.0, 0.7, 0.4);
    FadeEdges(b, R, 0.0005, 0.01);
    return b;
}

Buffer EquipWeapon(Rng& rng) {
    // Bright and short, above the motor and the music's bass: a clack, a slide, a lock and a
    // two-note beep that says it is armed.
    Buffer b = Make(0.7);
    Burst(b, rng, 0.0, 0.006, 3600.0, 3.0, 1.2);
    for (double hz : {2720.0, 3930.0, 5110.0}) {
        Ring(b, 0.0, hz, 0.025, 0.3);
    }
    Biquad slide;
    for (size_t i = Samples(0.05, R); i < Samples(0.2, R); ++i) {
        const double u = (T(i) - 0.05) / 0.15;
        if (i % 32 == 0) {
            slide.BandPass(2600.0 + 1800.0 * u, 3.0, R);
        }
        b[i] += 0.7 * slide.Process(rng.Bipolar()) * std::sin(kPi * u);
    }
    Burst(b, rng, 0.21, 0.008, 2600.0, 3.0, 1.3);
    for (double hz : {1910.0, 2830.0, 4190.0}) {
        Ring(b, 0.21, hz, 0.03, 0.3);
    }
    Add(b, Square(R, 1760.0, 0.07, 0.5), Samples(0.32, R), 0.3);
    Add(b, Square(R, 2637.0, 0.16, 0.5), Samples(0.41, R), 0.3);
    Biquad bright;
    bright.HighPass(700.0, 0.7, R);
    for (double& x : b) {
        x = bright.Process(x);
    }
    FadeEdges(b, R, 0.0005, 0.05);
    return b;
}

Buffer TyreAndSparks(Rng& rng) {
    // The tyre rattles over the spikes, about 25 times a second, with a few sparks on top.
    const double length = 1.4;
    Buffer b = Make(length);
    Biquad rattle, rubber;
    rattle.BandPass(900.0, 1.2, R);
    rubber.BandPass(1500.0, 2.0, R);
    Oscillator beat;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = T(i);
        const double env = Adsr(t, length - 0.3, 0.02, 0.2, 0.7, 0.3);
        beat.Saw(25.0, R);
        const double hit = std::exp(-beat.phase / 0.12);
        b[i] += 1.3 * rattle.Process(rng.Bipolar()) * hit * env;
        b[i] += 0.25 * rubber.Process(rng.Bipolar()) * env;
    }
    for (int k = 0; k < 90; ++k) {
        const double u = rng.Uniform();
        const double at = (length - 0.3) * u * std::sqrt(u);
        const double level = rng.Range(0.05, 0.2);
        const double decay = rng.Range(0.002, 0.005);
        Ring(b, at, rng.Range(2500.0, 5500.0), decay, level);
    }
    FadeEdges(b, R, 0.002, 0.1);
    return b;
}

Buffer TimeSlowDown(Rng& rng) {
    const double length = 2.0;
    Buffer b = Make(length);
    // A chord that runs down like a tape being stopped, darker as it slows.
    Oscillator voices[4];
    const double chord[] = {81, 84, 88, 93};  // above the motor and the music's bass
    Biquad filter, swell;
    Oscillator sub;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = T(i);
        const double u = t / length;
        const double speed = 0.25 + 0.75 * std::pow(1.0 - u, 1.6);
        if (i % 32 == 0) {
            filter.LowPass(300.0 + 5000.0 * std::pow(1.0 - u, 2.0), 1.0, R);
            swell.BandPass(600.0 + 1400.0 * u, 1.0, R);
        }
        double x = 0.0;
        for (int k = 0; k < 4; ++k) {
            x += voices[k].Saw(MidiToHz(chord[k]) * speed, R);
        }
        const double env = std::min(1.0, t / 0.02) * (1.0 - 0.4 * u);
        b[i] += 0.3 * filter.Process(x) * env;
        b[i] += 0.2 * swell.Process(rng.Bipolar()) * u * u;  // a whoosh that gathers
        b[i] += 0.25 * sub.Sine(330.0 - 160.0 * u, R) * u * u;
    }
    // It fades away as it runs down, rather than sinking into the motor's range.
    Biquad thin, thinner;
    thin.HighPass(750.0, 0.7, R);
    thinner.HighPass(750.0, 0.7, R);
    for (double& x : b) {
        x = thinner.Process(thin.Process(x));
    }
    // A clock whose ticks come further and further apart.
    double at = 0.0, gap = 0.14;
    while (at < length - 0.2) {
        Ring(b, at, 3000.0, 0.004, 0.35);
        at += gap;
        gap *= 1.35;
    }
    FadeEdges(b, R, 0.001, 0.15);
    return b;
}

Buffer MotorLoop(Rng& rng) {
    constexpr int rate = kMotorRate;
    const size_t n = static_cast<size_t>(rate);  // one second
    // Every component makes a whole number of cycles in the second: the firing at 80 Hz and its
    // harmonics, the uneven half-order at 40 Hz and the slow wobbles at 4 and 6 Hz. The firing
    // itself is felt through its harmonics, between 300 Hz and 2 kHz, where a phone's speaker
    // plays it and the music's bass leaves room; at low speed the pitch halves and it still
    // stays above 150 Hz.
    constexpr double firing = 80.0;
    double phases[33];
    for (double& p : phases) {
        p = rng.Uniform();
    }
    std::vector<double> noise(n);
    for (double& x : noise) {
        x = rng.Bipolar();
    }
    auto formant = [](double hz) {
        const double a = std::log2(hz / 560.0), c = std::log2(hz / 1350.0);
        return std::exp(-a * a * 3.0) + 0.6 * std::exp(-c * c * 4.0);
    };
    Buffer dry(n);
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        double x = 0.0;
        for (int k = 1; k <= 32; ++k) {
            const double amplitude = (k % 2 ? 1.0 : 0.7) * formant(k * firing);
            x += amplitude * std::sin(kTwoPi * (k * firing * t + phases[k]));
        }
        double stroke = firing / 2.0 * t;
        stroke -= std::floor(stroke);
        x *= 0.75 + 0.25 * std::sin(kTwoPi * (firing / 2.0 * t + phases[0]));
        x += 0.5 * noise[i] * std::exp(-stroke / 0.15);
        const double wobble =
            1.0 + 0.08 * std::sin(kTwoPi * 4.0 * t) + 0.05 * std::sin(kTwoPi * (6.0 * t + 0.3));
        dry[i] = x * wobble;
    }
    // The filters run round the loop twice; the second pass starts with the state the loop's own
    // end leaves, so the filtered loop is as seamless as the dry one.
    Biquad exhaust, body1, body2;
    exhaust.LowPass(2200.0, 0.8, rate);
    body1.HighPass(300.0, 0.7, rate);
    body2.HighPass(300.0, 0.7, rate);
    Buffer out(n);
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < n; ++i) {
            out[i] = body2.Process(body1.Process(exhaust.Process(dry[i])));
        }
    }
    return out;
}

}  // namespace soundgen
