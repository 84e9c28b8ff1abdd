// The player's base sliding up to a taken flag, and the ground's colour of
// the day.

#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/render/material.h"
#include "game/level/grdcolor.h"
#include "game/level/materailctr.h"

#include <gtest/gtest.h>

using namespace ff;
using namespace game;

namespace {

constexpr float kStep = 1.0f / 60.0f;

struct Base {
    explicit Base(glm::vec3 at, glm::vec3 reference = {0, 0, 0}) {
        GameObject& ref = w.create("BaseReference");
        ref.transform().set_position(reference);
        GameObject& go = w.create("PlayerBase");
        go.transform().set_position(at);
        base = &go.add_component<materailctr>();
        base->tr = ref.transform();
        w.step(kStep);  // the offset is measured
    }
    void flag(glm::vec3 at) {
        base->v = at;
        base->go = true;
    }
    glm::vec3 pos() const { return base->transform().position(); }
    World w;
    materailctr* base;
};

}  // namespace

// The worked example: from z 0 towards a flag at z 30 the base aims at z 38,
// covers a third of the way per 1/60 s frame, stops moving once past z 30
// and ends the advance there (at or beyond 29.7).
TEST(BaseAdvance, SlidesTowardsEightBeyondTheFlagAndStopsAtIt) {
    Base b({0, 0, 0});
    b.flag({0, 0, 30});
    const float expected[] = {12.667f, 21.111f, 26.741f, 30.494f};
    for (float z : expected) {
        b.w.step(kStep);
        EXPECT_NEAR(b.base->c.z, 38.0f, 1e-4f);
        EXPECT_NEAR(b.pos().z, z, 1e-3f);
    }
    EXPECT_FALSE(b.base->go);
    b.w.run_frames(30, kStep);
    EXPECT_NEAR(b.pos().z, 30.494f, 1e-3f);

    // A base at or beyond the flag's z does not move, and ends the advance.
    Base at({0, 0, 30});
    at.flag({0, 0, 30});
    at.w.step(kStep);
    EXPECT_EQ(at.pos(), glm::vec3(0, 0, 30));
    EXPECT_FALSE(at.base->go);

    // Just short of 29.7 it still counts as advancing and moves once more.
    Base near({0, 0, 29.6f});
    near.flag({0, 0, 30});
    near.w.step(kStep);
    EXPECT_GT(near.pos().z, 30.0f);
    EXPECT_FALSE(near.base->go);
}

// x heads for the flag's plus the offset from the reference point, y stays.
TEST(BaseAdvance, KeepsItsOffsetFromTheReferencePointAndItsHeight) {
    Base b({2, 0.5f, -50}, {0, 0, -48});
    EXPECT_EQ(b.base->offset, glm::vec3(2, 0.5f, -2));
    b.flag({1, 0, 10});
    b.w.run_frames(60, kStep);
    EXPECT_FALSE(b.base->go);
    EXPECT_EQ(b.base->c, glm::vec3(3, 0.5f, 16));
    EXPECT_GT(b.pos().x, 2.0f);  // on its way across while it closes up
    EXPECT_LT(b.pos().x, 3.0f);
    EXPECT_FLOAT_EQ(b.pos().y, 0.5f);
    EXPECT_GE(b.pos().z, 10.0f);
}

// A flag behind the origin moves the base only up to its z, and the advance
// never ends.
TEST(BaseAdvance, TargetBehindTheOriginNeverEndsTheAdvance) {
    Base b({0, 0, -20}, {0, 0, -20});
    b.flag({0, 0, -5});
    b.w.run_frames(120, kStep);
    EXPECT_GE(b.pos().z, -5.0f);
    EXPECT_LT(b.pos().z, 3.0f);
    EXPECT_TRUE(b.base->go);
    const float z = b.pos().z;
    b.w.run_frames(30, kStep);
    EXPECT_EQ(b.pos().z, z);
}

// A second flag taken while the base is on its way replaces the target.
TEST(BaseAdvance, NewFlagWhileAdvancingReplacesTheTarget) {
    Base b({0, 0, 0});
    b.flag({0, 0, 30});
    b.w.step(kStep);
    b.flag({4, 0, 60});
    b.w.run_frames(60, kStep);
    EXPECT_FALSE(b.base->go);
    EXPECT_EQ(b.base->c, glm::vec3(4, 0, 68));
    EXPECT_GE(b.pos().z, 60.0f);
    EXPECT_GT(b.pos().x, 2.0f);
    EXPECT_LT(b.pos().x, 4.0f);
}

TEST(GroundColour, PicksOneOfTheListAtTheStartEachLoad) {
    const std::vector<glm::vec4> colours = {
        {0.4f, 0.6f, 0.3f, 1}, {0.6f, 0.55f, 0.35f, 1}, {0.5f, 0.5f, 0.45f, 1}, {0.35f, 0.5f, 0.4f, 1}};
    std::vector<int> seen(colours.size(), 0);
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        ff::random().set_seed(seed);
        World w;
        auto mat = Material::create({1, 1, 1, 1});
        auto& g = w.create("Ground").add_component<grdcolor>();
        g.mat = mat;
        g.c = colours;
        w.step(kStep);
        auto it = std::find(colours.begin(), colours.end(), mat->color);
        ASSERT_NE(it, colours.end());
        ++seen[it - colours.begin()];
        mat->color = {1, 1, 1, 1};
        w.step(kStep);  // only when it first runs
        EXPECT_EQ(mat->color, glm::vec4(1, 1, 1, 1));
    }
    for (int n : seen) EXPECT_GT(n, 0);

    // One colour: always that one.
    World w;
    auto mat = Material::create({1, 1, 1, 1});
    auto& g = w.create("Ground").add_component<grdcolor>();
    g.mat = mat;
    g.c = {colours[2]};
    w.step(kStep);
    EXPECT_EQ(mat->color, colours[2]);
}
