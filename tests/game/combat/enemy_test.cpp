// The enemy's soldiers and tanks: fire at anything of their target layers
// within 8.5 m, fight or no fight; keep a target within 10 m, drop it beyond;
// rest at -90 degrees when standing by.

#include "combat_world.h"
#include "game/combat/bulletctr.h"
#include "game/combat/bullettankenem.h"
#include "game/combat/enemyarmy.h"
#include "game/combat/tankenem.h"
#include "game/combat/units.h"

#include <set>

using namespace fftest;

namespace {

// Steps a small world frame by frame and checks what enemy soldiers and tanks aim at, when they
// fire, where they face and what they leave on death. Tests spawn units through soldier() and
// tank(), place targets around them, advance the frames and then read the unit's fields. Shots
// over a span of time are tallied by watch(), which calls fired() after each frame; seen_ carries
// the tally between calls, so a second watch() continues the same count. roots_named, in contrast,
// tells only what exists at that moment.
class Enemies : public CombatWorld {
protected:
    // An enemy soldier as child 1 of a group whose one standing point is at `at`.
    enemyarmy& soldier(glm::vec3 at) {
        // The point hangs under child 0 of the group, the transform the soldier later holds as
        // dotm. The soldier starts 1.5 m beside it, so it has a short walk before it can rest.
        GameObject& g = group({0, 0, 0});
        w.create("Point", &g.transform().child(0)).transform().set_position(at);
        return *spawn("EnemySoldier", at + glm::vec3(1.5f, 0, 0), &g.transform()).get_component<enemyarmy>();
    }
    tankenem& tank(glm::vec3 at, bool standby = true) {
        auto& t = *spawn("EnemyTank", at).get_component<tankenem>();
        t.standby = standby;
        return t;
    }
    // Projectiles of a template fired so far (each counted once).
    int fired(const std::string& name) {
        // The set ignores a pair it already holds, so a projectile present in many frames counts
        // once. The pointer serves as an identity only and is never dereferenced, so an entry may
        // outlive its projectile. One that comes and goes between two calls is missed.
        for (GameObject* go : w.roots())
            if (go->name() == name) seen_.insert({name, go});
        int n = 0;
        for (const auto& [seen_name, id] : seen_) n += seen_name == name;
        return n;
    }
    void watch(const std::string& name, float s) {
        // Adding 0.5 rounds to the nearest whole frame, where a plain cast could lose one: 4.1 s
        // at 60 frames a second gives 246.
        for (int i = 0; i < static_cast<int>(s / kFrame + 0.5f); ++i) {
            frames(1);
            fired(name);
        }
    }

private:
    std::set<std::pair<std::string, const void*>> seen_;
};

}  // namespace

TEST_F(Enemies, SoldiersWalkToTheirPointAndRestFacingMinus90) {
    enemyarmy& s = soldier({0, 0, 0});
    frames(1);
    EXPECT_EQ(hp(s.game_object()), 13);
    EXPECT_EQ(s.dotm, &s.transform().parent()->child(0));
    // The walk gets at most 300 frames, 5 s; if it never ends, the assertion after the loop fails
    // instead of the test hanging.
    for (int i = 0; i < 300 && !s.armyarea; ++i) frames(1);
    ASSERT_TRUE(s.standby);
    frames(30);
    EXPECT_EQ(state(s.game_object()), "idle");
    EXPECT_NEAR(s.transform().forward().x, -1, 1e-4f);
}

TEST_F(Enemies, AUnitAlreadyFacingItsRestingWayIsLeftUntouched) {
    Transform& unit = w.create("Unit").transform();
    for (const game::Facing& facing : {game::kFacingMinus90, game::kFacingForward}) {
        unit.set_local_rotation(glm::angleAxis(0.5f, glm::vec3(0, 1, 0)));
        // The clock is read after the set-up turn, so only what hold_facing writes can count as a
        // move.
        uint64_t reading = Transform::pose_clock();
        game::hold_facing(unit, facing);
        EXPECT_TRUE(unit.moved_since(reading));
        // A quaternion and its negative are the same rotation, hence the absolute value of the dot
        // product.
        EXPECT_NEAR(glm::abs(glm::dot(unit.local_rotation(), facing.turn)), 1, 1e-6f);
        reading = Transform::pose_clock();
        game::hold_facing(unit, facing);
        EXPECT_FALSE(unit.moved_since(reading));
    }
}

