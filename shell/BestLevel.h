#pragma once

#include <cstdint>
#include <string>

namespace engine {
class Preferences;
}

// The highest level index reached on each map, kept under "bestLevel.<build index>".
namespace BestLevel {

std::string Key(int sceneBuildIndex);
// -1 when the map has never been played to a level-up, or (with a warning) when the stored
// value is not a level of the game.
int Read(const engine::Preferences& preferences, int sceneBuildIndex);
// Stores the level only when it beats the stored one, so the file is written once per new best.
void Record(engine::Preferences& preferences, int sceneBuildIndex, int levelIndex);
// The number on the car of a level index: 0 is 2, 10 is 2048; 0 for an index whose number
// does not fit.
std::int64_t Number(int levelIndex);

}  // namespace BestLevel
