// The OpenAL Soft backend follows the sources' kept state. Runs on OpenAL
// Soft's "null" output, which mixes like a real device but plays to nowhere,
// so it needs no sound card.

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/world.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace ff;

namespace {

// Before OpenAL Soft first reads its configuration (the tests of this binary
// that open no device are not affected).
const bool kNullOutput = (setenv("ALSOFT_DRIVERS", "null", 1), true);

// What the device is doing, read straight from OpenAL.
struct Voices {
    int playing = 0, paused = 0, silent_playing = 0;
    float offset = -1;  // of the last playing voice
};
Voices voices() {
    Voices v;
    for (ALuint id = 1; id < 64; ++id) {
        if (!alIsSource(id)) continue;
        ALint state = 0;
        ALfloat gain = 0, offset = 0;
        alGetSourcei(id, AL_SOURCE_STATE, &state);
        alGetSourcef(id, AL_GAIN, &gain);
        alGetSourcef(id, AL_SEC_OFFSET, &offset);
        if (state == AL_PLAYING) {
            ++v.playing;
            v.silent_playing += gain == 0;
            v.offset = offset;
        }
        v.paused += state == AL_PAUSED;
    }
    return v;
}

}  // namespace

TEST(AudioOpenAl, TheDeviceMirrorsTheSources) {
    ASSERT_TRUE(kNullOutput);
    World w;
    AudioSystem& audio = w.system<AudioSystem>();
    if (audio.is_silent()) GTEST_SKIP() << "OpenAL Soft could not open even its null output";
    EXPECT_EQ(audio.backend_name().rfind("OpenAL Soft", 0), 0u) << audio.backend_name();

    auto& music = w.create("music").add_component<AudioSource>();
    music.play_on_awake = false;
    music.clip = AudioClip::silence(2);
    auto& effect = w.create("effect").add_component<AudioSource>();
    effect.play_on_awake = false;
    effect.clip = AudioClip::silence(0.5f);
    effect.mute = true;

    music.play();
    effect.play();
    w.step(1.0f / 60);
    Voices v = voices();
    EXPECT_EQ(v.playing, 2);
    EXPECT_EQ(v.silent_playing, 1) << "muted: sounding at gain 0, not stopped";

    music.stop();
    w.step(1.0f / 60);
    EXPECT_EQ(voices().playing, 1);
    w.run_frames(30);  // the effect's clip ends in the kept state, so on the device
    EXPECT_FALSE(effect.is_playing());
    EXPECT_EQ(voices().playing, 0);

    music.play();
    music.set_time(1.5f);
    w.step(1.0f / 60);
    v = voices();
    EXPECT_EQ(v.playing, 1);
    EXPECT_NEAR(v.offset, 1.5f, 0.1f) << "a seek moves the device too";

    audio.set_paused(true);
    w.run_frames(3);
    v = voices();
    EXPECT_EQ(v.playing, 0);
    EXPECT_EQ(v.paused, 1);
    audio.set_paused(false);
    w.step(1.0f / 60);
    EXPECT_EQ(voices().playing, 1);

    music.set_enabled(false);
    w.step(1.0f / 60);
    EXPECT_EQ(voices().playing, 0);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}
