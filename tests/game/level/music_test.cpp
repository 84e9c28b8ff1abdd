// The music: a random track per scene load, silent while a fight is on, and
// heard again where the track had got to.

#include "engine/core/random.h"
#include "game/level_scene.h"

#include <gtest/gtest.h>

using namespace fftest;

TEST(Music, MutedWhileFightingAndHeardAgainWhereTheTrackGotTo) {
    LevelWorld lw;
    AudioSource& music = *lw.w.find("Music")->get_component<AudioSource>();
    ASSERT_TRUE(music.is_playing());
    EXPECT_FALSE(music.mute);
    lw.wait(1.0f);
    lw.ui().fightstart();
    lw.w.step(kStep);
    EXPECT_TRUE(music.mute);
    lw.wait(2.0f);
    EXPECT_TRUE(music.mute);
    lw.ui().fight = false;
    lw.w.step(kStep);
    EXPECT_FALSE(music.mute);
    EXPECT_TRUE(music.is_playing());
    EXPECT_NEAR(music.time(), 3.0f, 0.1f);  // it kept running while muted
}

TEST(Music, EachLoadPicksOneOfTheTracks) {
    int picks[2] = {0, 0};
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        ff::random().set_seed(seed);
        LevelWorld lw;
        const AudioSource& music = *lw.w.find("Music")->get_component<AudioSource>();
        const auto& tracks = lw.w.find("Music")->get_component<mscctr>()->a;
        ASSERT_NE(music.sounding_clip(), nullptr);
        for (int i = 0; i < 2; ++i) picks[i] += music.sounding_clip() == tracks[static_cast<size_t>(i)].get();
    }
    EXPECT_EQ(picks[0] + picks[1], 12);
    EXPECT_GT(picks[0], 0);  // both tracks come up over a dozen seeds
    EXPECT_GT(picks[1], 0);
}
