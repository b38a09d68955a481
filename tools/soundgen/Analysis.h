#pragma once

#include <cstddef>
#include <vector>

// Measures of a sound as a listener on a phone or headphones would judge it: how loud, where its
// energy lies, what it leaves behind (a DC offset). Shared by the sound report and the tests that
// hold the generated clips to their bounds.
namespace soundgen {

using Signal = std::vector<double>;

// Power per FFT bin (Welch, Hann windows of 4096 with half overlap), bin k at k * rate / 4096.
struct Spectrum {
    int rate = 0;
    std::vector<double> power;

    double BinHz(size_t k) const;
    double Total() const;
    // Share of the energy between two frequencies.
    double Share(double fromHz, double toHz) const;
};
Spectrum PowerSpectrum(const Signal& x, int rate);

// Integrated loudness in LUFS (K-weighting, 400 ms blocks, absolute and relative gates) of a
// mono signal; −70 for silence.
double IntegratedLoudness(const Signal& x, int rate);
// Mean K-weighted loudness over a stretch, ungated: what is heard while something sounds.
double LoudnessOver(const Signal& x, int rate, double fromSeconds, double toSeconds);
// The K-weighted signal, for measures over windows.
Signal KWeighted(const Signal& x, int rate);
double MeanSquareLoudness(double meanSquare);

// Third-octave levels (dB re the total) from 50 Hz to 16 kHz, floored 50 dB under the total.
std::vector<double> ThirdOctaveLevels(const Spectrum& spectrum);
// Root-mean-square difference of two such level sets, in dB.
double BandDistance(const std::vector<double>& a, const std::vector<double>& b);

struct ClipFigures {
    double seconds = 0;
    double peakDb = -120;
    double lufs = -70;
    double dcPercent = 0;  // mean, as a percentage of full scale
    double lowShare = 0;   // below 120 Hz
    double midShare = 0;   // 150 Hz to 2 kHz
    double highShare = 0;  // above 8 kHz
};
ClipFigures Measure(const Signal& x, int rate);

}  // namespace soundgen