TEST_F(Enemies, FireAtAnythingOfTheirLayersWithin8_5AlsoBeforeAFight) {
    struct Case {
        const char* layer_name;
        float distance;
        bool fires;
    };
    // At 9.2 the box surface is 8.7 m away, outside 8.5; at 8 it is 7.5 m away, so there only the
    // layer decides.
    for (const Case& c :
         {Case{"Player", 8, true}, Case{"Army", 8, true}, Case{"Tank", 8, true}, Case{"Enemy", 8, false},
          Case{"Army", 9.2f, false}}) {  // the box surface 0.5 m nearer
        SCOPED_TRACE(std::string(c.layer_name) + " at " + std::to_string(c.distance));
        ASSERT_FALSE(ui->fight);
        enemyarmy& s = soldier({0, 0, 0});
        // Twenty metres aside, the tank and its target B are out of the soldier's reach, and A is
        // out of the tank's.
        tankenem& t = tank({0, 0, -20});
        GameObject& a =
            target({c.distance + 1.5f, 0, 0}, c.layer_name, 1000, nullptr, "A");         // from the soldier
        GameObject& b = target({c.distance, 0, -20}, c.layer_name, 1000, nullptr, "B");  // from the tank
        frames(2);
        EXPECT_EQ(s.enem == &a, c.fires);
        EXPECT_EQ(t.enem == &b, c.fires);
        EXPECT_EQ(roots_named("EnemyBullet") > 0, c.fires);
        EXPECT_EQ(roots_named("EnemyShell") > 0, c.fires);
        if (c.fires) {
            EXPECT_EQ(state(s.game_object()), "fire");
            EXPECT_GT(glm::dot(s.transform().forward(), glm::vec3(1, 0, 0)), 0.99f);  // turned to it
        }
        // The loop runs over a copy of the root list, so destroying objects cannot disturb it.
        // Projectiles go too, so that the next case counts its shots from zero.
        for (GameObject* go : std::vector<GameObject*>(w.roots()))
            if (go->name() != "Ground" && go->name() != "UiManager") w.destroy(*go);
        frames(1);
    }
}

TEST_F(Enemies, SoldierDropsATargetBeyond10AtTheNextShotAndTakesAnother) {
    enemyarmy& s = soldier({0, 0, 0});
    GameObject& a = target({8, 0, 0}, "Army", 1000, nullptr, "A");
    frames(2);
    ASSERT_EQ(s.enem, &a);
    a.transform().set_position({12, 0, 0});
    // B is about 7 m from the soldier, inside the search range, while A is now more than 10 m
    // away.
    GameObject& b = target({1.5f, 0, 7}, "Army", 1000, nullptr, "B");
    seconds(1.4f);  // the next shot finds A beyond 10; then B is taken
    EXPECT_EQ(s.enem, &b);
    // A bullet fired at A before the move lives at most 1 s and is gone by now, so those still
    // flying must aim at B.
    for (GameObject* go : w.roots())
        if (go->name() == "EnemyBullet") {
            EXPECT_EQ(go->get_component<bulletctr>()->g, &b);
        }
}

TEST_F(Enemies, TankKeepsFiringBetween8_5And10AndDropsBeyondAfterAFullWait) {
    tankenem& t = tank({0, 0, 0});
    GameObject& a = target({8, 0, 0}, "Tank", 1000, nullptr, "A");
    frames(1);
    EXPECT_EQ(hp(t.game_object()), 30);
    frames(1);
    ASSERT_EQ(t.enem, &a);
    // With its surface at 9 m, A could no longer be found by a new search; that it stays the
    // target shows that keeping one has its own, wider limit.
    a.transform().set_position({9.5f, 0, 0});
    watch("EnemyShell", 4.1f);
    EXPECT_EQ(t.enem, &a);
    EXPECT_EQ(fired("EnemyShell"), 3);  // at once, 2 s and 4 s
    a.transform().set_position({10.5f, 0, 0});
    // Together with the first 4.1 s this ends just past 6 s, so the shot due then has been tried
    // and refused.
    watch("EnemyShell", 2.0f);  // the shot at 6 s finds it beyond 10
    EXPECT_FALSE(t.enem);
    EXPECT_EQ(fired("EnemyShell"), 3);
    EXPECT_TRUE(t.startshot);  // the routine still waits its 2 s
    watch("EnemyShell", 2.1f);
    EXPECT_FALSE(t.startshot);
}

TEST_F(Enemies, TankAtRestFacesMinus90OnlyWhenStandingBy) {
    for (bool standby : {true, false}) {
        SCOPED_TRACE(standby);
        tankenem& t = tank({0, 0, 0}, standby);
        Ref<GameObject> a = target({0, 0, 7}, "Army", 1000, nullptr, "A");
        frames(2);
        EXPECT_NEAR(t.transform().forward().z, 1, 1e-3f);  // turned to its target
        w.destroy(*a);
        // Slightly longer than the 2 s wait between shots, so the routine has woken and noticed
        // the loss.
        seconds(2.2f);  // the routine ends at its next step
        EXPECT_FALSE(t.startshot);
        if (standby) {
            EXPECT_NEAR(t.transform().forward().x, -1, 1e-3f);
        } else {
            EXPECT_NEAR(t.transform().forward().z, 1, 1e-3f);  // keeps the last heading
        }
        w.destroy(t.game_object());
        frames(1);
    }
}

TEST_F(Enemies, DieLikeThePlayersUnitsLeavingTheirEffects) {
    enemyarmy& s = soldier({0, 0, 0});
    tankenem& t = tank({0, 0, -10});
    // The references s and t dangle once the units are removed; a Ref turns false instead and can
    // still be asked.
    Ref<GameObject> sr = s.game_object(), tr = t.game_object();
    frames(2);
    // Exactly zero and a value below it must both count as death.
    s.get_component<healthctr>()->health = 0;
    t.get_component<healthctr>()->health = -4;
    frames(1);
    EXPECT_FALSE(sr);
    EXPECT_FALSE(tr);
    // Each unit leaves one Burst; the soldier adds a Fallen and the tank a Wreck.
    EXPECT_EQ(roots_named("Burst"), 2);
    EXPECT_EQ(roots_named("Fallen"), 1);
    EXPECT_EQ(roots_named("Wreck"), 1);
    seconds(2.1f);
    EXPECT_EQ(roots_named("Burst") + roots_named("Fallen") + roots_named("Wreck"), 0);
}
