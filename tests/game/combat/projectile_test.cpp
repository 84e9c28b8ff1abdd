// Bullets and shells: homing flight, the hit test of each kind, the damage
// each one deals, and when each one is removed; effects that clear themselves.

#include "combat_world.h"
#include "game/combat/bulletctr.h"
#include "game/combat/bullettank.h"
#include "game/combat/bullettankenem.h"

#include <algorithm>
#include <map>

using namespace fftest;

namespace {

struct Kind {
    const char* name;  // template
    const char* side;  // a layer its hit test sees
    float start_height;
    float ray;
};
const Kind kKinds[] = {
    {"Bullet", "Enemy", 1.5f, 0.5f}, {"Shell", "Enemy", 1.0f, 0.3f}, {"EnemyShell", "Army", 1.0f, 0.4f}};

class Projectiles : public CombatWorld {
protected:
    // Fires a copy of `kind` from `at` at `goal`.
    GameObject& fire(const Kind& kind, glm::vec3 at, GameObject* goal) {
        GameObject& p = spawn(kind.name, at);
        Ref<GameObject> g = goal ? Ref<GameObject>(*goal) : Ref<GameObject>();
        if (auto* b = p.get_component<bulletctr>()) b->g = g;
        if (auto* b = p.get_component<bullettank>()) b->g = g;
        if (auto* b = p.get_component<bullettankenem>()) b->g = g;
        return p;
    }
};

}  // namespace

TEST_F(Projectiles, HomeAtTwentyFiveUnitsPerSecondTowardsTheAimHeight) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        GameObject& goal = target({0, 0, 30}, k.side);
        Ref<GameObject> p = fire(k, {0, 0, 0}, &goal);
        frames(1);
        const glm::vec3 start{0, k.start_height, 0};
        const glm::vec3 aim{0, 1, 30};
        const glm::vec3 expected = start + glm::normalize(aim - start) * (25 * kFrame);
        EXPECT_NEAR(glm::distance(p->transform().position(), expected), 0, 1e-4f);
        goal.transform().set_position({6, 0, 30});  // it follows a target that moves
        frames(1);
        const glm::vec3 now = p->transform().position();
        EXPECT_NEAR(glm::distance(now, expected), 25 * kFrame, 1e-4f);
        EXPECT_GT(glm::dot(glm::normalize(now - expected), glm::normalize(glm::vec3{6, 1, 30} - expected)),
                  0.9999f);
        w.destroy(goal);
        frames(6);
    }
}

TEST_F(Projectiles, TheHitTestReachesItsRayLengthAndHitsWhateverIsInTheWay) {
    // A wide wall on the projectile's layers stands between it and its target,
    // its face just inside or just beyond the ray after the first move.
    for (const Kind& k : kKinds) {
        for (float beyond : {-0.05f, 0.05f}) {
            SCOPED_TRACE(std::string(k.name) + (beyond < 0 ? " within" : " beyond"));
            GameObject& goal = target({0, 0, 30}, k.side, 20, nullptr, "Goal");
            const float moved = 25 * kFrame;
            const float face = moved + k.ray + beyond;
            GameObject& wall = target({0, -1, face + 0.1f}, k.side, 20, nullptr, "Wall");
            wall.get_component<BoxCollider>()->size = {6, 6, 0.2f};
            Ref<GameObject> p = fire(k, {0, 0, 0}, &goal);
            frames(1);
            EXPECT_EQ(bool(p), beyond > 0);  // a hit removes the projectile at once
            if (k.name == std::string("Bullet")) {
                EXPECT_EQ(hp(wall), beyond < 0 ? 19 : 20);
            }
            EXPECT_EQ(hp(goal), 20);  // the target behind the wall is not touched
            w.destroy(goal);
            w.destroy(wall);
            frames(1);
        }
    }
}

TEST_F(Projectiles, RemovalsTheEarliestWins) {
    struct Case {
        const char* name;
        bool target_gone;
        float life;  // seconds after the first frame
    };
    for (const Case& c : {Case{"Bullet", false, 1}, Case{"Shell", false, 2}, Case{"EnemyShell", false, 2},
                          Case{"Bullet", true, 0}, Case{"Shell", true, 4}, Case{"EnemyShell", true, 0}}) {
        SCOPED_TRACE(std::string(c.name) + (c.target_gone ? " without target" : ""));
        const Kind& k = *std::find_if(std::begin(kKinds), std::end(kKinds),
                                      [&](const Kind& x) { return x.name == std::string(c.name); });
        GameObject* goal = c.target_gone ? nullptr : &target({0, 0, 500}, k.side);  // far out of reach
        Ref<GameObject> p = fire(k, {0, 0, 0}, goal);
        frames(1);  // the first frame of flight
        const double first = w.time.time();
        while (p && w.time.time() - first < 5) frames(1);
        EXPECT_NEAR(w.time.time() - first, c.life, 1.5 * kFrame);
        w.destroy(goal);
        frames(1);
    }
}

