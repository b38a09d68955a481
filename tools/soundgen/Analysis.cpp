/*
 * Reduces a mono signal to a few figures for loudness, spectral balance, peak and offset. Measure
 * drives the rest: it scans the samples directly, sends them through the K-weighting filters and
 * gated blocks for loudness, and through overlapping FFT windows for the energy shares. Spectrum
 * power is a plain sum over windows without scaling, so it only means something as a ratio to its
 * own total. Filter state is built anew inside each call, so nothing carries over from one clip to
 * the next.
 */
#include "tools/soundgen/Analysis.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numeric>

namespace soundgen {

namespace {

constexpr double kPiA = 3.14159265358979323846;
constexpr size_t kFftSize = 4096;

// Transforms in place and without scaling. The length must be a power of two, since both the
// reordering and the doubling passes rely on halving it evenly.
void Fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    // Puts the samples in bit-reversed order. j counts upwards from the top bit, so for n = 8 it
    // runs 4, 2, 6, 1, 5, 3, 7; swapping only when i < j keeps a pair from being swapped back.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) {
            j ^= bit;
        }
        j ^= bit;
        if (i < j) {
            std::swap(a[i], a[j]);
        }
    }
    // Joins pairs of finished transforms of len / 2 into one of len. w is the twiddle factor,
    // turned by one step for each k instead of calling sin and cos again.
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> step = std::polar(1.0, -2.0 * kPiA / static_cast<double>(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w = 1.0;
            for (size_t k = 0; k < len / 2; ++k) {
                const std::complex<double> u = a[i + k];
                const std::complex<double> v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= step;
            }
        }
    }
}

