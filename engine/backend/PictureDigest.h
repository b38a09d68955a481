#pragma once

#include <cstdint>
#include <cstring>

namespace engine {

// A running 64-bit digest of the bytes a frame hands the GPU, eight at a time. Two frames that
// upload the same bytes with the same uniforms draw the same picture; a frame that differs
// anywhere almost surely gets another digest.
class PictureDigest {
public:
    void Add(const void* data, size_t bytes) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (; bytes >= 8; p += 8, bytes -= 8) {
            uint64_t word = 0;
            std::memcpy(&word, p, 8);
            Mix(word);
        }
        uint64_t tail = 0;
        std::memcpy(&tail, p, bytes);
        Mix(tail ^ (uint64_t{bytes} << 56));
    }
    template <typename T>
    void AddValue(const T& value) {
        Add(&value, sizeof value);
    }
    uint64_t value() const { return state_; }

private:
    void Mix(uint64_t word) {
        state_ ^= word * 0x9e3779b97f4a7c15ULL;
        state_ = ((state_ << 31) | (state_ >> 33)) * 0xbf58476d1ce4e5b9ULL;
    }
    uint64_t state_ = 0xcbf29ce484222325ULL;
};

}  // namespace engine
