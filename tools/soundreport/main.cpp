// soundreport: what the game's sounds measure, alone and in a run.
//
//   soundreport clips SOUNDS_DIR
//       a Markdown table of every clip: length, peak, loudness, DC offset, energy shares, and
//       how far the short effects lie from one another on third-octave bands
//   soundreport run CONTENT GENERATED RECORDING.wav SECONDS
//       plays map 1 with the autopilot in real time through the sound card (OpenAL; point
//       ALSOFT_CONF at a wave-writer configuration to record it into RECORDING.wav), then
//       measures the recording and each kind of sound in it
//
// Every play the game asks of the device is logged with its time, so each kind of sound is also
// rendered alone from the clips, and measured against the rest of the mix while it sounds.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "app/CommandLine.h"
#include "app/Session.h"
#include "audio/Sound.h"
#include "engine/Audio.h"
#include "engine/Console.h"
#include "engine/Renderer.h"
#include "engine/backend/OpenALAudioDevice.h"
#include "tools/soundgen/Analysis.h"

namespace fs = std::filesystem;
using soundgen::Signal;

namespace {

// The rate at which stems and the remixed run are made and measured. Clips of another rate are
// resampled in RenderStems, while the recording keeps the rate of its own header.
constexpr int kRate = 44100;
// The scene number that RunOptions takes for map 1, which is not the map's own number.
constexpr int kMapOne = 2;

// Averages the channels of each frame and scales to -1..1. A stereo frame of 16384 and 0 gives
// 16384 / 65536 = 0.25, so a mono clip and the same clip doubled into stereo measure alike.
Signal ToSamples(const engine::AudioClip& clip) {
    Signal out(clip.frameCount());
    for (size_t i = 0; i < out.size(); ++i) {
        double sum = 0.0;
        for (int c = 0; c < clip.channels; ++c) {
            sum += clip.samples[i * clip.channels + c];
        }
        out[i] = sum / (32768.0 * clip.channels);
    }
    return out;
}

// A file that can't be opened leaves the text empty, and Clips takes a null result from the
// decoder as a missing clip.
engine::AudioClipPtr ReadClip(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return engine::DecodeWav(bytes.str(), file.stem().string());
}

// The key under which stems and play counts are gathered, so all tracks share one row and all
// motor loops another. The two jingles are tested first, since their names also carry the music
// prefix. A clip that matches nothing is a kind of its own.
std::string Kind(std::string_view clip) {
    if (clip == "bg_music_7_victory" || clip == "bg_music_8_defeat") {
        return "jingle";
    }
    if (clip.starts_with("bg_music_")) {
        return "music";
    }
    if (clip.starts_with("bg_sound_")) {
        return "motor";
    }
    return std::string(clip);
}

// ---- clips ----

int Clips(const fs::path& folder) {
    std::vector<std::string_view> names(kSoundNames.begin(), kSoundNames.end());
    names.insert(names.end(), kMusicNames.begin(), kMusicNames.end());
    names.insert(names.end(), kBGSoundNames.begin(), kBGSoundNames.end());
    std::printf("| clip | s | peak dBFS | LUFS | DC %% | < 120 Hz | 150 Hz–2 kHz | > 8 kHz |\n");
    std::printf("|---|---:|---:|---:|---:|---:|---:|---:|\n");
    // Filled from the effects alone, so music and motor loops never turn up as an effect's nearest
    // neighbour.
    std::map<std::string, std::vector<double>> bands;
    for (std::string_view name : names) {
        const engine::AudioClipPtr clip = ReadClip(folder / (std::string(name) + ".wav"));
        if (!clip) {
            // A missing clip gets a row of its own and the table goes on; it adds nothing to the
            // bands compared below.
            std::printf("| %.*s | missing |||||||\n", static_cast<int>(name.size()), name.data());
            continue;
        }
        const Signal x = ToSamples(*clip);
        const soundgen::ClipFigures f = soundgen::Measure(x, clip->sampleRate);
        std::printf("| %.*s | %.2f | %.1f | %.1f | %.2f | %.0f %% | %.0f %% | %.0f %% |\n",
                    static_cast<int>(name.size()), name.data(), f.seconds, f.peakDb, f.lufs,
                    f.dcPercent, 100 * f.lowShare, 100 * f.midShare, 100 * f.highShare);
        if (name.starts_with("sound_")) {
            bands[std::string(name)] =
                soundgen::ThirdOctaveLevels(soundgen::PowerSpectrum(x, clip->sampleRate));
        }
    }
    std::printf(
        "\nThird-octave distance (RMS over the bands, dB) of the crash, the explosion and "
        "the rocket from every other effect:\n\n");
    for (Sound s :
         {Sound::sound_7_crash_18368_1464638002,
          Sound::sound_4_mixkit_explosion_and_glass_debris_1701, Sound::sound_9_rocket_shot}) {
        const std::string from(NameOf(s));
        double nearest = 1e9;
        std::string nearestName;
        for (const auto& [name, levels] : bands) {
            if (name == from) {
                continue;
            }
            // A small distance means two effects share their spectrum and are easily taken for one
            // another, so the smallest one is reported.
            const double d = soundgen::BandDistance(bands[from], levels);
            if (d < nearest) {
                nearest = d;
                nearestName = name;
            }
        }
        std::printf("- %s: nearest %s at %.1f dB\n", from.c_str(), nearestName.c_str(), nearest);
        // Setting this variable to any value, even an empty one, also prints the band levels of
        // the effect and its nearest neighbour under one another.
        if (std::getenv("SOUNDREPORT_BANDS")) {
            for (const std::string& n : {from, nearestName}) {
                std::printf("  %-14.14s", n.c_str());
                for (double v : bands[n]) {
                    std::printf(" %4.0f", v);
                }
                std::printf("\n");
            }
        }
    }
    return 0;
}

// ---- run ----

// Passes everything on to the sound card and writes down when each voice was told what.
class LoggingDevice final : public engine::AudioDevice {
public:
    // What RenderStems needs to replay a voice. The clip is set for Play and null otherwise; a
    // Stop carries default settings, which are not read.
    struct Event {
        double at;
        Voice voice;
        enum { Play, Stop, Apply } what;
        engine::AudioClipPtr clip;
        engine::VoiceSettings settings;
    };

