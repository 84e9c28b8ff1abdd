// The enemy groups gathered for the player's units (game/combat/units.h)
// never name a freed root, also when roots go within one frame, and when as
// many objects are made as went (the world's list keeps its length).

#include "engine/core/world.h"
#include "game/combat/units.h"

#include <gtest/gtest.h>

using namespace ff;

namespace {
GameObject& group_root(World& w, const char* name) {
    GameObject& g = w.create(name);
    g.set_tag("enemzone");
    return g;
}
}  // namespace

TEST(EnemyGroups, NeverNameAFreedRootWithinAFrame) {
    World w;
    group_root(w, "a");
    GameObject& b = group_root(w, "b");
    group_root(w, "c");
    auto& groups = w.system<game::EnemyGroups>();
    ASSERT_EQ(groups.groups().size(), 3u);

    w.discard(b);  // freed at once, in the same frame
    const auto& after = groups.groups();
    ASSERT_EQ(after.size(), 2u);
    for (const auto& g : after) EXPECT_TRUE(g.root);

    GameObject& c = *w.find("c");
    w.discard(c);
    w.create("plain");  // the list of objects is as long as before
    const auto& last = groups.groups();
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0].root->name(), "a");
}
