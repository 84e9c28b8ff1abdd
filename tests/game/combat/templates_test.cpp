// The armies' templates: the child layout the units and shells rely on, the
// animator states, and layers and masks that let each side see only the other.

#include "combat_world.h"
#include "game/combat/armycontroller.h"
#include "game/combat/bulletctr.h"
#include "game/combat/bullettank.h"
#include "game/combat/bullettankenem.h"
#include "game/combat/destroymyobj.h"
#include "game/combat/enemplacectr.h"
#include "game/combat/enemyarmy.h"
#include "game/combat/tankctr.h"
#include "game/combat/tankenem.h"

using namespace fftest;

namespace {

// Each mask serves twice: as the set a side's own units must belong to, and as the exact set the
// opposing units and their shots must aim at. A layer added to one side therefore has to appear
// here and in the other side's templates.
const LayerMask kPlayerSide = LayerMask::from_names({"Player", "Army", "Tank"});
const LayerMask kEnemySide = LayerMask::from_names({"Enemy", "EnemyTank"});

class Templates : public CombatWorld {};

// Checks the object's own active flag, so an effect under an active unit still has to be switched
// off itself. Both checks are non-fatal, and the path in the message tells which child failed.
void expect_effect(const GameObject& effect) {
    EXPECT_FALSE(effect.active_self()) << effect.path();
    EXPECT_TRUE(effect.get_component<destroymyobj>()) << effect.path();
}

}  // namespace

TEST_F(Templates, UnitsHaveTheirBodyAndTwoDeathEffectsAndSeeOnlyTheOtherSide) {
    struct Case {
        const char* name;
        const char* layer_name;
        bool player;
    };
    for (const Case& c : {Case{"Soldier", "Army", true}, Case{"Tank", "Tank", true},
                          Case{"EnemySoldier", "Enemy", false}, Case{"EnemyTank", "EnemyTank", false}}) {
        SCOPED_TRACE(c.name);
        GameObject& u = spawn(c.name, {0, 0, 0});
        EXPECT_EQ(u.layer(), layer(c.layer_name));
        EXPECT_TRUE(u.get_component<healthctr>());
        EXPECT_TRUE(u.get_component<Collider>());
        // Fatal, because children 0 to 2 are read by index right below.
        ASSERT_GE(u.transform().child_count(), 3);
        EXPECT_TRUE(u.transform().child(0).game_object().active_self());
        expect_effect(u.transform().child(1).game_object());
        expect_effect(u.transform().child(2).game_object());
        const LayerMask own = c.player ? kPlayerSide : kEnemySide;
        const LayerMask other = c.player ? kEnemySide : kPlayerSide;
        EXPECT_TRUE(own.contains(u.layer()));
        TemplateRef shot;
        LayerMask lr;
        // A unit is expected to carry one of the four behaviours, so the lookups that find nothing
        // leave both variables alone. If none matches, shot stays unset and the assertion further
        // down ends the test before it is dereferenced.
        if (auto* s = u.get_component<armycontroller>()) shot = s->bullet, lr = s->lr;
        if (auto* s = u.get_component<tankctr>()) {
            shot = s->bullet, lr = s->lr;
            ASSERT_TRUE(s->pos);
            EXPECT_TRUE(s->pos->is_child_of(u.transform().child(0)));  // the muzzle moves with the body
        }
        if (auto* s = u.get_component<enemyarmy>()) shot = s->bullet, lr = s->lr;
        if (auto* s = u.get_component<tankenem>()) shot = s->bullet, lr = s->lr;
        // Compares whole masks rather than testing for overlap: a missing opposing layer fails,
        // and so does an extra layer from the unit's own side.
        EXPECT_EQ(lr.bits, other.bits);  // the enemy's includes the commander
        ASSERT_TRUE(shot);
        // The shot carries its own mask, separate from the shooter's, so it is instantiated to
        // read that too. Both objects are destroyed at the end of the case, with no frame run in
        // between here.
        GameObject& p = w.instantiate(*shot);
        LayerMask layer_mask;
        if (auto* b = p.get_component<bulletctr>()) layer_mask = b->layer;
        if (auto* b = p.get_component<bullettank>()) layer_mask = b->layer;
        if (auto* b = p.get_component<bullettankenem>()) layer_mask = b->layer;
        EXPECT_EQ(layer_mask.bits, other.bits);
        w.destroy(u);
        w.destroy(p);
    }
}

TEST_F(Templates, SoldiersHaveTheFourStatesAndShellsTheirImpactAsChild1) {
    for (const char* name : {"Soldier", "EnemySoldier"}) {
        GameObject& u = spawn(name, {0, 0, 0});
        auto* animator = u.transform().child(0).game_object().get_component<Animator>();
        // Stops before the state lookups, which go through both pointers.
        ASSERT_TRUE(animator && animator->controller) << name;
        for (const char* s : {"idle", "run", "fire", "firerun"})
            EXPECT_TRUE(animator->controller->find(s)) << s;
    }
    for (const char* name : {"Bullet", "EnemyBullet", "Shell", "EnemyShell"}) {
        GameObject& p = spawn(name, {0, 0, 0});
        // Shells need one child more than bullets because child 1 is their impact: 3 children less
        // the impact still leaves two looks.
        const bool shell = std::string(name).find("Shell") != std::string::npos;
        EXPECT_GE(p.transform().child_count(), shell ? 3 : 2) << name;  // two or more looks
        if (shell) {
            GameObject& impact = p.transform().child(1).game_object();
            expect_effect(impact);
            EXPECT_TRUE(impact.get_component_in_children<ParticleBurst>(true));
        }
    }
}

TEST_F(Templates, EnemyGroupsHoldTheirStandingPointsFirstAndThreeToTenSoldiers) {
    // The numbers in the names are not checked; every group only has to fall within 3 to 10
    // soldiers.
    for (const char* name : {"EnemyGroup3", "EnemyGroup6", "EnemyGroup10", "EnemyGroupTank"}) {
        SCOPED_TRACE(name);
        GameObject& g = spawn(name, {0, 0, 0});
        EXPECT_EQ(g.tag(), "enemzone");
        EXPECT_TRUE(g.get_component<enemplacectr>());
        int soldiers = 0;
        // Starts at 1 because child 0 holds the standing points, which have no health.
        for (int i = 1; i < g.transform().child_count(); ++i) {
            GameObject& unit = g.transform().child(i).game_object();
            EXPECT_TRUE(unit.get_component<healthctr>());
            // Adds 1 for a soldier and 0 for a unit with another behaviour, which still needs
            // health but takes no part in the limits below.
            soldiers += unit.get_component<enemyarmy>() != nullptr;
        }
        EXPECT_GE(soldiers, 3);
        EXPECT_LE(soldiers, 10);
        // Spare points are allowed: 6 soldiers pass with 6 points or more and fail with 5.
        EXPECT_GE(g.transform().child(0).child_count(), soldiers);  // a point for each soldier
    }
}
