/*
 * Keeps one integer per map in the preferences and turns level indexes into car numbers; Record
 * compares with what Read returns, so both treat a bad stored value as no level at all.
 */
#include "shell/BestLevel.h"

#include <fmt/format.h>

#include "engine/Console.h"
#include "engine/Preferences.h"
#include "traffic/CarLevel.h"

namespace BestLevel {

std::string Key(int sceneBuildIndex) {
    return "bestLevel." + std::to_string(sceneBuildIndex);
}

int Read(const engine::Preferences& preferences, int sceneBuildIndex) {
    const int stored = preferences.GetInt(Key(sceneBuildIndex), -1);
    // A hand-edited file may hold anything; a level past the last car was never reached.
    if (stored != -1 && (stored < 0 || stored >= kCarLevels)) {
        engine::Console::Warning(fmt::format("Stored {} of {} is not a level (0 to {}); ignored",
                                             Key(sceneBuildIndex), stored, kCarLevels - 1));
        return -1;
    }
    return stored;
}

void Record(engine::Preferences& preferences, int sceneBuildIndex, int levelIndex) {
    // Read gives -1 for a missing or rejected value, so even level 0 is then stored.
    if (levelIndex <= Read(preferences, sceneBuildIndex)) {
        return;
    }
    preferences.SetInt(Key(sceneBuildIndex), levelIndex);
}

std::int64_t Number(int levelIndex) {
    // Index 61 gives 2 to the 62nd, the largest power of two a signed 64-bit integer holds; one
    // more shift would overflow.
    return levelIndex < 0 || levelIndex > 61 ? 0 : std::int64_t{2} << levelIndex;
}

}  // namespace BestLevel
