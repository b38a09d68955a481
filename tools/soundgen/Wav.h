#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace soundgen {

// Writes 16-bit PCM mono. The file appears whole or not at all (written beside it, then renamed),
// so a game or a second build reading the folder never sees half a clip. False on failure.
bool WriteWav(const std::filesystem::path& file, const std::vector<int16_t>& samples, int rate);

}  // namespace soundgen