    // Keeps a reference, so the device passed in must outlive this one.
    explicit LoggingDevice(engine::AudioDevice& out) : out_(out) {}
    Voice CreateVoice() override { return out_.CreateVoice(); }
    void DestroyVoice(Voice voice) override {
        // A destroyed voice is logged as stopped, or RenderStems would let it sound on to the end
        // of the run.
        Log({Now(), voice, Event::Stop, nullptr, {}});
        out_.DestroyVoice(voice);
    }
    void Play(Voice voice, const engine::AudioClipPtr& clip,
              const engine::VoiceSettings& settings) override {
        // The time is taken before the call goes on, so time spent in the card does not shift the
        // event.
        Log({Now(), voice, Event::Play, clip, settings});
        out_.Play(voice, clip, settings);
    }
    void Stop(Voice voice) override {
        Log({Now(), voice, Event::Stop, nullptr, {}});
        out_.Stop(voice);
    }
    void Apply(Voice voice, const engine::VoiceSettings& settings) override {
        Log({Now(), voice, Event::Apply, nullptr, settings});
        out_.Apply(voice, settings);
    }
    const std::vector<Event>& events() const { return events_; }

private:
    // Seconds since this device was built, on a clock that never steps back. RenderStems
    // multiplies them by kRate to find the output sample.
    double Now() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }
    // Events are appended as they happen, and RenderStems relies on that order of time.
    void Log(Event e) { events_.push_back(std::move(e)); }

    engine::AudioDevice& out_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::vector<Event> events_;
};

// All plays of one kind mixed into a signal as long as the run, silent where nothing sounds. The
// stretches tell PrintRow which samples to measure, so pauses don't pull the loudness down.
struct Stem {
    Signal x;
    std::vector<std::pair<double, double>> sounding;  // from, to in seconds
};

