// Particle bursts advance in the animation step, headless.

#include "render_fixture.h"

#include "engine/core/random.h"
#include "engine/render/particle_burst.h"

using namespace ff;
using namespace ff::test;

using ParticleTest = RenderTest;

TEST_F(ParticleTest, ABurstFliesOutFadesAndEndsAfterItsLifetime) {
    GameObject& go = world.create("impact");
    go.transform().set_position({2, 1, 3});
    auto& burst = go.add_component<ParticleBurst>();  // plays on enable
    burst.count = 12;
    burst.lifetime = 0.5f;
    // Adding the component has already started a burst with the default count, and changing
    // `count` does not resize it. This call replaces those particles, so exactly 12 are left
    // rather than both sets.
    burst.play();  // again, with the new count
    ASSERT_TRUE(burst.playing());
    ASSERT_EQ(burst.particles().size(), 12u);
    for (const auto& p : burst.particles()) expect_near(p.position, {2, 1, 3});

    // 15 steps of 1/60 s are half of the 0.5 s lifetime, so the size checked below is half of
    // `burst.size`.
    world.run_frames(15, 1.0f / 60.0f);  // 0.25 s
    EXPECT_TRUE(burst.playing());
    EXPECT_NEAR(burst.age(), 0.25f, 1e-4f);
    EXPECT_NEAR(burst.current_size(), burst.size * 0.5f, 1e-4f);
    EXPECT_LT(burst.current_alpha(), burst.color.a + 1e-6f);
    for (const auto& p : burst.particles()) EXPECT_GT(glm::length(p.position - glm::vec3(2, 1, 3)), 0.1f);

    // 31 steps in total make about 0.517 s. The extra step keeps rounding in the summed age from
    // leaving it just short of 0.5.
    world.run_frames(16, 1.0f / 60.0f);  // past 0.5 s
    EXPECT_FALSE(burst.playing());
    EXPECT_TRUE(burst.particles().empty());
}

TEST_F(ParticleTest, AHiddenEffectBurstsWhenShownAndFreezesAtTimeScaleZero) {
    GameObject& unit = world.create("unit");
    GameObject& effect = world.create("death", &unit.transform());
    // Hidden before the component is added, so that adding it does not start a burst.
    effect.set_active(false);
    auto& burst = effect.add_component<ParticleBurst>();
    world.run_frames(3);
    EXPECT_FALSE(burst.playing());

    effect.set_active(true);
    EXPECT_TRUE(burst.playing());
    world.time.time_scale = 0;
    world.run_frames(10);
    EXPECT_FLOAT_EQ(burst.age(), 0);
    world.time.time_scale = 1;
    world.run_frames(1);
    EXPECT_GT(burst.age(), 0);

    effect.set_active(false);  // hiding ends it
    EXPECT_FALSE(burst.playing());
}

TEST_F(ParticleTest, BurstsLeaveTheGameRandomSequenceAlone) {
    ff::random().set_seed(7);
    // A separate generator with the same seed gives the first value. One draw by the burst from
    // the shared generator would shift the sequence and fail the comparison.
    const uint32_t expected = Random(7).next_u32();
    GameObject& go = world.create("win");
    go.add_component<ParticleBurst>().count = 50;
    world.run_frames(5);
    EXPECT_EQ(ff::random().next_u32(), expected);
}

TEST_F(ParticleTest, LiveParticlesAreDrawnAsCameraFacingSquares) {
    add_camera({0, 0, -10});
    GameObject& go = world.create("fx");
    auto& burst = go.add_component<ParticleBurst>();
    burst.count = 5;
    burst.play();
    RenderFrame frame;
    world.system<Renderer>().build_frame(frame);
    ASSERT_EQ(frame.particles.size(), 5u * 6u);  // two triangles each
    // Facing a camera that looks along +z, each square lies in one z plane.
    for (size_t i = 0; i < frame.particles.size(); i += 6)
        for (size_t k = 1; k < 6; ++k)
            EXPECT_NEAR(frame.particles[i + k].position.z, frame.particles[i].position.z, 1e-5f);
}

TEST_F(ParticleTest, ParticlesReadLateStandWhereStepByStepMovesPutThem) {
    // Headless, the particles move only when read: a late read must find them
    // exactly where a move per step would have put them, gravity changes included.
    GameObject& go = world.create("spark");
    auto& burst = go.add_component<ParticleBurst>();
    burst.count = 3;
    burst.lifetime = 10;
    burst.play();
    // A copy taken before the first step, moved by hand below while the component's own particles
    // wait to be read.
    std::vector<ParticleBurst::Particle> expected = burst.particles();
    const float dts[] = {1.0f / 60, 1.0f / 60, 1.0f / 30, 1.0f / 60};
    const float gravities[] = {9.8f, 9.8f, 2.5f, 20};
    for (size_t s = 0; s < 4; ++s) {
        // Set before the step it applies to. The last two steps are still unread when gravity goes
        // from 2.5 to 20, so each must keep its own value.
        burst.gravity = gravities[s];
        world.step(dts[s]);
        for (auto& p : expected) {
            // Velocity changes first and the position then uses the new velocity. The other order
            // would give different positions.
            p.velocity.y -= gravities[s] * dts[s];
            p.position += p.velocity * dts[s];
        }
        if (s == 1) {  // one read half-way
            ASSERT_EQ(burst.particles().size(), expected.size());
            EXPECT_EQ(burst.particles()[0].position, expected[0].position);
        }
    }
    ASSERT_EQ(burst.particles().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        // Compared exactly, without a tolerance: joining the waiting steps into one longer move
        // would not match.
        EXPECT_EQ(burst.particles()[i].position, expected[i].position) << i;
        EXPECT_EQ(burst.particles()[i].velocity, expected[i].velocity) << i;
    }
}
