// The player's tank: the drive to its parking point, a target picked at once
// at any distance, a shell from the muzzle every 2 s, removal and death.

#include "combat_world.h"
#include "engine/nav/nav_mesh_agent.h"
#include "game/combat/bullettank.h"
#include "game/combat/tankctr.h"

#include <set>

using namespace fftest;

namespace {

class Tanks : public CombatWorld {
protected:
    tankctr& tank(glm::vec3 at, glm::vec3 park) {
        auto& t = *spawn("Tank", at).get_component<tankctr>();
        t.v = park;
        return t;
    }
    GameObject& squad(glm::vec3 at, int units) {
        GameObject& g = group(at);
        for (int i = 0; i < units; ++i)
            target(at + glm::vec3(1.5f * i, 0, 0), "Enemy", 1000, &g.transform(), "Unit");
        return g;
    }
    static NavMeshAgent& agent(tankctr& t) { return *t.get_component<NavMeshAgent>(); }
};

}  // namespace

TEST_F(Tanks, DriveToTheirParkingPointAndWaitFacingForward) {
    tankctr& t = tank({0, 0, 0}, {5, 3, 5});
    frames(1);
    EXPECT_EQ(hp(t.game_object()), 40);
    EXPECT_EQ(t.v.y, 0);
    for (int i = 0; i < 600 && !t.armyarea; ++i) frames(1);
    ASSERT_TRUE(t.standby);
    seconds(2);
    EXPECT_LT(glm::distance(t.transform().position(), glm::vec3(5, 0, 5)), 0.25f);
    EXPECT_NEAR(t.transform().forward().z, 1, 1e-4f);
}

TEST_F(Tanks, PickATargetAtOnceAtAnyDistanceAndFireEvery2sFromTheMuzzle) {
    tankctr& t = tank({0, 0, 0}, {0, 0, -10});  // still driving when the fight starts
    GameObject& g = squad({0, 0, 30}, 2);
    frames(3);
    ui->fight = true;
    frames(1);
    EXPECT_FALSE(t.standby);
    EXPECT_EQ(t.enemplace, &g.transform());
    EXPECT_NEAR(glm::distance(agent(t).destination(), g.transform().position()), 0, 0.05f);  // same frame
    EXPECT_GE(agent(t).stopping_distance, 9);
    EXPECT_LE(agent(t).stopping_distance, 10);
    ASSERT_TRUE(t.enem);
    EXPECT_EQ(t.enem->transform().parent(), &g.transform());
    GameObject* shell = w.find("Shell");
    ASSERT_TRUE(shell);
    // From the muzzle (the tank has moved on by a navigation step since).
    EXPECT_LT(glm::distance(shell->transform().position(), t.pos->position()), 0.2f);
    EXPECT_GT(glm::distance(shell->transform().position(), t.transform().position()), 1.5f);
    EXPECT_EQ(shell->get_component<bullettank>()->g, t.enem);

    std::set<const void*> shells{shell};
    for (int i = 0; i < 241; ++i) {  // 4 s more
        frames(1);
        for (GameObject* go : w.roots())
            if (go->name() == "Shell") shells.insert(go);
    }
    EXPECT_EQ(shells.size(), 3u);  // at once, then at 2 s and 4 s
}

TEST_F(Tanks, RemoveThemselvesWhileAFlagIsBeingTakenAndDieLeavingTheWreck) {
    Ref<GameObject> a = tank({0, 0, 0}, {0, 0, 0}).game_object();
    tankctr& b = tank({8, 0, 0}, {8, 0, 0});
    Ref<GameObject> br = b.game_object();
    frames(2);
    b.get_component<healthctr>()->health = 0;
    frames(1);
    EXPECT_FALSE(br);
    EXPECT_EQ(roots_named("Wreck"), 1);
    EXPECT_EQ(roots_named("Burst"), 1);
    ui->flagdown = true;
    frames(1);
    EXPECT_FALSE(a);
    EXPECT_EQ(roots_named("Wreck"), 1);  // removal shows nothing
    seconds(2.1f);
    EXPECT_EQ(roots_named("Wreck") + roots_named("Burst"), 0);
}