// Renders every voice as the game told it, kind by kind: volume and pitch as set, loops as set.
std::map<std::string, Stem> RenderStems(const std::vector<LoggingDevice::Event>& events,
                                        double seconds) {
    std::map<std::string, Stem> stems;
    // The extra sample makes up for the fraction cut off by the cast. Run sizes its mix by the
    // same formula, so the indexes of stems and mix agree.
    const size_t length = static_cast<size_t>(seconds * kRate) + 1;
    struct Voice {
        engine::AudioClipPtr clip;
        std::string kind;
        Signal samples;
        engine::VoiceSettings settings;
        double position = 0;  // in clip frames
        size_t from = 0;      // output sample where this stretch starts
        bool playing = false;
    };
    std::map<engine::AudioDevice::Voice, Voice> voices;
    // Renders one voice from where it stood up to `until`, with the settings it holds now. It must
    // therefore run before an event changes the voice; settings stay constant within a stretch.
    auto advance = [&](Voice& v, size_t until) {
        if (!v.playing) {
            return;
        }
        Stem& stem = stems[v.kind];
        stem.x.resize(length, 0.0);
        // Clip frames per output sample: a 22050 Hz clip at pitch 1 moves 22050 / 44100 = 0.5
        // frames, at pitch 2 a whole one.
        const double step = v.settings.pitch * v.clip->sampleRate / kRate;
        const double n = static_cast<double>(v.samples.size());
        size_t i = v.from;
        for (; i < until && i < length; ++i) {
            if (v.position >= n) {
                // A clip without loop ends here, and `i` keeps the sample where it ended, so the
                // stretch noted below is its true length.
                if (!v.settings.loop) {
                    v.playing = false;
                    break;
                }
                // Keeps the fraction past the end, so a loop does not drift: with 100 frames,
                // position 100.5 goes on at 0.5.
                v.position = std::fmod(v.position, n);
            }
            const size_t at = static_cast<size_t>(v.position);
            const double frac = v.position - at;
            // Blends neighbouring frames by the fraction: position 2.25 takes 0.75 of frame 2 and
            // 0.25 of frame 3. The last frame blends into the first, which carries a loop across
            // its seam.
            const double next = v.samples[at + 1 < v.samples.size() ? at + 1 : 0];
            stem.x[i] += v.settings.volume * (v.samples[at] * (1 - frac) + next * frac);
            // A negative pitch holds the position instead of moving it below zero, where there is
            // no frame to read.
            v.position += std::max(0.0, step);
        }
        // A stretch that starts at most 10 ms after the last one ended, or overlaps it, extends
        // it: 1.0 to 1.5 s and 1.505 to 2.0 s become 1.0 to 2.0 s. Frequent Apply calls thus don't
        // cut a sound into pieces, and two overlapping plays are not measured twice.
        if (!stem.sounding.empty() &&
            stem.sounding.back().second >= v.from / double(kRate) - 0.01) {
            stem.sounding.back().second = std::max(stem.sounding.back().second, i / double(kRate));
        } else if (i > v.from) {
            stem.sounding.emplace_back(v.from / double(kRate), i / double(kRate));
        }
        v.from = i;
    };
    for (const auto& e : events) {
        const size_t at = static_cast<size_t>(e.at * kRate);
        Voice& v = voices[e.voice];
        // First render what the voice did under its old clip and settings, then let the event
        // change them.
        advance(v, at);
        // A silent voice returns from advance without moving, so its start has to be set here, or
        // a later Play would begin at an old time.
        v.from = at;
        switch (e.what) {
            case LoggingDevice::Event::Play:
                v.clip = e.clip;
                v.kind = Kind(e.clip->name);
                v.samples = ToSamples(*e.clip);
                v.settings = e.settings;
                v.position = 0;
                // An empty clip never starts, as there would be no frame to read.
                v.playing = !v.samples.empty();
                break;
            case LoggingDevice::Event::Stop:
                v.playing = false;
                break;
            case LoggingDevice::Event::Apply:
                // The position stays, so a change of pitch or volume goes on from the same place
                // in the clip.
                v.settings = e.settings;
                break;
        }
    }
    // Voices that no event stopped, such as a running loop, still have to be rendered to the end.
    for (auto& [id, v] : voices) {
        advance(v, length);
    }
    return stems;
}