// One second-order filter with its coefficients already divided by a0. z1 and z2 hold its memory,
// so a section serves one signal, fed in order.
struct Section {
    double b0, b1, b2, a1, a2;
    double z1 = 0, z2 = 0;
    double Process(double x) {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// The two stages of the K-weighting: a high shelf for the head, a high pass under 40 Hz.
std::pair<Section, Section> KFilter(int rate) {
    // The coefficients are worked out from frequency, gain and q for the given rate, so the
    // weighting holds at any usual sample rate and not only at one. vh is the shelf's gain as a
    // factor, about 1.58 for 4 dB.
    double f0 = 1681.974450955533, gain = 3.999843853973347, q = 0.7071752369554196;
    double k = std::tan(kPiA * f0 / rate);
    const double vh = std::pow(10.0, gain / 20.0);
    const double vb = std::pow(vh, 0.4996667741545416);
    double a0 = 1.0 + k / q + k * k;
    Section shelf{(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0,
                  (vh - vb * k / q + k * k) / a0, 2.0 * (k * k - 1.0) / a0,
                  (1.0 - k / q + k * k) / a0};
    f0 = 38.13547087602444;
    q = 0.5003270373238773;
    k = std::tan(kPiA * f0 / rate);
    a0 = 1.0 + k / q + k * k;
    // The numerator 1, -2, 1 adds up to zero, so a constant offset adds nothing lasting to the
    // loudness.
    Section highPass{1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
    return {shelf, highPass};
}

}  // namespace

double Spectrum::BinHz(size_t k) const {
    return static_cast<double>(k) * rate / static_cast<double>(kFftSize);
}

double Spectrum::Total() const {
    return std::accumulate(power.begin(), power.end(), 0.0);
}

// The range includes fromHz but not toHz, so bands that meet at an edge never count a bin twice.
// Silence gives 0 rather than a division by zero.
double Spectrum::Share(double fromHz, double toHz) const {
    double in = 0.0;
    for (size_t k = 0; k < power.size(); ++k) {
        const double hz = BinHz(k);
        if (hz >= fromHz && hz < toHz) {
            in += power[k];
        }
    }
    const double total = Total();
    return total > 0.0 ? in / total : 0.0;
}

Spectrum PowerSpectrum(const Signal& x, int rate) {
    // A real signal's upper bins mirror the lower ones, so 2049 are kept, from 0 Hz to half the
    // rate.
    Spectrum s{rate, std::vector<double>(kFftSize / 2 + 1, 0.0)};
    std::vector<double> window(kFftSize);
    for (size_t i = 0; i < kFftSize; ++i) {
        window[i] = 0.5 - 0.5 * std::cos(2.0 * kPiA * static_cast<double>(i) / kFftSize);
    }
    std::vector<std::complex<double>> frame(kFftSize);
    // A clip shorter than one window is measured padded with silence.
    for (size_t start = 0; start == 0 || start + kFftSize <= x.size(); start += kFftSize / 2) {
        // Past the first window only whole ones are taken: with 5000 samples the next would end at
        // 6144, so the last 904 are not measured.
        for (size_t i = 0; i < kFftSize; ++i) {
            frame[i] = start + i < x.size() ? x[start + i] * window[i] : 0.0;
        }
        Fft(frame);
        for (size_t k = 0; k < s.power.size(); ++k) {
            s.power[k] += std::norm(frame[k]);
        }
    }
    return s;
}

Signal KWeighted(const Signal& x, int rate) {
    auto [shelf, highPass] = KFilter(rate);
    Signal out(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
        out[i] = highPass.Process(shelf.Process(x[i]));
    }
    return out;
}

// The floor avoids the logarithm of zero. Its -70 also fails the strict comparison with the -70
// gate, which keeps silent blocks out of the mean.
double MeanSquareLoudness(double meanSquare) {
    return meanSquare > 1e-12 ? -0.691 + 10.0 * std::log10(meanSquare) : -70.0;
}

double IntegratedLoudness(const Signal& x, int rate) {
    const Signal k = KWeighted(x, rate);
    // Blocks of 400 ms overlap by three quarters: at 48000 Hz, 19200 samples every 4800.
    const size_t block = static_cast<size_t>(0.4 * rate);
    const size_t hop = block / 4;
    std::vector<double> blocks;
    for (size_t start = 0; start + block <= k.size(); start += hop) {
        double sum = 0.0;
        for (size_t i = start; i < start + block; ++i) {
            sum += k[i] * k[i];
        }
        blocks.push_back(sum / static_cast<double>(block));
    }
    if (blocks.empty()) {  // shorter than a block: one block of what there is
        double sum = 0.0;
        for (double v : k) {
            sum += v * v;
        }
        return MeanSquareLoudness(k.empty() ? 0.0 : sum / static_cast<double>(k.size()));
    }
    // Averages the mean squares, not the decibels, of the blocks above the gate; 0 if none passes.
    auto gatedMean = [&](double gate) {
        double sum = 0.0;
        int n = 0;
        for (double z : blocks) {
            if (MeanSquareLoudness(z) > gate) {
                sum += z;
                ++n;
            }
        }
        return n > 0 ? sum / n : 0.0;
    };
    // The first pass finds the level that sets the second gate. With one block at -20 and one at
    // -50, the first mean is about -23, the gate -33, and the result -20.
    const double relative = MeanSquareLoudness(gatedMean(-70.0)) - 10.0;
    return MeanSquareLoudness(gatedMean(std::max(-70.0, relative)));
}

// Applies no weighting of its own, so x has to come from KWeighted for a K-weighted figure. Times
// are clamped to the signal, and an empty or reversed stretch gives -70.
double LoudnessOver(const Signal& x, int rate, double fromSeconds, double toSeconds) {
    const size_t from = std::min(x.size(), static_cast<size_t>(std::max(0.0, fromSeconds) * rate));
    const size_t to = std::min(x.size(), static_cast<size_t>(std::max(0.0, toSeconds) * rate));
    double sum = 0.0;
    for (size_t i = from; i < to; ++i) {
        sum += x[i] * x[i];
    }
    return MeanSquareLoudness(to > from ? sum / static_cast<double>(to - from) : 0.0);
}

std::vector<double> ThirdOctaveLevels(const Spectrum& spectrum) {
    const double total = spectrum.Total();
    std::vector<double> levels;
    for (int band = -13; band <= 12; ++band) {  // 50 Hz to 16 kHz around 1 kHz
        // Edges lie a sixth of an octave either side of the centre, so neighbouring bands meet.
        const double centre = 1000.0 * std::pow(2.0, band / 3.0);
        const double share =
            spectrum.Share(centre / std::pow(2.0, 1.0 / 6.0), centre * std::pow(2.0, 1.0 / 6.0));
        levels.push_back(total > 0.0 ? std::max(-50.0, 10.0 * std::log10(share + 1e-30)) : -50.0);
    }
    return levels;
}

double BandDistance(const std::vector<double>& a, const std::vector<double>& b) {
    double sum = 0.0;
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        sum += (a[i] - b[i]) * (a[i] - b[i]);
    }
    return n > 0 ? std::sqrt(sum / static_cast<double>(n)) : 0.0;
}

ClipFigures Measure(const Signal& x, int rate) {
    ClipFigures f;
    // An unusable clip keeps the default figures, which also avoids dividing by zero below.
    if (x.empty() || rate <= 0) {
        return f;
    }
    f.seconds = static_cast<double>(x.size()) / rate;
    double peak = 0.0, sum = 0.0;
    for (double v : x) {
        peak = std::max(peak, std::abs(v));
        sum += v;
    }
    f.peakDb = peak > 0.0 ? 20.0 * std::log10(peak) : -120.0;
    f.dcPercent = 100.0 * sum / static_cast<double>(x.size());
    f.lufs = IntegratedLoudness(x, rate);
    const Spectrum s = PowerSpectrum(x, rate);
    // The three ranges leave gaps, so the shares need not add up to 1.
    f.lowShare = s.Share(0.0, 120.0);
    f.midShare = s.Share(150.0, 2000.0);
    f.highShare = s.Share(8000.0, 1e9);
    return f;
}

}  // namespace soundgen
