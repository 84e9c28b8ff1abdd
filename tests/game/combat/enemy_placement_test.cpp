// Enemy placement points choose their group by the stored level; an enemy
// group with no unit left removes itself.

#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/prefs/pref_store.h"
#include "game/combat/enemplacectr.h"
#include "game/combat/instantenemplace.h"
#include "game/level_scene.h"

#include <gtest/gtest.h>

using namespace fftest;

namespace {

// The level is stored before a point exists, so it is in place whenever a point reads it. Members
// are built before the constructor body and destroyed after the destructor body, so the world
// outlives the open preferences at both ends.
struct Placement {
    explicit Placement(int level) {
        open_prefs_in_memory();
        prefs().set_int("level", level);
    }
    ~Placement() { close_prefs(); }
    // The component joins an object that is already active and gets its fields afterwards, so a
    // caller must finish here before stepping the world.
    instantenemplace& point(bool lvl, glm::vec3 at, bool active = true) {
        GameObject& go = w.create("Point");
        go.transform().set_position(at);
        auto& p = go.add_component<instantenemplace>();
        p.g1 = g1;
        p.g2 = g2;
        p.enems = pool;
        p.lvl = lvl;
        go.set_active(active);
        return p;
    }
    // Names of the root objects the points made.
    std::vector<std::string> groups() const {
        std::vector<std::string> out;
        // Only roots are looked at: a group placed under its point or front would not be counted.
        // The prefix test passes over "Point" and "Front".
        for (GameObject* go : w.roots())
            if (go->name().rfind("Group", 0) == 0) out.push_back(go->name());
        return out;
    }
    World w;
    // The names carry the result: all five begin with "Group", so groups() finds them, and only
    // the pool's begin with "GroupPool", which from_pool() tells apart.
    TemplateRef g1 = std::make_shared<NamedTemplate>("GroupFirst");
    TemplateRef g2 = std::make_shared<NamedTemplate>("GroupSecond");
    std::vector<TemplateRef> pool = {std::make_shared<NamedTemplate>("GroupPoolA"),
                                     std::make_shared<NamedTemplate>("GroupPoolB"),
                                     std::make_shared<NamedTemplate>("GroupPoolC")};
};

bool from_pool(const std::string& name) { return name.rfind("GroupPool", 0) == 0; }

}  // namespace

TEST(EnemyPlacement, ChoosesByLevelAndPointKind) {
    struct Case {
        int level;
        bool lvl;
        const char* expected;  // a name, "pool", or "" for nothing
    };
    // At level 0 only an lvl point places, and it takes g1; at level 1 it takes g2 while other
    // points draw from the pool; at level 2 an lvl point draws too.
    for (const Case& c : {Case{0, true, "GroupFirst"}, Case{0, false, ""}, Case{1, true, "GroupSecond"},
                          Case{1, false, "pool"}, Case{2, true, "pool"}, Case{9, false, "pool"}}) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " lvl " << c.lvl);
        Placement p(c.level);
        p.point(c.lvl, {3, 0, 7});
        p.w.step(1.0f / 60);
        const auto made = p.groups();
        if (std::string(c.expected).empty()) {
            EXPECT_TRUE(made.empty());
            continue;
        }
        // Stops the test here on a wrong count, as made[0] is read below.
        ASSERT_EQ(made.size(), 1u);
        if (std::string(c.expected) == "pool") EXPECT_TRUE(from_pool(made[0])) << made[0];
        else EXPECT_EQ(made[0], c.expected);
        GameObject* g = p.w.find(made[0]);
        EXPECT_EQ(g->transform().position(), glm::vec3(3, 0, 7));
        EXPECT_EQ(g->transform().parent(), nullptr);
    }
}

// Each point draws on its own, uniformly over the whole pool; a point in a
// hidden front waits until the front is shown, and places only once.
TEST(EnemyPlacement, PoolDrawsPerPointAndHiddenPointsWaitForTheirFront) {
    Placement p(3);
    ff::random().set_seed(7);
    GameObject& front = p.w.create("Front");
    // With 60 even draws from three templates, the chance that one never turns up is about 3 ×
    // (2/3)^60, below one in ten billion. One draw shared by all points would leave a single name.
    for (int i = 0; i < 60; ++i) p.point(true, {0, 0, float(i)}).transform().set_parent(&front.transform());
    p.w.step(1.0f / 60);
    std::map<std::string, int> seen;
    for (const std::string& n : p.groups()) ++seen[n];
    EXPECT_EQ(seen.size(), 3u);
    for (auto& [name, n] : seen) EXPECT_TRUE(from_pool(name)) << name;

    Placement hidden(3);
    GameObject& later = hidden.w.create("LaterFront");
    later.set_active(false);
    // The point itself stays active; only its parent hides it. It is moved under the front before
    // any step, so it has had no frame in which to place.
    hidden.point(false, {0, 0, 40}).transform().set_parent(&later.transform());
    hidden.w.run_frames(10, 1.0f / 60);
    EXPECT_TRUE(hidden.groups().empty());
    later.set_active(true);
    hidden.w.run_frames(10, 1.0f / 60);
    EXPECT_EQ(hidden.groups().size(), 1u);
    // Hiding and showing the front again must not make the point place a second group.
    later.set_active(false);
    later.set_active(true);
    hidden.w.run_frames(2, 1.0f / 60);
    EXPECT_EQ(hidden.groups().size(), 1u);
}

TEST(EnemyGroup, RemovesItselfOnceOnlyItsStandingPointsAreLeft) {
    World w;
    GameObject& group = w.create("Group");
    group.set_tag("enemzone");
    group.add_component<enemplacectr>();
    // This child stays when both soldiers are gone, so the group has to count as empty although it
    // still has a child.
    w.create("Slots", &group.transform());
    GameObject& a = w.create("Soldier", &group.transform());
    GameObject& b = w.create("Soldier", &group.transform());
    // The group is expected to be destroyed, so the test asks a Ref, which turns false, and not
    // the plain reference, which would dangle.
    Ref<GameObject> ref(group);
    w.run_frames(3, 1.0f / 60);
    w.destroy(a);
    w.run_frames(3, 1.0f / 60);
    EXPECT_TRUE(ref);
    w.destroy(b);
    w.step(1.0f / 60);  // the last unit goes at the end of this frame
    EXPECT_TRUE(ref);
    w.step(1.0f / 60);  // the group sees itself empty and goes
    EXPECT_FALSE(ref);
}
