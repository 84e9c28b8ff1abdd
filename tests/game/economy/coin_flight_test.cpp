// Coins move by their parent: into their slot of the commander's stack, into
// a site's coin target (and gone on arrival), or not at all; the gold stack
// rides on top of the grey one.

#include "engine/core/world.h"
#include "game/economy/goldbug.h"
#include "game/economy/goldcoin.h"
#include "game/economy/griscoin.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ff;
using namespace game;

namespace {

constexpr float kStep = 1.0f / 60.0f;

class Coins : public ::testing::Test {
protected:
    Coins() {
        grey = &w.create("grisbug").transform();
        gold = &w.create("goldbug").transform();
        gold->set_local_position({0.18f, 0.85f, -0.32f});
        gold->game_object().add_component<goldbug>().grisbug = *grey;
        target = &w.create("Target").transform();
        target->game_object().set_tag("tagneeded");
        target->set_position({5, 0, 0});
    }
    GameObject& grey_coin(Transform* parent, glm::vec3 local = {0, 0, 0}) {
        GameObject& c = w.create("coin", parent);
        c.transform().set_local_position(local);
        c.add_component<griscoin>();
        return c;
    }
    GameObject& gold_coin(Transform* parent, glm::vec3 local = {0, 0, 0}) {
        GameObject& c = w.create("coin", parent);
        c.transform().set_local_position(local);
        c.add_component<goldcoin>();
        return c;
    }
    void seconds(float s) { w.run_frames(static_cast<int>(s / kStep), kStep); }

