#pragma once
// Builds small WAV files in memory for the loader tests.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace fftest {

struct WavFormat {
    uint16_t format = 1;  // 1 PCM, 3 float, 0xFFFE extensible
    uint16_t channels = 1;
    uint32_t rate = 8000;
    uint16_t bits = 16;
    uint32_t frames = 800;
    bool extra_chunk = false;  // a "LIST" chunk of odd size before the data
};

inline void put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
inline void put32(std::vector<uint8_t>& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
inline void tag(std::vector<uint8_t>& b, const char* t) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(t[i]));
}

inline std::vector<uint8_t> wav_bytes(const WavFormat& s) {
    const uint32_t frame = s.channels * s.bits / 8u;
    const uint32_t data = frame * s.frames;
    const bool ext = s.format == 0xFFFE;
    std::vector<uint8_t> b;
    tag(b, "RIFF");
    put32(b, 0);  // patched below
    tag(b, "WAVE");
    tag(b, "fmt ");
    put32(b, ext ? 40 : 16);
    put16(b, s.format);
    put16(b, s.channels);
    put32(b, s.rate);
    put32(b, s.rate * frame);
    put16(b, uint16_t(frame));
    put16(b, s.bits);
    if (ext) {
        put16(b, 22);
        put16(b, s.bits);
        put32(b, 0);
        put16(b, 1);  // sub-format: PCM
        for (int i = 0; i < 14; ++i) b.push_back(0);
    }
    if (s.extra_chunk) {
        tag(b, "LIST");
        put32(b, 3);
        b.insert(b.end(), {'a', 'b', 'c', 0});  // odd size, padded
    }
    tag(b, "data");
    put32(b, data);
    for (uint32_t i = 0; i < data; ++i) b.push_back(uint8_t(i * 7));
    const uint32_t riff = uint32_t(b.size() - 8);
    std::memcpy(b.data() + 4, &riff, 4);  // little-endian hosts only, as the tests run
    return b;
}

}  // namespace fftest
