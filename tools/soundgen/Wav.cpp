/*
 * Builds the whole clip in memory, 44 header bytes and then the samples, so that one write and one
 * rename put it in place.
 */
#include "tools/soundgen/Wav.h"

#include <unistd.h>

#include <fstream>
#include <string>
#include <system_error>

namespace soundgen {
namespace {

// Lowest byte first, as RIFF wants on any host: 0x1234 in two bytes becomes 34 12.
void Put(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

}  // namespace

bool WriteWav(const std::filesystem::path& file, const std::vector<int16_t>& samples, int rate) {
    const uint32_t dataSize = static_cast<uint32_t>(samples.size() * 2);
    std::string bytes = "RIFF";
    // RIFF counts what follows its first eight bytes: 4 + 24 + 8 of header, then the samples.
    Put(bytes, 36 + dataSize, 4);
    bytes += "WAVEfmt ";
    Put(bytes, 16, 4);
    Put(bytes, 1, 2);  // PCM
    Put(bytes, 1, 2);  // mono
    Put(bytes, static_cast<uint32_t>(rate), 4);
    Put(bytes, static_cast<uint32_t>(rate) * 2, 4);
    Put(bytes, 2, 2);
    Put(bytes, 16, 2);
    bytes += "data";
    Put(bytes, dataSize, 4);
    bytes.reserve(bytes.size() + dataSize);
    for (int16_t s : samples) {
        Put(bytes, static_cast<uint16_t>(s), 2);
    }

    std::filesystem::path temporary = file;
    // The process id keeps two running builds out of each other's temporary file.
    temporary += ".tmp" + std::to_string(getpid());
    {
        // This scope closes the stream before the rename.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) {
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, file, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

}  // namespace soundgen
