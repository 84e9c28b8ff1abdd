// Audio sources: play, restart, clip end, mute, pitch, loop and time, as the
// silent backend keeps them (what would sound).

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/audio_types.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

#include <gtest/gtest.h>

using namespace ff;

namespace {

constexpr float kStep = 1.0f / 60.0f;

struct AudioWorld : ::testing::Test {
    World w;
    AudioSystem& audio = w.system<AudioSystem>();
    AudioWorld() {
        register_audio_types();
        audio.use_silent(true);
    }

    AudioSource& source(float clip_seconds) {
        auto& s = w.create("speaker").add_component<AudioSource>();
        s.play_on_awake = false;
        s.clip = AudioClip::silence(clip_seconds);
        return s;
    }
};

}  // namespace

// Hello world: a played source reads time 0 in its frame, advances by the
// frame time after that, and stops at the end of its clip.
TEST_F(AudioWorld, PlaysAdvancesAndStopsAtTheClipEnd) {
    AudioSource& s = source(0.5f);
    EXPECT_FALSE(s.is_playing());
    s.play();
    EXPECT_TRUE(s.is_playing());
    w.step(kStep);
    EXPECT_FLOAT_EQ(s.time(), 0);
    w.run_frames(15, kStep);
    EXPECT_NEAR(s.time(), 0.25f, 1e-4f);
    EXPECT_TRUE(s.is_playing());
    w.run_frames(14, kStep);  // 29 frames of time: 0.483 s
    EXPECT_TRUE(s.is_playing());
    w.step(kStep);  // 0.5 s: the end
    EXPECT_FALSE(s.is_playing());
    EXPECT_FLOAT_EQ(s.time(), 0);
}

TEST_F(AudioWorld, PlayRestartsAPlayingSourceAndStopRewinds) {
    AudioSource& s = source(2);
    s.play();
    w.run_frames(31, kStep);
    EXPECT_NEAR(s.time(), 0.5f, 1e-4f);
    s.play();
    EXPECT_TRUE(s.is_playing());
    EXPECT_FLOAT_EQ(s.time(), 0);
    w.run_frames(7, kStep);
    EXPECT_NEAR(s.time(), 0.1f, 1e-4f);
    s.stop();
    EXPECT_FALSE(s.is_playing());
    EXPECT_FLOAT_EQ(s.time(), 0);
    w.run_frames(5, kStep);
    EXPECT_FLOAT_EQ(s.time(), 0);
}

// The music goes quiet during a fight and is heard again where it had got to.
TEST_F(AudioWorld, AMutedSourceKeepsPlayingAndAdvancing) {
    AudioSource& music = source(60);
    music.play();
    w.run_frames(61, kStep);
    music.mute = true;
    w.run_frames(120, kStep);
    EXPECT_TRUE(music.is_playing());
    EXPECT_NEAR(music.time(), 3.0f, 1e-3f);
    music.mute = false;
    w.run_frames(60, kStep);
    EXPECT_NEAR(music.time(), 4.0f, 1e-3f);
}

TEST_F(AudioWorld, PitchSetsTheRateOfThePosition) {
    struct Case {
        float pitch;
        float after_one_second;
    };
    for (const Case c :
         {Case{1, 1}, Case{2, 2}, Case{0.5f, 0.5f}, Case{1.04f, 1.04f}, Case{0, 0}, Case{-1, 0}}) {
        AudioSource& s = source(10);
        s.pitch = c.pitch;
        s.play();
        w.run_frames(61, kStep);
        EXPECT_NEAR(s.time(), c.after_one_second, 1e-3f) << "pitch " << c.pitch;
        EXPECT_TRUE(s.is_playing());
    }
}

TEST_F(AudioWorld, ALoopingSourceWrapsAround) {
    AudioSource& s = source(0.5f);
    s.loop = true;
    s.play();
    w.run_frames(1 + 45, kStep);  // 0.75 s
    EXPECT_TRUE(s.is_playing());
    EXPECT_NEAR(s.time(), 0.25f, 1e-3f);
    s.set_time(0.1f);
    EXPECT_FLOAT_EQ(s.time(), 0.1f);
}

// Sound is not game time: it goes on when the time scale is 0 (an ad
// pausing the game); pausing the audio holds it.
TEST_F(AudioWorld, TimeScaleZeroKeepsSoundGoingPauseHoldsIt) {
    AudioSource& s = source(10);
    s.play();
    w.time.time_scale = 0;
    w.run_frames(61, kStep);
    EXPECT_NEAR(s.time(), 1.0f, 1e-3f);
    audio.set_paused(true);
    w.run_frames(60, kStep);
    EXPECT_NEAR(s.time(), 1.0f, 1e-3f);
    EXPECT_TRUE(s.is_playing());
    audio.set_paused(false);
    w.run_frames(60, kStep);
    EXPECT_NEAR(s.time(), 2.0f, 1e-3f);
}

TEST_F(AudioWorld, PlayOnAwakeAndDisabledSources) {
    GameObject& go = w.create("jukebox");
    go.set_active(false);
    auto& s = go.add_component<AudioSource>();
    s.clip = AudioClip::silence(5);
    EXPECT_FALSE(s.is_playing());
    log::Memory log;
    s.play();
    s.play();
    EXPECT_FALSE(s.is_playing());
    EXPECT_EQ(log.count("jukebox (AudioSource) is disabled or inactive and cannot play"), 1)
        << (log.lines.empty() ? "" : log.lines[0]);
    go.set_active(true);  // play_on_awake: plays as it becomes enabled
    EXPECT_TRUE(s.is_playing());
    w.run_frames(10, kStep);
    s.set_enabled(false);
    EXPECT_FALSE(s.is_playing());
    EXPECT_FLOAT_EQ(s.time(), 0);
    EXPECT_TRUE(audio.sources().empty());
}

TEST_F(AudioWorld, PlayWithoutAClipPlaysNothingAndAClipChangeWaitsForPlay) {
    AudioSource& s = source(1);
    s.clip = nullptr;
    s.play();
    EXPECT_FALSE(s.is_playing());
    auto long_clip = AudioClip::silence(3);
    s.clip = AudioClip::silence(1);
    s.play();
    s.clip = long_clip;  // the sounding clip stays until the next play()
    w.run_frames(1 + 60, kStep);
    EXPECT_FALSE(s.is_playing());
    s.play();
    EXPECT_EQ(s.sounding_clip(), long_clip.get());
}

TEST(AudioSilent, SaysOnceThatItIsSilent) {
    log::Memory log;
    World w;
    w.system<AudioSystem>().use_silent(true);
    for (int i = 0; i < 3; ++i) w.create("s").add_component<AudioSource>().clip = AudioClip::silence(1);
    w.run_frames(5, kStep);
    EXPECT_EQ(log.count("audio: silent (headless run)"), 1);
    EXPECT_TRUE(w.system<AudioSystem>().is_silent());
    EXPECT_EQ(w.system<AudioSystem>().backend_name(), "silent");
}
