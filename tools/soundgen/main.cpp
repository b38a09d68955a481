// soundgen: writes every clip the game plays (Sound, Music and BGSound members) as
// <folder>/<member name>.wav. The same program always writes the same bytes.
//
//   soundgen FOLDER [NAME...]    all clips, or only the ones named

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "audio/Sound.h"
#include "tools/soundgen/Analysis.h"
#include "tools/soundgen/Dsp.h"
#include "tools/soundgen/Effects.h"
#include "tools/soundgen/Music.h"
#include "tools/soundgen/Wav.h"

namespace {

using namespace soundgen;

constexpr double kMotorLufs = -21.0;
// Effects stack on one another and on the music; their peaks are rounded off well under full
// scale so that a merge over an explosion and a rocket still leaves room.
constexpr double kEffectCeiling = 0.6;

struct Recipe {
    int rate;
    double peak;  // 0 when the recipe is already mastered
    double lufs;  // an effect's loudness, with its peak held under `peak`; 0 for none
    std::function<Buffer(uint64_t seed)> make;
};

// Effects are set by loudness, so their order in the mix is chosen here: the merge on top, the
// crash next, the rocket and the pick-ups over the road's background, the small noises under.
template <Buffer (*Effect)(Rng&)>
Recipe EffectRecipe(double lufs) {
    return {kEffectRate, kEffectCeiling, lufs, [](uint64_t seed) {
                Rng rng(seed);
                return Effect(rng);
            }};
}

Recipe MusicRecipe(Buffer (*track)(uint64_t)) {
    return {kMusicRate, 0.0, 0.0, track};
}

// Gain to the loudness asked, with the peaks rounded off under the ceiling, a few times over, as
// rounding takes a little loudness away each time.
void MasterEffect(Buffer& samples, int rate, double lufs, double ceiling) {
    RemoveDc(samples, rate);
    for (int pass = 0; pass < 8; ++pass) {
        const double off = lufs - IntegratedLoudness(samples, rate);
        if (std::abs(off) < 0.05) {
            break;
        }
        const double gain = std::pow(10.0, off / 20.0);
        for (double& x : samples) {
            x = ceiling * std::tanh(gain * x / ceiling);
        }
    }
    // Rounding off an uneven wave leaves an offset of its own.
    RemoveDc(samples, rate);
    FadeEdges(samples, rate, 0.0005, 0.005);
}

// In the order of the enumerations, so each member's value finds its recipe.
const std::array<Recipe, kSoundNames.size()> kEffects = {
    EffectRecipe<EngineStart>(-16.0),   EffectRecipe<ExplosionWithGlass>(-13.0),
    EffectRecipe<TyreSkid>(-16.0),      EffectRecipe<CarCrash>(-11.0),
    EffectRecipe<LevelUpChime>(-10.0),  EffectRecipe<RocketShot>(-13.0),
    EffectRecipe<UiClick>(-18.0),       EffectRecipe<EquipWeapon>(-12.5),
    EffectRecipe<TyreAndSparks>(-16.0), EffectRecipe<TimeSlowDown>(-13.0),
};
const std::array<Recipe, kMusicNames.size()> kMusic = {
    MusicRecipe(AggressiveTrap), MusicRecipe(CoolEnough),     MusicRecipe(CyberRace),
    MusicRecipe(GameMusic),      MusicRecipe(GloryOfASultan), MusicRecipe(SunsetRider),
    MusicRecipe(Victory),        MusicRecipe(Defeat),
};
const std::array<Recipe, kBGSoundNames.size()> kBackground = {
    // By loudness, under the music; a plain gain, as anything more would open the loop's seam.
    Recipe{kMotorRate, 0.0, 0.0,
           [](uint64_t seed) {
               Rng rng(seed);
               Buffer loop = MotorLoop(rng);
               const double gain =
                   std::pow(10.0, (kMotorLufs - IntegratedLoudness(loop, kMotorRate)) / 20.0);
               for (double& x : loop) {
                   x *= gain;
               }
               return loop;
           }},
};

struct Job {
    std::string_view name;
    const Recipe* recipe;
    uint64_t seed;
};

std::vector<Job> AllJobs() {
    // One fixed seed per clip, so a clip does not change when another one is added.
    constexpr uint64_t kSeed = 0x504C414E45ull;
    std::vector<Job> jobs;
    for (size_t i = 0; i < kSoundNames.size(); ++i) {
        jobs.push_back({kSoundNames[i], &kEffects[i], kSeed + 100 + i});
    }
    for (size_t i = 0; i < kMusicNames.size(); ++i) {
        jobs.push_back({kMusicNames[i], &kMusic[i], kSeed + 200 + i});
    }
    for (size_t i = 0; i < kBGSoundNames.size(); ++i) {
        jobs.push_back({kBGSoundNames[i], &kBackground[i], kSeed + 300 + i});
    }
    return jobs;
}

std::vector<int16_t> Render(const Job& job) {
    Buffer samples = job.recipe->make(job.seed);
    if (job.recipe->lufs != 0.0) {
        MasterEffect(samples, job.recipe->rate, job.recipe->lufs, job.recipe->peak);
    } else if (job.recipe->peak > 0.0) {
        Normalise(samples, job.recipe->peak);
    }
    return ToPcm(samples);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: soundgen FOLDER [NAME...]\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::vector<Job> jobs = AllJobs();
    if (argc > 2) {
        const std::vector<std::string_view> wanted(argv + 2, argv + argc);
        for (std::string_view name : wanted) {
            if (std::none_of(jobs.begin(), jobs.end(),
                             [&](const Job& j) { return j.name == name; })) {
                std::fprintf(stderr, "soundgen: no clip is called \"%.*s\"\n",
                             static_cast<int>(name.size()), name.data());
                return 2;
            }
        }
        std::erase_if(jobs, [&](const Job& j) {
            return std::find(wanted.begin(), wanted.end(), j.name) == wanted.end();
        });
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const auto start = std::chrono::steady_clock::now();
    // Clips don't share any state, so they are made side by side; each still comes out the same.
    std::vector<std::vector<int16_t>> rendered(jobs.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < jobs.size(); i = next++) {
            rendered[i] = Render(jobs[i]);
        }
    };
    std::vector<std::thread> workers;
    const unsigned count = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    for (unsigned i = 1; i < count; ++i) {
        workers.emplace_back(work);
    }
    work();
    for (std::thread& w : workers) {
        w.join();
    }
    size_t bytes = 0;
    for (size_t i = 0; i < jobs.size(); ++i) {
        const std::filesystem::path file = folder / (std::string(jobs[i].name) + ".wav");
        if (!WriteWav(file, rendered[i], jobs[i].recipe->rate)) {
            std::fprintf(stderr, "soundgen: could not write %s\n", file.string().c_str());
            return 1;
        }
        bytes += 44 + 2 * rendered[i].size();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("soundgen: %zu clips, %.1f MB, in %s, %.2f s\n", jobs.size(), bytes / 1e6,
                folder.string().c_str(), seconds);
    return 0;
}