    World w;
    Transform* grey;
    Transform* gold;
    Transform* target;
};

TEST_F(Coins, StackedCoinsSlideToTheirSlotAndDownWhenTheBottomOneIsPaid) {
    std::vector<GameObject*> coins;
    for (int i = 0; i < 4; ++i) coins.push_back(&grey_coin(grey, {0.5f, -1, 0.3f}));
    seconds(3);
    for (int i = 0; i < 4; ++i) {
        const glm::vec3 p = coins[i]->transform().local_position();
        EXPECT_NEAR(p.y, 0.1f * i, 1e-3f) << "coin " << i;
        EXPECT_NEAR(p.x, 0, 1e-3f);
        EXPECT_NEAR(p.z, 0, 1e-3f);
    }
    const glm::vec3 turned = coins[2]->transform().local_euler_angles();
    EXPECT_NEAR(turned.y, 270, 1e-2f);
    // Paying the bottom coin lowers every other by one slot.
    coins[0]->transform().set_parent(target, true);
    seconds(3);
    for (int i = 1; i < 4; ++i) EXPECT_NEAR(coins[i]->transform().local_position().y, 0.1f * (i - 1), 1e-3f);
}

TEST_F(Coins, ACoinSettledInItsSlotIsLeftUntouched) {
    grey_coin(grey);  // the one below it
    GameObject& coin = grey_coin(grey, {0.5f, -1, 0.3f});
    seconds(0.5f);
    uint64_t reading = Transform::pose_clock();
    w.step(kStep);
    EXPECT_TRUE(coin.transform().moved_since(reading));  // still sliding
    seconds(20);
    reading = Transform::pose_clock();
    w.step(kStep);
    EXPECT_FALSE(coin.transform().moved_since(reading));
    EXPECT_NEAR(glm::distance(coin.transform().local_position(), glm::vec3(0, 0.1f, 0)), 0, 1e-5f);
    EXPECT_NEAR(coin.transform().local_euler_angles().y, 270, 1e-2f);
}

TEST_F(Coins, ACoinUnderAnotherKindsAnchorOrLyingFreeStaysPut) {
    GameObject& grey_on_gold = grey_coin(gold, {0.3f, 0.4f, 0});
    GameObject& gold_on_grey = gold_coin(grey, {0.2f, 0.5f, 0});
    GameObject& lying = grey_coin(nullptr, {3, 0, 4});
    GameObject& field = w.create("Level0");
    GameObject& in_level = gold_coin(&field.transform(), {1, 0, 1});
    seconds(1);
    EXPECT_EQ(grey_on_gold.transform().local_position(), glm::vec3(0.3f, 0.4f, 0));
    EXPECT_EQ(gold_on_grey.transform().local_position(), glm::vec3(0.2f, 0.5f, 0));
    EXPECT_EQ(lying.transform().local_position(), glm::vec3(3, 0, 4));
    EXPECT_EQ(in_level.transform().local_position(), glm::vec3(1, 0, 1));
}

// A resting coin is not worked out again while nothing it reads changed: each
// change below must still reach it.
TEST_F(Coins, ACoinAtRestFollowsWhatChangesAroundIt) {
    GameObject& holder = w.create("Holder");
    GameObject& still = grey_coin(&holder.transform(), {0, 0.4f, 0});
    GameObject& below = grey_coin(grey);
    GameObject& above = grey_coin(grey);
    seconds(20);
    ASSERT_NEAR(above.transform().local_position().y, 0.1f, 1e-5f);
    // The stack's order changes: the settled coins change places.
    above.transform().set_sibling_index(0);
    seconds(20);
    EXPECT_NEAR(above.transform().local_position().y, 0, 1e-5f);
    EXPECT_NEAR(below.transform().local_position().y, 0.1f, 1e-5f);
    // The still coin's holder is renamed to the grey anchor's name: it stacks.
    seconds(1);
    EXPECT_EQ(still.transform().local_position(), glm::vec3(0, 0.4f, 0));
    holder.set_name("grisbug");
    seconds(20);
    EXPECT_NEAR(still.transform().local_position().y, 0, 1e-5f);
    EXPECT_NEAR(still.transform().local_euler_angles().y, 270, 1e-2f);
    // The settled stack's anchor becomes a site's coin target: its coins fly in and go.
    Ref<GameObject> flying(below);
    grey->game_object().set_tag("tagneeded");
    seconds(3);
    EXPECT_FALSE(flying);
}

TEST_F(Coins, TheGoldAnchorRidesOnTheGreyStack) {
    seconds(3);
    EXPECT_NEAR(gold->local_position().y, 0.6f, 1e-3f);  // no grey coin
    EXPECT_NEAR(gold->local_position().x, 0.18f, 1e-6f);
    EXPECT_NEAR(gold->local_position().z, -0.32f, 1e-6f);
    for (int i = 0; i < 5; ++i) grey_coin(grey);
    seconds(3);
    EXPECT_NEAR(gold->local_position().y, 1.1f, 1e-3f);
    EXPECT_NEAR(gold->local_position().x, 0.18f, 1e-6f);
}

TEST_F(Coins, AFlyingCoinIsGoneInTheFirstFrameWithinATenthOfItsTarget) {
    for (bool gold_kind : {false, true}) {
        Ref<GameObject> coin(gold_kind ? &gold_coin(target, {0, 0, 3}) : &grey_coin(target, {0, 0, 3}));
        int frames = 0;
        float last = 3;
        while (coin && frames < 100) {
            const float before = glm::length(coin->transform().local_position());
            w.step(kStep);
            ++frames;
            if (coin) {
                last = glm::length(coin->transform().local_position());
                EXPECT_GT(last, 0.1f) << "alive within reach after frame " << frames;
                EXPECT_LT(last, before);
            }
        }
        EXPECT_FALSE(coin);
        EXPECT_GT(frames, 5);  // it flew, it did not vanish
        EXPECT_LT(last, 3.0f);
    }
}

TEST_F(Coins, AVeryLongFramePutsAFlyingCoinOnTheTargetAndRemovesItAtOnce) {
    Ref<GameObject> coin(&gold_coin(target, {0, 2, 8}));
    w.step(kStep);  // a quarter of the way
    ASSERT_TRUE(coin);
    w.step(0.1f);  // 0.1 s × 15 is past the whole way: on target, gone at the frame's end
    EXPECT_FALSE(coin);
}

}  // namespace
