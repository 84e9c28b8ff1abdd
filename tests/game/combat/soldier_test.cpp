// The player's soldier: the walk to its slot, the choice of an enemy group
// and of a target, firing and its animation states, removal and death.

#include "combat_world.h"
#include "engine/nav/nav_mesh_agent.h"
#include "game/combat/armycontroller.h"
#include "game/combat/bulletctr.h"
#include "game/combat/dotmanager.h"

using namespace fftest;

namespace {

class Soldiers : public CombatWorld {
protected:
    void SetUp() override {
        CombatWorld::SetUp();
        GameObject& f = w.create("Formation");
        // Slot 0 lies 6 m ahead of the origin, slot 1 lies 6 m to the side and slot 2 lies 20 m
        // behind.
        for (glm::vec3 p : {glm::vec3{0, 0, 6}, glm::vec3{-6, 0, 0}, glm::vec3{0, 0, -20}})
            w.create("Slot", &f.transform()).transform().set_position(p);
        // The manager is added after its slots, so that they already exist as its children when it
        // first runs.
        f.add_component<dotmanager>();
    }
    armycontroller& soldier(glm::vec3 at, int slot = 0) {
        auto& s = *spawn("Soldier", at).get_component<armycontroller>();
        s.armypos = slot;
        return s;
    }
    // A group whose root stands at `at` with `units` stand-ins around it.
    GameObject& squad(glm::vec3 at, int units, int hp = 1000) {
        GameObject& g = group(at);
        // Child 0 of a group is its slot holder, so the units are children 1 and up. The first
        // stands on the root itself, the others 1.5 m apart along z.
        for (int i = 0; i < units; ++i)
            target(at + glm::vec3(0.0f, 0.0f, 1.5f * i), "Enemy", hp, &g.transform(), "Unit");
        return g;
    }
    static NavMeshAgent& agent(armycontroller& s) { return *s.get_component<NavMeshAgent>(); }
};

}  // namespace

TEST_F(Soldiers, WalkToTheirSlotAndArriveOnlyWhileMoving) {
    armycontroller& walker = soldier({0, 0, 0}, 0);
    armycontroller& standing = soldier({-6, 0, 0}, 1);  // already on its slot
    frames(1);
    EXPECT_EQ(hp(walker.game_object()), 20);
    EXPECT_EQ(state(walker.game_object()), "run");
    for (int i = 0; i < 300 && !walker.armyarea; ++i) frames(1);
    ASSERT_TRUE(walker.armyarea);
    EXPECT_TRUE(walker.standby);
    EXPECT_EQ(state(walker.game_object()), "idle");
    EXPECT_EQ(walker.destination(), glm::vec3(0, 0, 6));
    EXPECT_LT(glm::distance(walker.transform().position(), glm::vec3(0, 0, 6)), 0.25f);
    frames(30);
    EXPECT_NEAR(walker.transform().forward().z, 1, 1e-4f);  // faces world forward while waiting

    EXPECT_FALSE(standing.armyarea);  // never moved, so never arrived
    EXPECT_EQ(state(standing.game_object()), "run");
}

TEST_F(Soldiers, AFightStartedMidWalkTurnsThemAtOnce) {
    armycontroller& s = soldier({0, 0, 0}, 2);  // slot 20 m behind
    GameObject& g = squad({15, 0, 0}, 2);
    seconds(0.5f);
    // Still bound for slot 2 at z = -20, which proves that the walk was under way when the fight
    // begins.
    EXPECT_LT(agent(s).destination().z, -19);
    ui->fight = true;
    frames(1);
    // The flag is set here without the slot having been reached: the fight ends the walk.
    EXPECT_TRUE(s.armyarea);
    EXPECT_FALSE(s.standby);
    EXPECT_EQ(s.enemplace, &g.transform());
    EXPECT_NEAR(glm::distance(agent(s).destination(), g.transform().position()), 0, 0.05f);
    // The stopping distance is checked as a range, so no test may count on one exact value.
    EXPECT_GE(agent(s).stopping_distance, 4);
    EXPECT_LE(agent(s).stopping_distance, 6);
}

