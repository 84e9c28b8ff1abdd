// WAV clips: the formats the loader reads, the files it refuses, and clips
// named by asset path from scene data.

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_types.h"
#include "engine/core/log.h"
#include "engine/data/asset_root.h"
#include "engine/data/scene_file.h"
#include "wav_bytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace ff;
using fftest::WavFormat;

// Builds each file in memory and checks what the loader takes from its header, then the last
// sample byte.
TEST(AudioClip, ReadsPcmWavFiles) {
    struct Case {
        WavFormat format;
        // In seconds, as frames divided by rate: 22050 / 44100 gives 0.5. A stereo frame counts
        // once, not once per channel.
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
        // The test bytes follow a pattern of index times 7, cut to 8 bits. The first case has 800
        // frames of 2 bytes, so its last index is 1599, and 1599 * 7 = 11193 leaves 185. Data read
        // from one byte too early or too late would end on a different value.
        EXPECT_EQ(clip->samples().back(), uint8_t((clip->samples().size() - 1) * 7))
            << "the data chunk's last byte";
    }
}

TEST(AudioClip, BrokenFilesAreDataErrorsThatSayWhatIsWrong) {
    // Turns the outcome into text. A file that loads gives "no error", which matches none of the
    // expected messages, and an exception of another type is not caught here and fails the test.
    auto error = [](std::vector<uint8_t> bytes) -> std::string {
        try {
            AudioClip::from_wav(bytes, "sounds/bad.wav");
        } catch (const DataError& e) {
            return e.what();
        }
        return "no error";
    };
    std::vector<uint8_t> truncated = fftest::wav_bytes({});
    // Cuts bytes off the end but leaves the chunk's declared size alone, so the header promises
    // more data than there is.
    truncated.resize(truncated.size() - 100);
    std::vector<uint8_t> no_data = fftest::wav_bytes({});
    // 36 bytes are the 12 of the RIFF/WAVE header, the 8 of the format chunk's own header and its
    // 16 bytes of content.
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

// A clip read from a file reads its samples only when first asked; what it
// then holds, and the error for any broken file, are what the same bytes in
// memory give. A file that changes before then gives silence of the same length.
TEST(AudioClip, FileClipsReadTheirSamplesWhenAskedAsTheBytesInMemoryWould) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("ff_clipfile_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "c.wav";
    // Replaces the file's whole content; truncating matters because a shorter case may follow a
    // longer one.
    auto write = [&file](const std::vector<uint8_t>& b) {
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    };
    // The declared size and the number of bytes really added are separate, so a chunk can be made
    // to lie. Size 3 with 4 bytes is an odd chunk plus its padding byte, while size 1000 with 4
    // bytes runs past the end of the file.
    auto with_tail = [](std::vector<uint8_t> b, const char* id, uint32_t size, size_t have) {
        fftest::tag(b, id);  // a chunk after the data, beyond the first bytes of the file
        fftest::put32(b, size);
        b.insert(b.end(), have, 0x55);
        return b;
    };
    std::vector<uint8_t> truncated = fftest::wav_bytes({});
    truncated.resize(truncated.size() - 100);
    // Passes for a RIFF/WAVE header in its first 12 bytes, then ends after a chunk name with no
    // size behind it.
    const std::string text = "RIFF....WAVEjunk";
    // The rows carry no expected result: from_wav() on the same bytes is the reference, for good
    // and broken files alike.
    const std::vector<std::vector<uint8_t>> cases = {
        fftest::wav_bytes({1, 1, 8000, 16, 800, false}),
        fftest::wav_bytes({1, 2, 22050, 8, 2205, true}),
        fftest::wav_bytes({0xFFFE, 2, 48000, 16, 30, false}),
        with_tail(fftest::wav_bytes({1, 1, 8000, 16, 800}), "LIST", 3, 4),
        with_tail(fftest::wav_bytes({1, 1, 8000, 8, 6}), "data", 7, 8),  // the last data chunk counts
        with_tail(fftest::wav_bytes({1, 1, 8000, 16, 800}), "junk", 1000, 4),
        truncated,
        {text.begin(), text.end()},
        {},
        fftest::wav_bytes({3, 1, 8000, 32, 10}),
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        write(cases[i]);
        std::shared_ptr<AudioClip> eager, lazy;
        std::string eager_error = "no error", lazy_error = "no error";
        try {
            // Given the file's own path as its name, so that both error messages can be compared
            // in full.
            eager = AudioClip::from_wav(cases[i], file.string());
        } catch (const DataError& e) {
            eager_error = e.what();
        }
        // A try block of its own, so that the file is still loaded when the bytes in memory have
        // been refused.
        try {
            lazy = AudioClip::load_wav(file);
        } catch (const DataError& e) {
            lazy_error = e.what();
        }
        EXPECT_EQ(lazy_error, eager_error);
        // Stops the test if just one of the two loaded. After this, checking eager for null is
        // enough to protect the uses of lazy as well.
        ASSERT_EQ(bool(lazy), bool(eager));
        if (!eager) continue;
        // These are compared before samples() is first called on the lazy clip, so they show what
        // loading alone has read.
        EXPECT_EQ(lazy->channels, eager->channels);
        EXPECT_EQ(lazy->bits, eager->bits);
        EXPECT_EQ(lazy->sample_rate, eager->sample_rate);
        EXPECT_EQ(lazy->frames(), eager->frames());
        EXPECT_EQ(lazy->length(), eager->length());
        // Without this, two empty clips would pass the comparison below.
        EXPECT_FALSE(eager->samples().empty());
        // The lazy clip's first request for samples; the file must still hold this case's bytes,
        // which the next pass of the loop replaces.
        EXPECT_EQ(lazy->samples(), eager->samples());
    }
    // A missing file is reported by load_wav() itself, not put off until the samples are asked
    // for.
    try {
        AudioClip::load_wav(dir / "missing.wav");
        ADD_FAILURE() << "no error";
    } catch (const DataError& e) {
        EXPECT_EQ(std::string(e.what()), "audio clip " + (dir / "missing.wav").string() + ": cannot be read");
    }

    write(fftest::wav_bytes({1, 1, 8000, 16, 800}));
    const auto clip = AudioClip::load_wav(file);
    // Swaps in a valid but shorter file between loading and the first samples() call.
    write(fftest::wav_bytes({1, 1, 8000, 16, 400}));
    // Has to exist before samples() is called, since that call is what logs the warning.
    log::Memory logged;
    // The size comes from the file as first loaded: 800 frames * 1 channel * 2 bytes = 1600. Zero
    // is the silent level for signed 16-bit samples; 8-bit WAV samples are unsigned and rest at
    // 128.
    EXPECT_EQ(clip->samples(), std::vector<uint8_t>(1600, 0));
    EXPECT_EQ(clip->frames(), 800);
    EXPECT_EQ(logged.count("changed or went away since it loaded; it plays as silence"), 1);
    fs::remove_all(dir);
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
    // Asset paths are looked up below this root. The cache is emptied as well, so that nothing
    // loaded under the former root can answer for these paths.
    set_asset_root(root);
    // Needed before load_objects(), which has to find "AudioSource" by its type name.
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
    // Checks the component and its clip together, because the lines below dereference both.
    ASSERT_TRUE(s && s->clip);
    EXPECT_NEAR(s->clip->length(), 0.5f, 1e-6f);
    // The clip keeps the name the scene used, without the root folder or the .wav ending.
    EXPECT_EQ(s->clip->path, "sounds/coin");
    EXPECT_FLOAT_EQ(s->volume, 0.5f);
    EXPECT_FLOAT_EQ(s->pitch, 1.5f);
    EXPECT_TRUE(s->loop);

    try {
        assets::load<AudioClip>("sounds/broken");
        ADD_FAILURE() << "no error";
    } catch (const DataError& e) {
        // The asset was asked for without an ending, yet the message must name the real file, so
        // that its reader knows what to look for.
        EXPECT_NE(std::string(e.what()).find("sounds/broken.wav: no format chunk"), std::string::npos)
            << e.what();
    }
    EXPECT_THROW(assets::load<AudioClip>("sounds/missing"), DataError);

    // Empties the cache again before the old root returns, so later tests do not meet clips from
    // the folder removed here.
    assets::clear_cache();
    set_asset_root(saved);
    fs::remove_all(root);
}
