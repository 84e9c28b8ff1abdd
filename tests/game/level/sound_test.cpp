// The sound player: one source per named effect, the rising "tag" run, and
// the single instance that survives scene reloads.

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/world.h"
#include "game/level/sound_manager.h"

#include <gtest/gtest.h>

using namespace ff;
using namespace game;

namespace {

constexpr float kStep = 1.0f / 60.0f;

Sounds entry(std::string name, float pitch = 1, float volume = 1) {
    Sounds s;
    s.name = std::move(name);
    s.clip = AudioClip::silence(3.0f);
    s.pitch = pitch;
    s.volume = volume;
    return s;
}

// A scene with a sound player holding "tag" (pitch 1.3), "tagto", "charge"
// and a second "charge", and a level object.
class SoundScene : public SceneSource {
public:
    int count() const override { return 1; }
    std::string name(int) const override { return "Main"; }
    void load(World& w, int) override {
        w.create("Level");
        GameObject& go = w.create("SoundManager");
        go.set_active(false);  // filled before it wakes, as a scene file would be
        auto& sm = go.add_component<SoundManager>();
        sm.sounds = {entry("tag", 1.3f, 0.5f), entry("tagto", 0.8f), entry("charge"), entry("charge")};
        go.set_active(true);
    }
};

class SoundPlayer : public ::testing::Test {
protected:
    void SetUp() override {
        w.system<AudioSystem>().use_silent(true);
        w.set_scene_source(std::make_shared<SoundScene>());
        w.load_scene_now(0);
        sm = SoundManager::instance.get();
        ASSERT_NE(sm, nullptr);
    }
    AudioSource& source(size_t i) { return *sm->sounds[i].audio; }
    void wait(float seconds) { w.run_frames(static_cast<int>(seconds / kStep + 0.5f), kStep); }

    World w;
    SoundManager* sm = nullptr;
};

}  // namespace

// Hello world: each effect has its own source, set up from its entry; playing
// one restarts only that one.
TEST_F(SoundPlayer, EachEffectHasItsOwnSource) {
    ASSERT_EQ(sm->game_object().get_components<AudioSource>().size(), 4u);
    EXPECT_FLOAT_EQ(source(0).volume, 0.5f);
    EXPECT_FLOAT_EQ(source(1).pitch, 0.8f);
    EXPECT_FALSE(source(0).is_playing());  // nothing plays on its own

    sm->Play("charge");
    wait(0.5f);
    sm->Play("tagto");
    wait(0.5f);
    EXPECT_TRUE(source(2).is_playing());
    EXPECT_TRUE(source(1).is_playing());
    EXPECT_NEAR(source(2).time(), 1.0f, 0.05f);
    sm->Play("charge");  // restarts "charge" only
    w.step(kStep);
    EXPECT_NEAR(source(2).time(), 0.0f, 0.02f);
    EXPECT_NEAR(source(1).time(), 0.4f, 0.05f);  // 0.5 s at pitch 0.8
}

TEST_F(SoundPlayer, TagPitchRisesWithinASecondAndStartsOverAfterAPause) {
    std::vector<float> pitches;
    for (int i = 0; i < 5; ++i) {
        sm->Play("tag");
        pitches.push_back(source(0).pitch);
        wait(0.2f);
    }
    wait(1.3f);  // 1.5 s after the fifth
    sm->Play("tag");
    pitches.push_back(source(0).pitch);
    const float expected[] = {1.00f, 1.01f, 1.02f, 1.03f, 1.04f, 1.00f};
    ASSERT_EQ(pitches.size(), 6u);
    for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(pitches[i], expected[i], 1e-4f) << i;
}

TEST_F(SoundPlayer, OtherEffectsNeitherChangePitchNorKeepTheRunAlive) {
    sm->Play("tag");
    for (int i = 0; i < 6; ++i) {  // "tagto" every 0.2 s for 1.2 s
        wait(0.2f);
        sm->Play("tagto");
        EXPECT_FLOAT_EQ(source(1).pitch, 0.8f);
    }
    EXPECT_FALSE(sm->still_pitch);
    sm->Play("tag");
    EXPECT_FLOAT_EQ(source(0).pitch, 1.0f);
}

TEST_F(SoundPlayer, UnknownNamesAndOtherCaseDoNothingAndDuplicatesPlayTheFirst) {
    sm->Play("Tag");
    sm->Play("coin");
    EXPECT_FALSE(sm->still_pitch);
    sm->Play("charge");
    for (size_t i : {0u, 1u, 3u}) EXPECT_FALSE(source(i).is_playing()) << i;
    EXPECT_TRUE(source(2).is_playing());
}

TEST_F(SoundPlayer, SurvivesReloadsAndTheReloadedCopyRemovesItself) {
    Ref<SoundManager> first = SoundManager::instance;
    Ref<GameObject> level(w.find("Level"));
    w.load_scene(0);
    w.step(kStep);
    w.step(kStep);
    EXPECT_FALSE(level);
    EXPECT_EQ(SoundManager::instance, first);
    EXPECT_EQ(w.find_objects_of_type<SoundManager>().size(), 1u);
    first->Play("tagto");
    EXPECT_TRUE(source(1).is_playing());
}
