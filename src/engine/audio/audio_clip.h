#pragma once
// AudioClip: a sound held in memory as PCM samples, loaded from a WAV file.
//
// As an asset, a clip is named by its path under assets/ without extension:
// "sounds/coin" is assets/sounds/coin.wav (the loader is registered by
// register_audio_types). WAV files must hold uncompressed PCM, 8- or 16-bit,
// mono or stereo; anything else is a DataError that says what was found.

#include "engine/core/template.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace ff {

class AudioClip : public Asset {
public:
    int sample_rate = 0;           // frames per second
    int channels = 0;              // 1 mono, 2 stereo
    int bits = 0;                  // 8 (unsigned) or 16 (signed, little-endian) per sample
    std::vector<uint8_t> samples;  // interleaved PCM as in the file

    int64_t frames() const;  // samples per channel
    float length() const;    // seconds

    // Reads WAV bytes; `name` is used in messages. Throws DataError
    // "audio clip <name>: <what is wrong>".
    static std::shared_ptr<AudioClip> from_wav(std::span<const uint8_t> bytes, const std::string& name);
    // Reads a WAV file; DataError names the file when it cannot be read.
    static std::shared_ptr<AudioClip> load_wav(const std::filesystem::path& file);
    // A silent 16-bit mono clip of `seconds` (tests, placeholders).
    static std::shared_ptr<AudioClip> silence(float seconds, int sample_rate = 22050);
};

}  // namespace ff
