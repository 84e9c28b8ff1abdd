#include "engine/audio/audio_clip.h"

#include "engine/data/data_error.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace ff {

int64_t AudioClip::frames() const {
    const int frame_bytes = channels * bits / 8;
    return frame_bytes > 0 ? static_cast<int64_t>(samples.size()) / frame_bytes : 0;
}

float AudioClip::length() const {
    return sample_rate > 0 ? static_cast<float>(static_cast<double>(frames()) / sample_rate) : 0.0f;
}

namespace {

uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;

}  // namespace

// RIFF layout: "RIFF" size "WAVE", then chunks of (4-byte id, 32-bit size,
// data padded to an even length); "fmt " describes the samples, "data" holds them.
std::shared_ptr<AudioClip> AudioClip::from_wav(std::span<const uint8_t> b, const std::string& name) {
    auto fail = [&name](const std::string& what) -> DataError {
        return DataError("audio clip " + name + ": " + what);
    };
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        throw fail("not a WAV file (expected a RIFF/WAVE header)");
    auto clip = std::make_shared<AudioClip>();
    bool have_format = false, have_data = false;
    for (size_t at = 12; at + 8 <= b.size();) {
        const uint8_t* chunk = b.data() + at;
        const uint64_t size = le32(chunk + 4);
        const size_t body = at + 8;
        if (size > b.size() - body)
            throw fail("chunk '" + std::string(reinterpret_cast<const char*>(chunk), 4) +
                       "' runs past the end of the file (truncated?)");
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16) throw fail("format chunk too short");
            const uint8_t* f = b.data() + body;
            uint16_t format = le16(f);
            if (format == kFormatExtensible && size >= 26)
                format = le16(f + 24);  // sub-format GUID starts with the code
            clip->channels = le16(f + 2);
            clip->sample_rate = static_cast<int>(le32(f + 4));
            clip->bits = le16(f + 14);
            if (format != kFormatPcm)
                throw fail("expected uncompressed PCM samples, got format code " + std::to_string(format));
            if (clip->channels != 1 && clip->channels != 2)
                throw fail("expected 1 or 2 channels, got " + std::to_string(clip->channels));
            if (clip->bits != 8 && clip->bits != 16)
                throw fail("expected 8 or 16 bits per sample, got " + std::to_string(clip->bits));
            if (clip->sample_rate <= 0 || clip->sample_rate > 384000)
                throw fail("expected a sample rate of 1 to 384000, got " + std::to_string(clip->sample_rate));
            have_format = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!have_format) throw fail("data chunk before the format chunk");
            const size_t frame = static_cast<size_t>(clip->channels * clip->bits / 8);
            const size_t usable = static_cast<size_t>(size) / frame * frame;  // a torn last frame is dropped
            clip->samples.assign(b.data() + body, b.data() + body + usable);
            have_data = true;
        }
        at = body + static_cast<size_t>(size) + (size & 1);
    }
    if (!have_format) throw fail("no format chunk");
    if (!have_data) throw fail("no data chunk");
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::load_wav(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw DataError("audio clip " + file.string() + ": cannot be read");
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return from_wav(bytes, file.string());
}

std::shared_ptr<AudioClip> AudioClip::silence(float seconds, int sample_rate) {
    auto clip = std::make_shared<AudioClip>();
    clip->sample_rate = sample_rate;
    clip->channels = 1;
    clip->bits = 16;
    clip->samples.assign(static_cast<size_t>(std::lround(std::max(seconds, 0.0f) * sample_rate)) * 2, 0);
    return clip;
}

}  // namespace ff
