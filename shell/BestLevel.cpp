#include "shell/BestLevel.h"

#include "engine/Preferences.h"

namespace BestLevel {

std::string Key(int sceneBuildIndex) {
    return "bestLevel." + std::to_string(sceneBuildIndex);
}

int Read(const engine::Preferences& preferences, int sceneBuildIndex) {
    return preferences.GetInt(Key(sceneBuildIndex), -1);
}

void Record(engine::Preferences& preferences, int sceneBuildIndex, int levelIndex) {
    if (levelIndex <= Read(preferences, sceneBuildIndex)) {
        return;
    }
    preferences.SetInt(Key(sceneBuildIndex), levelIndex);
}

int Number(int levelIndex) {
    // A stored index comes from a file that may have been edited: 2 << 30 no longer fits an int.
    return levelIndex < 0 || levelIndex > 29 ? 0 : 2 << levelIndex;
}

}  // namespace BestLevel