TEST_F(Soldiers, ChooseTheNearestGroupWithUnitsStartingFromTheFirst) {
    struct Case {
        const char* what;
        std::vector<std::pair<float, int>> groups;  // distance along +x, units
        int chosen;
    };
    // In the second case the empty first group at 10 m stays chosen, as the other, at 20 m, is not
    // nearer. In the third the group at 10 m is nearer but has no units, so the one at 20 m stays.
    // In the last, 20 gives way to 15 and then to 11, and 13 no longer improves on it.
    const Case cases[] = {
        {"a nearer group with units wins", {{20, 2}, {10, 2}}, 1},
        {"the first is the start even when empty", {{10, 0}, {20, 2}}, 0},
        {"an emptied group is never better", {{20, 2}, {10, 0}}, 0},
        {"the nearest of several", {{20, 1}, {15, 1}, {11, 1}, {13, 1}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World& wr = w;
        std::vector<GameObject*> made;
        for (auto [d, units] : c.groups) made.push_back(&squad({d, 0, 3}, units));
        // The soldier shares z = 3 with the groups, so the distance to each root is exactly the
        // number in the case.
        armycontroller& s = soldier({0, 0, 3}, 0);
        ui->fight = true;
        frames(1);
        EXPECT_EQ(s.enemplace, &made[c.chosen]->transform());
        // Empty groups are listed too; they are passed over only when the choice is made.
        EXPECT_EQ(s.enmzon.size(), c.groups.size());
        EXPECT_NEAR(glm::distance(agent(s).destination(), made[c.chosen]->transform().position()), 0, 0.05f);
        EXPECT_FALSE(s.enem);  // every group is beyond 9
        ui->fight = false;
        wr.destroy(s.game_object());
        for (GameObject* g : made) wr.destroy(*g);
        frames(1);
    }
}

TEST_F(Soldiers, PickATargetOnlyWithinNineOfTheGroupRootAndFireAtOnce) {
    // The two distances lie on either side of the limit of 9, which is measured to the group root
    // and not to a unit.
    for (float d : {9.5f, 8.5f}) {
        SCOPED_TRACE(d);
        GameObject& g = squad({d, 0, 0}, 3);
        armycontroller& s = soldier({0, 0, 0}, 0);
        ui->fight = true;
        // A single frame must cover choosing the group, picking a unit and firing the first
        // bullet.
        frames(1);
        if (d > 9) {
            EXPECT_FALSE(s.enem);
            EXPECT_FALSE(s.startshot);
            EXPECT_EQ(roots_named("Bullet"), 0);
            EXPECT_EQ(state(s.game_object()), "firerun");  // on its way
        } else {
            ASSERT_TRUE(s.enem);
            EXPECT_EQ(s.enem->transform().parent(), &g.transform());
            EXPECT_GE(s.enem->transform().sibling_index(), 1);  // never the slot holder
            EXPECT_TRUE(s.startshot);
            ASSERT_EQ(roots_named("Bullet"), 1);
            EXPECT_EQ(w.find("Bullet")->get_component<bulletctr>()->g, s.enem);
        }
        ui->fight = false;
        w.destroy(s.game_object());
        w.destroy(g);
        frames(1);
        // Bullets are cleared only after the frame that removes the soldier, so it cannot add
        // another that would spoil the next round's count.
        for (GameObject* b : w.roots())
            if (b->name() == "Bullet") w.destroy(*b);
        frames(1);
    }
}

TEST_F(Soldiers, FireOrFireRunBySignedVelocity) {
    // Moving fast towards -x or -z still counts as standing: the velocity
    // components are compared as signed values.
    struct Case {
        glm::vec3 direction;
        const char* moving;
    };
    for (const Case& c : {Case{{1, 0, 0}, "firerun"}, Case{{-1, 0, 0}, "fire"}, Case{{0, 0, 1}, "firerun"},
                          Case{{0, 0, -1}, "fire"}}) {
        SCOPED_TRACE(c.moving);
        GameObject& g = squad(c.direction * 8.5f, 1);
        // At 8.5 m the group is within 9, so the soldier fires from the start while it is still
        // walking closer.
        armycontroller& s = soldier({0, 0, 0}, 0);
        ui->fight = true;
        seconds(0.4f);
        ASSERT_TRUE(s.startshot);
        // Speed has no sign, so this shows that the soldier really moves in all four cases and
        // that only the direction makes the states differ.
        ASSERT_GT(glm::length(agent(s).velocity()), 1.5f);
        EXPECT_EQ(state(s.game_object()), c.moving);
        // From 8.5 m it has 2.5 to 4.5 m to walk, which it finishes well within this time.
        seconds(3);  // stopped 4 to 6 m short of the root
        EXPECT_EQ(agent(s).velocity(), glm::vec3(0));
        EXPECT_EQ(state(s.game_object()), "fire");
        ui->fight = false;
        w.destroy(s.game_object());
        w.destroy(g);
        frames(2);
    }
}

TEST_F(Soldiers, FireEveryHalfSecondUntilTheTargetIsGone) {
    // A bullet takes 1 hit point, so 1000 outlast the whole 5 s of fire.
    GameObject& g = squad({7, 0, 0}, 1, 1000);
    armycontroller& s = soldier({0, 0, 0}, 0);
    ui->fight = true;
    int fired = 0;
    Ref<GameObject> last;
    for (int i = 0; i < 300; ++i) {  // 5 s
        frames(1);
        // A bullet has no look until its first frame of flight, so one without a look is new.
        // Comparing with the last one keeps it from being counted twice.
        for (GameObject* b : w.roots())
            if (b->name() == "Bullet" && Ref<GameObject>(b) != last &&
                !b->get_component<bulletctr>()->look()) {
                ++fired;
                last = b;
            }
    }
    // With gaps of 0.55 s, 5 s hold 9 shots after the first; with 0.45 s they hold 11, which makes
    // 12 in all. The lower bound leaves one shot of slack.
    EXPECT_GE(fired, 9);  // one at once, then every 0.45 .. 0.55 s
    EXPECT_LE(fired, 12);
    w.destroy(g.transform().child(1).game_object());
    // Longer than the widest gap of 0.55 s, so the firing routine has come round once more and
    // found its target gone.
    seconds(0.6f);
    EXPECT_FALSE(s.enem);
    EXPECT_FALSE(s.startshot);
}

TEST_F(Soldiers, RemoveThemselvesWhileAFlagIsBeingTaken) {
    Ref<GameObject> s = soldier({0, 0, 0}, 0).game_object();
    frames(2);
    ui->flagdown = true;
    frames(1);
    EXPECT_FALSE(s);
    EXPECT_EQ(roots_named("Burst") + roots_named("Fallen"), 0);  // no death shown
}

TEST_F(Soldiers, DeathShowsTheEffectsAndLeavesThemBehindFor2s) {
    armycontroller& s = soldier({3, 0, 0}, 0);
    Ref<GameObject> unit = s.game_object();
    frames(2);
    s.get_component<healthctr>()->health = -3;
    frames(1);
    EXPECT_FALSE(unit);
    for (const char* effect : {"Burst", "Fallen"}) {
        GameObject* e = w.find(effect);
        ASSERT_TRUE(e) << effect;
        // The effects must be roots by now, or they would have vanished together with the unit.
        EXPECT_EQ(e->transform().parent(), nullptr);
        EXPECT_TRUE(e->active_in_hierarchy());
    }
    // The two waits end just before and just after the 2 s the effects last, at about 1.9 s and
    // 2.1 s.
    seconds(1.9f);
    EXPECT_EQ(roots_named("Burst") + roots_named("Fallen"), 2);
    seconds(0.2f);
    EXPECT_EQ(roots_named("Burst") + roots_named("Fallen"), 0);
}