// Reads the wave writer's file: 16-bit or float samples, any channel count, summed to mono
// (a mono source sounds in both channels), and its highest sample of any channel.
bool ReadRecording(const fs::path& file, Signal& mono, int& rate, double& peak, int& overs) {
    std::ifstream in(file, std::ios::binary);
    std::string b((std::istreambuf_iterator<char>(in)), {});
    // The file's numbers have their lowest byte first; putting them together byte by byte works on
    // any host and at any offset.
    auto u16 = [&](size_t at) {
        return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8;
    };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    if (b.size() < 44 || b.compare(0, 4, "RIFF") != 0) {
        return false;
    }
    int format = 0, channels = 0, bits = 0;
    // Walks the chunks, starting after the 12 bytes of RIFF, size and WAVE. The format has to come
    // before the data, which can't be split into frames without it; the zeros set above then make
    // the frame size 0 and the read fail.
    for (size_t at = 12; at + 8 <= b.size();) {
        const std::string id = b.substr(at, 4);
        size_t size = u32(at + 4);
        if (id == "fmt ") {
            format = static_cast<int>(u16(at + 8));
            channels = static_cast<int>(u16(at + 10));
            rate = static_cast<int>(u32(at + 12));
            bits = static_cast<int>(u16(at + 22));
            // The extensible format keeps the real format code in the first two bytes of its
            // sub-format, 24 bytes into the chunk's body.
            if (format == 0xFFFE) {
                format = static_cast<int>(u16(at + 32));
            }
        } else if (id == "data") {
            // The header may promise more than the file holds; only bytes that are there are read.
            size = std::min(size, b.size() - at - 8);
            // Bytes for one sample of all channels: two channels of 16 bits make 4. A remainder
            // too short for a frame is dropped.
            const size_t frame = static_cast<size_t>(channels * bits / 8);
            if (frame == 0) {
                return false;
            }
            const size_t frames = size / frame;
            mono.assign(frames, 0.0);
            peak = 0;
            overs = 0;
            for (size_t i = 0; i < frames; ++i) {
                for (int c = 0; c < channels; ++c) {
                    const size_t p = at + 8 + i * frame + static_cast<size_t>(c * bits / 8);
                    double v = 0;
                    // Format 3 is floating point. The bytes are copied because `p` need not be
                    // aligned for a float.
                    if (format == 3 && bits == 32) {
                        float f;
                        std::memcpy(&f, &b[p], 4);
                        v = f;
                    } else if (bits == 16) {
                        v = static_cast<int16_t>(u16(p)) / 32768.0;
                    }
                    peak = std::max(peak, std::abs(v));
                    // Counted per channel, before the average. Only float samples can exceed full
                    // scale, since the lowest 16-bit value gives exactly -1.0.
                    overs += std::abs(v) > 1.0 ? 1 : 0;
                    mono[i] += v;
                }
            }
            // Both channels of a centred mono source carry it at the same level.
            for (double& v : mono) {
                v /= std::max(1, channels);
            }
            return true;
        }
        // Chunks are padded to an even length: one of 5 bytes takes 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return false;
}

// One sound's row of the table: its loudness against the background while it sounds.
void PrintRow(const std::string& kind, const Stem& stem, int plays, const Signal& w,
              bool inBackground, const Signal& all, const Signal& background,
              const Signal& backgroundWeighted) {
    // Sums of squares over the stretches where the sound plays, and their length in samples.
    // Dividing by the length gives the mean squares that become loudness.
    double own = 0, rest = 0, span = 0;
    Signal ownSamples, restSamples;
    for (auto [from, to] : stem.sounding) {
        const size_t a = static_cast<size_t>(from * kRate);
        const size_t z = std::min(all.size(), static_cast<size_t>(to * kRate));
        for (size_t i = a; i < z; ++i) {
            own += w[i] * w[i];
            // A background sound is part of the sum it is compared with, so it is taken out first.
            // Subtracting the weighted signals is enough, because K-weighting is linear.
            const double r = backgroundWeighted[i] - (inBackground ? w[i] : 0.0);
            rest += r * r;
            // The stretches are joined end to end, so both spectra cover the same moments and no
            // pauses.
            ownSamples.push_back(stem.x[i]);
            restSamples.push_back(background[i] - (inBackground ? stem.x[i] : 0.0));
        }
        // The inner minimum keeps the unsigned difference at 0 when a stretch begins past the end
        // of the mix.
        span += static_cast<double>(z - std::min(z, a));
    }
    // Without a single sample there is no mean to take, so the kind gets no row.
    if (span <= 0) {
        return;
    }
    const double ownLufs = soundgen::MeanSquareLoudness(own / span);
    const double restLufs = soundgen::MeanSquareLoudness(rest / span);
    const soundgen::Spectrum ownSpectrum = soundgen::PowerSpectrum(ownSamples, kRate);
    const soundgen::Spectrum restSpectrum = soundgen::PowerSpectrum(restSamples, kRate);
    const std::vector<double> ownBands = soundgen::ThirdOctaveLevels(ownSpectrum);
    const double strongest = *std::max_element(ownBands.begin(), ownBands.end());
    double ownIn = 0, restIn = 0;
    for (size_t band = 0; band < ownBands.size(); ++band) {
        // Keeps the bands that carry the sound: with the strongest at -20 dB, one at -29 counts
        // and one at -31 does not.
        if (ownBands[band] < strongest - 10.0) {
            continue;
        }
        // Band 13 is centred on 1 kHz and three bands make an octave, so band 16 lies at 2 kHz.
        // The edges are a sixth of an octave to either side, about 891 and 1122 Hz for band 13.
        // The numbering must match that of ThirdOctaveLevels.
        const double centre = 1000.0 * std::pow(2.0, (static_cast<double>(band) - 13) / 3.0);
        const double lo = centre / std::pow(2.0, 1.0 / 6.0), hi = centre * std::pow(2.0, 1.0 / 6.0);
        // A share is relative to its own spectrum; times the total it becomes energy, which can be
        // added up and compared between the two.
        ownIn += ownSpectrum.Share(lo, hi) * ownSpectrum.Total();
        restIn += restSpectrum.Share(lo, hi) * restSpectrum.Total();
    }
    const soundgen::Spectrum s = soundgen::PowerSpectrum(stem.x, kRate);
    // Over a silent background a margin says nothing.
    const bool silent = restLufs <= -60.0;
    const std::string margin = silent ? "over silence" : fmt::format("{:+.1f}", ownLufs - restLufs);
    // The tiny terms keep the quotient and its logarithm finite when either side has no energy in
    // these bands.
    const std::string bandMargin =
        silent ? "over silence"
               : fmt::format("{:+.1f}", 10 * std::log10((ownIn + 1e-30) / (restIn + 1e-30)));
    std::printf("| %s | %d | %.1f | %.1f | %s | %s | %.0f %% | %.0f %% |\n", kind.c_str(), plays,
                ownLufs, restLufs, margin.c_str(), bandMargin.c_str(), 100 * s.Share(0, 120),
                100 * s.Share(150, 2000));
}

int Run(const fs::path& content, const fs::path& generated, const fs::path& recording,
        double seconds) {
    std::unique_ptr<engine::AudioDevice> card = engine::OpenAudioOutput();
    // The game plays into this logger, which passes on to the card; its clock starts here, before
    // the session loads.
    LoggingDevice device(*card);
    int busy = 0;
    {
        powerlane::RunOptions options;
        options.scene = kMapOne;
        options.seed = 1;
        options.autopilot = true;
        options.noAds = true;
        options.content = content;
        options.generated = generated;
        // Preferences lie beside the recording and are deleted first, so what an earlier run saved
        // can't change this one. A file that isn't there is no error.
        options.prefs = recording.parent_path() / "prefs.json";
        std::error_code ec;
        fs::remove(*options.prefs, ec);
        engine::NullRenderer drawing;
        engine::Console::ClearCaptured();
        // Capture starts before the session is built, so messages from its set-up count too.
        engine::Console::StartCapture();
        // Lives in this block so that it is gone before the card it plays into is closed below.
        powerlane::Session session(options, device, drawing);
        const auto start = std::chrono::steady_clock::now();
        constexpr double kStep = 1.0 / 60.0;
        const auto frames = static_cast<int64_t>(std::llround(seconds / kStep));
        for (int64_t i = 0; i < frames; ++i) {
            session.Frame(static_cast<float>(kStep));
            // Each deadline is counted from the start, not from the frame before, so a late frame
            // does not push back the rest: frame 60 is due after one second however the others
            // went.
            std::this_thread::sleep_until(start + std::chrono::duration<double>((i + 1) * kStep));
        }
        busy = engine::Console::Count("All AudioSources are busy");
        engine::Console::StopCapture();
    }
    // Event times include loading and can run past `seconds`, so the length follows the last
    // event, with half a second for its tail. Without events the time asked for is used.
    const double played = device.events().empty() ? seconds : device.events().back().at + 0.5;
    card.reset();  // the wave writer finishes its file

    std::printf("Autopilot on map 1, seed 1, %.0f s in real time.\n\n", seconds);
    Signal mix;
    int rate = 0, overs = 0;
    double peak = 0;
    if (ReadRecording(recording, mix, rate, peak, overs)) {
        // The small term turns a peak of zero into -240 dB instead of minus infinity.
        std::printf(
            "- Recording (OpenAL Soft's wave writer, limiter off): %.1f s, peak %.2f dBFS, "
            "%d samples over full scale, %.1f LUFS\n",
            static_cast<double>(mix.size()) / rate, 20 * std::log10(peak + 1e-12), overs,
            soundgen::IntegratedLoudness(mix, rate));
    } else {
        // A missing recording is no failure, as the tables below are made from the log and the
        // clips.
        std::printf("- No recording at %s (no wave writer configured?)\n",
                    recording.string().c_str());
    }
    std::printf("- \"All AudioSources are busy\": %d times\n\n", busy);

    std::map<std::string, Stem> stems = RenderStems(device.events(), played);
    std::map<std::string, int> plays;
    for (const auto& e : device.events()) {
        if (e.what == LoggingDevice::Event::Play) {
            // Counts starts, so a voice told to play again while it sounds counts twice.
            ++plays[Kind(e.clip->name)];
        }
    }
    // The background every sound has to be heard over: the music, the motor and the jingles.
    auto isBackground = [](const std::string& kind) {
        return kind == "music" || kind == "motor" || kind == "jingle";
    };
    Signal all(static_cast<size_t>(played * kRate) + 1, 0.0);
    Signal background(all.size(), 0.0);
    std::map<std::string, Signal> weighted;
    for (auto& [kind, stem] : stems) {
        stem.x.resize(all.size(), 0.0);
        for (size_t i = 0; i < all.size(); ++i) {
            all[i] += stem.x[i];
            if (isBackground(kind)) {
                background[i] += stem.x[i];
            }
        }
        // Weighted as a whole and cut into stretches afterwards, so the filter does not start
        // afresh at each one.
        weighted[kind] = soundgen::KWeighted(stem.x, kRate);
    }
    const Signal backgroundWeighted = soundgen::KWeighted(background, kRate);
    double mixPeak = 0;
    for (double v : all) {
        mixPeak = std::max(mixPeak, std::abs(v));
    }
    std::printf(
        "- The same run mixed again from its clips at the sources' volumes (before "
        "OpenAL spreads each voice over two channels): peak %.2f dBFS, %.1f LUFS\n\n",
        20 * std::log10(mixPeak + 1e-12), soundgen::IntegratedLoudness(all, kRate));

    std::printf(
        "Each sound against the background (music, motor and jingles, without itself) "
        "while it sounds; \"own band\" compares the two in the third-octave bands that "
        "hold the sound (within 10 dB of its strongest).\n\n");
    std::printf(
        "| sound | plays | LUFS while it sounds | background meanwhile | margin LU | "
        "margin in its own band dB | < 120 Hz | 150 Hz–2 kHz |\n"
        "|---|---:|---:|---:|---:|---:|---:|---:|\n");
    // Rows come in the order of their names, as the map sorts them; a kind without a sounding
    // stretch is left out by PrintRow.
    for (auto& [kind, stem] : stems) {
        PrintRow(kind, stem, plays[kind], weighted[kind], isBackground(kind), all, background,
                 backgroundWeighted);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Leaves out the program's name, so the counts below are those of the mode and its arguments.
    // A call that fits neither mode prints the usage and ends with 2.
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "clips") {
        return Clips(args[1]);
    }
    if (args.size() == 5 && args[0] == "run") {
        return Run(args[1], args[2], args[3], std::stod(args[4]));
    }
    std::fprintf(stderr,
                 "usage: soundreport clips SOUNDS_DIR\n"
                 "       soundreport run CONTENT GENERATED RECORDING.wav SECONDS\n");
    return 2;
}
