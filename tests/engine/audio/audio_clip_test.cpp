// WAV clips: the formats the loader reads, the files it refuses, and clips
// named by asset path from scene data.

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_types.h"
#include "engine/data/asset_root.h"
#include "engine/data/scene_file.h"
#include "wav_bytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace ff;
using fftest::WavFormat;

TEST(AudioClip, ReadsPcmWavFiles) {
    struct Case {
        WavFormat format;
        float length;
    };
    const Case cases[] = {
        {{1, 1, 8000, 16, 800, false}, 0.1f},         // mono 16-bit
        {{1, 2, 44100, 16, 22050, false}, 0.5f},      // stereo 16-bit
        {{1, 1, 11025, 8, 11025, true}, 1.0f},        // mono 8-bit, an odd-sized chunk before the data
        {{1, 2, 22050, 8, 2205, false}, 0.1f},        // stereo 8-bit
        {{0xFFFE, 2, 48000, 16, 4800, false}, 0.1f},  // extensible header holding PCM
    };
    for (const Case& c : cases) {
        const auto bytes = fftest::wav_bytes(c.format);
        const auto clip = AudioClip::from_wav(bytes, "t.wav");
        EXPECT_EQ(clip->channels, c.format.channels);
        EXPECT_EQ(clip->bits, c.format.bits);
        EXPECT_EQ(clip->sample_rate, int(c.format.rate));
        EXPECT_EQ(clip->frames(), int64_t(c.format.frames));
        EXPECT_NEAR(clip->length(), c.length, 1e-6f);
        EXPECT_EQ(clip->samples.back(), uint8_t((clip->samples.size() - 1) * 7))
            << "the data chunk's last byte";
    }
}

TEST(AudioClip, BrokenFilesAreDataErrorsThatSayWhatIsWrong) {
    auto error = [](std::vector<uint8_t> bytes) -> std::string {
        try {
            AudioClip::from_wav(bytes, "sounds/bad.wav");
        } catch (const DataError& e) {
            return e.what();
        }
        return "no error";
    };
    std::vector<uint8_t> truncated = fftest::wav_bytes({});
    truncated.resize(truncated.size() - 100);
    std::vector<uint8_t> no_data = fftest::wav_bytes({});
    no_data.resize(36);  // the header and format chunk only
    std::string text = "this is not a sound";
    struct Case {
        std::vector<uint8_t> bytes;
        const char* message;
    };
    const Case cases[] = {
        {{text.begin(), text.end()},
         "audio clip sounds/bad.wav: not a WAV file (expected a RIFF/WAVE header)"},
        {{}, "not a WAV file"},
        {truncated, "audio clip sounds/bad.wav: chunk 'data' runs past the end of the file (truncated?)"},
        {no_data, "audio clip sounds/bad.wav: no data chunk"},
        {fftest::wav_bytes({3, 1, 8000, 32, 10}), "expected uncompressed PCM samples, got format code 3"},
        {fftest::wav_bytes({1, 1, 8000, 24, 10}), "expected 8 or 16 bits per sample, got 24"},
        {fftest::wav_bytes({1, 6, 8000, 16, 10}), "expected 1 or 2 channels, got 6"},
    };
    for (const Case& c : cases)
        EXPECT_NE(error(c.bytes).find(c.message), std::string::npos) << error(c.bytes);
}

// A scene names a clip by its asset path; a bad clip file is one DataError
// naming the file, and nothing crashes.
TEST(AudioClip, LoadsByAssetPathFromSceneData) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("ff_audio_" + std::to_string(getpid()));
    fs::create_directories(root / "sounds");
    const auto wav = fftest::wav_bytes({1, 1, 8000, 16, 4000});
    std::ofstream(root / "sounds/coin.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(wav.data()), std::streamsize(wav.size()));
    std::ofstream(root / "sounds/broken.wav") << "RIFF....WAVEjunk";
    const fs::path saved = asset_root();
    set_asset_root(root);
    register_audio_types();
    assets::clear_cache();

    World w;
    w.begin_batch();
    const auto roots = load_objects(w, json::parse(R"({"objects": [{"name": "Speaker", "components": [
            {"type": "AudioSource", "clip": "sounds/coin", "volume": 0.5, "pitch": 1.5, "loop": true,
             "play_on_awake": false}]}]})"),
                                    "test scene");
    w.end_batch();
    const AudioSource* s = roots.at(0)->get_component<AudioSource>();
    ASSERT_TRUE(s && s->clip);
    EXPECT_NEAR(s->clip->length(), 0.5f, 1e-6f);
    EXPECT_EQ(s->clip->path, "sounds/coin");
    EXPECT_FLOAT_EQ(s->volume, 0.5f);
    EXPECT_FLOAT_EQ(s->pitch, 1.5f);
    EXPECT_TRUE(s->loop);

    try {
        assets::load<AudioClip>("sounds/broken");
        ADD_FAILURE() << "no error";
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find("sounds/broken.wav: no format chunk"), std::string::npos)
            << e.what();
    }
    EXPECT_THROW(assets::load<AudioClip>("sounds/missing"), DataError);

    assets::clear_cache();
    set_asset_root(saved);
    fs::remove_all(root);
}
