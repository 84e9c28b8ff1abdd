// The formation: how many slots each soldier level opens, that opening shows
// exactly the first slots, and that buying a level opens two more at once.

#include "engine/core/world.h"
#include "engine/prefs/pref_store.h"
#include "game/combat/dotmanager.h"

#include <gtest/gtest.h>

#include <string>

using namespace ff;
using namespace game;

namespace {

class Formation : public ::testing::Test {
protected:
    Formation() { open_prefs_in_memory(); }
    ~Formation() override { close_prefs(); }

    // A manager with `slots` hidden slot children, run for one frame.
    dotmanager& make(int slots) {
        GameObject& go = w.create("dotmanager");
        for (int i = 0; i < slots; ++i)
            w.create("slot" + std::to_string(i), &go.transform()).set_active(false);
        auto& dm = go.add_component<dotmanager>();
        w.step(1.0f / 60.0f);
        return dm;
    }
    int shown(const dotmanager& dm) const {
        int n = 0;
        for (Transform* c : dm.transform().children()) n += c->game_object().active_self() ? 1 : 0;
        return n;
    }
    bool first_shown(const dotmanager& dm, int n) const {
        for (int i = 0; i < dm.transform().child_count(); ++i)
            if (dm.transform().child(i).game_object().active_self() != (i < n)) return false;
        return true;
    }

    World w;
};

TEST(FormationSlots, OpenSlotsPerSoldierLevel) {
    struct Case {
        int level, slots;
    };
    for (Case c : {Case{0, 8}, {1, 10}, {15, 38}, {16, 40}, {17, 40}, {1000, 40}, {-3, 8}})
        EXPECT_EQ(dotmanager::slots_for_level(c.level), c.slots) << "soldier level " << c.level;
}

TEST_F(Formation, FirstRunShowsTheFirstSlotsOfTheStoredLevel) {
    prefs().set_int("solidlvl", 3);
    dotmanager& dm = make(40);
    EXPECT_EQ(dm.dotlvl, 14);
    EXPECT_EQ(dm.dotvide, 0);
    EXPECT_TRUE(first_shown(dm, 14));
}

TEST_F(Formation, BuyingALevelOpensTwoMoreAtOnceAndNeverHides) {
    dotmanager& dm = make(40);
    EXPECT_TRUE(first_shown(dm, 8));
    prefs().set_int("solidlvl", 1);
    dm.editdot();
    EXPECT_EQ(dm.dotlvl, 10);
    EXPECT_TRUE(first_shown(dm, 10));
    // A lower stored level (a reset without reload) hides nothing.
    prefs().set_int("solidlvl", 0);
    dm.editdot();
    EXPECT_EQ(dm.dotlvl, 8);
    EXPECT_EQ(shown(dm), 10);
    // At the cap every slot is open and no further one appears.
    prefs().set_int("solidlvl", 30);
    dm.editdot();
    EXPECT_EQ(dm.dotlvl, 40);
    EXPECT_EQ(shown(dm), 40);
}

TEST_F(Formation, FewerChildrenThanOpenSlotsShowsWhatThereIs) {
    prefs().set_int("solidlvl", 5);
    dotmanager& dm = make(6);
    EXPECT_EQ(dm.dotlvl, 18);
    EXPECT_EQ(shown(dm), 6);
}

}  // namespace