TEST_F(Projectiles, ATargetLostInFlight) {
    // A bullet goes in its next frame without effect; a shell stops where it is
    // and is removed 2 s after its first frame.
    GameObject& goal = target({0, 0, 12}, "Enemy");
    Ref<GameObject> bullet = fire(kKinds[0], {1, 0, 0}, &goal);
    Ref<GameObject> shell = fire(kKinds[1], {-1, 0, 0}, &goal);
    frames(1);
    const double first = w.time.time();
    frames(5);
    w.destroy(goal);
    frames(2);  // the target goes at the end of the first frame
    const glm::vec3 stopped = shell->transform().position();
    EXPECT_FALSE(bullet);
    frames(30);
    ASSERT_TRUE(shell);
    EXPECT_EQ(shell->transform().position(), stopped);
    while (shell) frames(1);
    EXPECT_NEAR(w.time.time() - first, 2.0, 1.5 * kFrame);
}

TEST_F(Projectiles, PlayerShellHitsEveryUnitOfTheTargetsGroupAndNobodyElse) {
    GameObject& g = group({0, 0, 10});
    GameObject& a = target({0, 0, 10}, "Enemy", 20, &g.transform(), "A");
    GameObject& b = target({1.5f, 0, 10}, "Enemy", 20, &g.transform(), "B");
    GameObject& far = target({0, 0, 40}, "Enemy", 20, &g.transform(), "Far");  // wherever it stands
    GameObject& outsider = target({-1.5f, 0, 10}, "Enemy", 20, nullptr, "Outsider");
    Ref<GameObject> shell = fire(kKinds[1], {0, 0, 0}, &a);
    for (int i = 0; i < 120 && shell; ++i) frames(1);
    EXPECT_FALSE(shell);
    EXPECT_EQ(hp(a), 14);
    EXPECT_EQ(hp(b), 14);
    EXPECT_EQ(hp(far), 14);
    EXPECT_EQ(hp(outsider), 20);
    EXPECT_EQ(roots_named("Impact"), 1);  // the impact is left behind ...
    seconds(2.1f);
    EXPECT_EQ(roots_named("Impact"), 0);  // ... and clears itself 2 s later
}

TEST_F(Projectiles, EnemyShellSplashSparesTheFirstFound) {
    // The splash finds colliders within 6 m in creation order; the first of them
    // takes nothing, whichever it is. Found alone, the target takes nothing.
    GameObject& first = target({3, 0, 10}, "Army", 20, nullptr, "First");
    GameObject& second = target({-3, 0, 10}, "Tank", 20, nullptr, "Second");
    GameObject& goal = target({0, 0, 10}, "Player", 20, nullptr, "Goal");
    GameObject& beyond = target({8, 0, 10}, "Army", 20, nullptr, "Beyond");
    GameObject& enemy = target({0, 0, 11}, "Enemy", 20, nullptr, "EnemyUnit");  // not on its layers
    Ref<GameObject> shell = fire(kKinds[2], {0, 0, 0}, &goal);
    for (int i = 0; i < 120 && shell; ++i) frames(1);
    EXPECT_EQ(hp(first), 20);
    EXPECT_EQ(hp(second), 15);
    EXPECT_EQ(hp(goal), 15);
    EXPECT_EQ(hp(beyond), 20);
    EXPECT_EQ(hp(enemy), 20);

    for (GameObject* go : {&first, &second, &beyond}) w.destroy(*go);
    frames(1);
    shell = fire(kKinds[2], {0, 0, 0}, &goal);
    for (int i = 0; i < 120 && shell; ++i) frames(1);
    EXPECT_EQ(hp(goal), 15);  // alone within 6 m: spared
}

TEST_F(Projectiles, AProjectileThatPassesIntoItsTargetWithinOneFrameStillHits) {
    // At 60 frames a second every projectile moves 0.42 m a frame, more than a
    // shell's ray; the move itself is part of the hit test.
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        GameObject& g = group({0, 0, 0});
        GameObject& goal = target({0, 0, 6}, k.side, 40, &g.transform());
        GameObject& other = target({4, 0, 6}, k.side, 40, &g.transform());
        Ref<GameObject> p = fire(k, {0, 0, 0}, &goal);
        for (int i = 0; i < 60 && p; ++i) frames(1);
        EXPECT_FALSE(p);
        EXPECT_LT(hp(goal) + hp(other), 80);
        w.destroy(g);
        frames(1);
    }
}

TEST_F(Projectiles, HitsInOneFrameAllSubtractAndHitPointsGoBelowZero) {
    GameObject& goal = target({0, 0, 5}, "Enemy", 1);
    std::vector<Ref<GameObject>> shots;
    for (float x : {-0.2f, 0.0f, 0.2f}) shots.push_back(fire(kKinds[0], {x, 0, 0}, &goal));
    int frame = 0;
    while (hp(goal) == 1 && frame++ < 60) frames(1);
    EXPECT_EQ(hp(goal), -2);
    frames(1);
    for (auto& s : shots) EXPECT_FALSE(s);
}

TEST_F(Projectiles, SoldierBulletKeepsOneLookAndDestroysTheOthers) {
    std::map<std::string, int> kept;
    GameObject& goal = target({0, 0, 30}, "Enemy");
    for (int i = 0; i < 40; ++i) {
        Ref<GameObject> p = fire(kKinds[0], {0, 0, 0}, &goal);
        frames(1);
        ASSERT_EQ(p->transform().child_count(), 1);
        GameObject& look = p->transform().child(0).game_object();
        EXPECT_TRUE(look.active_self());
        EXPECT_EQ(p->get_component<bulletctr>()->look(), &look);
        ++kept[look.name()];
        w.destroy(*p);
    }
    EXPECT_EQ(kept.size(), 2u);  // both tracers come up
}
