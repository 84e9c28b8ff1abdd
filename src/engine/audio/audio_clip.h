#pragma once
// AudioClip: a sound held in memory as PCM samples, loaded from a WAV file.
//
// As an asset, a clip is named by its path under assets/ without extension:
// "sounds/coin" is assets/sounds/coin.wav (the loader is registered by
// register_audio_types). WAV files must hold uncompressed PCM, 8- or 16-bit,
// mono or stereo; anything else is a DataError that says what was found.
//
// A clip loaded from a file is checked whole when it loads (its chunks, its
// format, its length), but its samples are read from the file only when
// something first asks for them: a headless run, whose sounds only keep
// time, never reads them.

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
    int sample_rate = 0;  // frames per second
    int channels = 0;     // 1 mono, 2 stereo
    int bits = 0;         // 8 (unsigned) or 16 (signed, little-endian) per sample

    int64_t frames() const;  // samples per channel
    float length() const;    // seconds

    // Interleaved PCM as in the file, read from it on the first call. A file
    // that changed or went away since the clip loaded gives silence of the
    // clip's length, and the log says so once.
    const std::vector<uint8_t>& samples() const;

    // Reads WAV bytes; `name` is used in messages. Throws DataError
    // "audio clip <name>: <what is wrong>".
    static std::shared_ptr<AudioClip> from_wav(std::span<const uint8_t> bytes, const std::string& name);
    // Reads a WAV file's chunks, with the same checks and messages as
    // from_wav; DataError names the file when it cannot be read. The samples
    // stay in the file until samples() is called.
    static std::shared_ptr<AudioClip> load_wav(const std::filesystem::path& file);
    // A silent 16-bit mono clip of `seconds` (tests, placeholders).
    static std::shared_ptr<AudioClip> silence(float seconds, int sample_rate = 22050);

    struct WavLayout;  // what the chunks of a WAV file say

private:
    static std::shared_ptr<AudioClip> from_layout(const WavLayout& w);
    struct Source;  // where the samples wait in a file, until read
    mutable std::vector<uint8_t> samples_;
    uint64_t sample_bytes_ = 0;
    mutable std::shared_ptr<const Source> source_;
};

}  // namespace ff
