// soundgen: writes every clip the game plays (Sound, Music and BGSound members) as
// <folder>/<member name>.wav. The same program always writes the same bytes.
//
//   soundgen FOLDER [NAME...]    all clips, or only the ones named

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "audio/Sound.h"
#include "tools/soundgen/Dsp.h"
#include "tools/soundgen/Effects.h"
#include "tools/soundgen/Music.h"
#include "tools/soundgen/Wav.h"

namespace {

using namespace soundgen;

struct Recipe {
    int rate;
    double peak;  // 0 when the recipe is already mastered
    std::function<Buffer(uint64_t seed)> make;
};

template <Buffer (*Effect)(Rng&)>
Recipe EffectRecipe(double peak = 0.89) {
    return {kEffectRate, peak, [](uint64_t seed) {
                Rng rng(seed);
                return Effect(rng);
            }};
}

Recipe MusicRecipe(Buffer (*track)(uint64_t)) {
    return {kMusicRate, 0.0, track};
}

// In the order of the enumerations, so each member's value finds its recipe.
const std::array<Recipe, kSoundNames.size()> kEffects = {
    EffectRecipe<EngineStart>(),      EffectRecipe<ExplosionWithGlass>(),
    EffectRecipe<TyreSkid>(0.8),      EffectRecipe<CarCrash>(),
    EffectRecipe<LevelUpChime>(0.8),  EffectRecipe<RocketShot>(),
    EffectRecipe<UiClick>(0.7),       EffectRecipe<EquipWeapon>(0.85),
    EffectRecipe<TyreAndSparks>(0.8), EffectRecipe<TimeSlowDown>(0.85),
};
const std::array<Recipe, kMusicNames.size()> kMusic = {
    MusicRecipe(AggressiveTrap), MusicRecipe(CoolEnough),     MusicRecipe(CyberRace),
    MusicRecipe(GameMusic),      MusicRecipe(GloryOfASultan), MusicRecipe(SunsetRider),
    MusicRecipe(Victory),        MusicRecipe(Defeat),
};
const std::array<Recipe, kBGSoundNames.size()> kBackground = {
    Recipe{kMotorRate, 0.8,
           [](uint64_t seed) {
               Rng rng(seed);
               return MotorLoop(rng);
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
    if (job.recipe->peak > 0.0) {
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
