// Soldier tents and tank depots: the soldiers of a pause, one at a time into
// the shared formation; a tank per depot per pause; nothing while a flag is
// being taken; the fight ends only when the player has no unit left.

#include "combat_world.h"
#include "engine/prefs/pref_store.h"
#include "game/combat/armycontroller.h"
#include "game/combat/dotmanager.h"
#include "game/combat/instantarmy.h"
#include "game/combat/player_units.h"
#include "game/combat/tankctr.h"
#include "game/combat/tankinstant.h"
#include "game/level/materailctr.h"
#include "game/level/progress_keys.h"

using namespace fftest;

namespace {

class Spawners : public CombatWorld {
protected:
    void SetUp() override {
        CombatWorld::SetUp();
        prefs().set_int(progress_keys::firsttime, 0);
        prefs().set_int(progress_keys::level, 1);  // no tutorial hints
        GameObject& base = w.create("PlayerBase");
        base.transform().set_position({0, 0, -20});
        ui->allmaterial = base.add_component<materailctr>();
        GameObject& formation = w.create("Formation", &base.transform());
        for (int i = 0; i < dotmanager::kMaxSlots; ++i) {
            GameObject& slot = w.create("Slot" + std::to_string(i), &formation.transform());
            slot.transform().set_local_position({-9.0f + 2.0f * (i % 10), 0, -2.0f * (i / 10)});
            slot.set_active(false);
        }
        dm = &formation.add_component<dotmanager>();
        frames(1);
    }
    instantarmy& tent(glm::vec3 at) {
        GameObject& t = w.create("Tent");
        t.transform().set_position(at);
        auto& a = t.add_component<instantarmy>();
        a.army = load_template_file("Soldier");
        return a;
    }
    tankinstant& depot(glm::vec3 at) {
        GameObject& d = w.create("Depot");
        d.transform().set_position(at);
        GameObject& park = w.create("Parking", &d.transform());
        park.transform().set_local_position({0, 0, -4});
        auto& t = d.add_component<tankinstant>();
        t.tank = load_template_file("Tank");
        t.tr = park.transform();
        return t;
    }
    int soldiers() const { return static_cast<int>(w.find_objects_of_type<armycontroller>().size()); }
    int tanks() const { return static_cast<int>(w.find_objects_of_type<tankctr>().size()); }
    dotmanager* dm = nullptr;
};

}  // namespace

// Soldier level 0: the first soldier after 1 s, then one every 2.5 s, slots
// handed out in order, and no more than the 8 open slots in one pause. The
// tent joins the base.
TEST_F(Spawners, TentFillsTheFormationOneSoldierAtATime) {
    instantarmy& t = tent({0, 0, -10});
    frames(1);
    EXPECT_EQ(t.transform().parent(), &ui->allmaterial->transform());
    EXPECT_EQ(t.transform().position(), glm::vec3(0, 0, -10));
    seconds(0.95f);
    EXPECT_EQ(soldiers(), 0);
    seconds(0.1f);
    ASSERT_EQ(soldiers(), 1);
    EXPECT_EQ(dm->dotvide, 1);
    EXPECT_NEAR(t.mytime, 2.5f, 0.1f);
    seconds(2.4f);
    EXPECT_EQ(soldiers(), 1);
    seconds(0.2f);
    EXPECT_EQ(soldiers(), 2);
    seconds(30);
    EXPECT_EQ(soldiers(), 8);
    EXPECT_EQ(dm->dotvide, 8);
    std::vector<int> slots;
    for (armycontroller* a : w.find_objects_of_type<armycontroller>()) slots.push_back(a->armypos);
    std::sort(slots.begin(), slots.end());
    EXPECT_EQ(slots, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));

    // A soldier level bought now opens two slots and the stopped tent goes on.
    prefs().set_int(progress_keys::solidlvl, 1);
    dm->editdot();
    seconds(5.1f);
    EXPECT_EQ(soldiers(), 10);
}

// Two tents fill the one formation twice as fast and share its counter.
TEST_F(Spawners, TwoTentsShareTheFormation) {
    tent({-3, 0, -10});
    tent({3, 0, -10});
    seconds(1.05f);
    EXPECT_EQ(soldiers(), 2);
    EXPECT_EQ(dm->dotvide, 2);
    seconds(12);
    EXPECT_EQ(soldiers(), 8);
    EXPECT_EQ(dm->dotvide, 8);
}

// During a fight the countdown stands still where it was, the counter is held
// at 0, and while a flag is being taken nothing is made at all.
TEST_F(Spawners, CountdownHoldsDuringAFightAndNothingIsMadeWhileAFlagFalls) {
    instantarmy& t = tent({0, 0, -10});
    seconds(2.3f);  // one soldier, then 1.25 s of the next countdown
    ASSERT_EQ(soldiers(), 1);
    const float half = t.mytime;
    ui->fightstart();
    seconds(0.5f);
    EXPECT_FLOAT_EQ(t.mytime, half);
    EXPECT_EQ(dm->dotvide, 0);
    EXPECT_TRUE(ui->fight);  // a soldier still stands

    ui->flagdown = true;  // the soldier removes itself; the tent ends the fight
    seconds(0.2f);
    EXPECT_EQ(soldiers(), 0);
    EXPECT_FALSE(ui->fight);
    seconds(3);
    EXPECT_EQ(soldiers(), 0);
    EXPECT_FLOAT_EQ(t.mytime, half);
    ui->flagdown = false;
    seconds(half - 0.05f);
    EXPECT_EQ(soldiers(), 0);
    seconds(0.1f);
    EXPECT_EQ(soldiers(), 1);
    EXPECT_EQ(dm->dotvide, 1);  // the new pause fills from slot 0
}

// A depot makes one tank as it is built, none more in that pause, and one
// after each fight, which drives to its parking point.
TEST_F(Spawners, DepotMakesOneTankPerPause) {
    tent({-6, 0, -10});
    tankinstant& d = depot({6, 0, -10});
    frames(2);
    ASSERT_EQ(tanks(), 1);
    EXPECT_TRUE(d.onetime);
    tankctr* tank = w.find_objects_of_type<tankctr>()[0];
    EXPECT_EQ(tank->v, glm::vec3(6, 0, -14));
    seconds(3);
    EXPECT_EQ(tanks(), 1);
    ui->fightstart();
    frames(2);
    EXPECT_FALSE(d.onetime);
    ui->flagdown = true;  // the units go; the fight ends; no tank while it is set
    seconds(0.5f);
    EXPECT_EQ(tanks(), 0);
    EXPECT_FALSE(ui->fight);
    EXPECT_FALSE(d.onetime);
    ui->flagdown = false;
    frames(2);
    EXPECT_EQ(tanks(), 1);
}

// The fight goes on while a single tank stands; with no tent at all nothing
// ends it.
TEST_F(Spawners, FightEndsOnlyWithTheLastUnitAndOnlyThroughATent) {
    tent({-6, 0, -10});
    depot({6, 0, -10});
    frames(2);
    ui->fightstart();
    seconds(1);
    ASSERT_EQ(soldiers(), 0);
    ASSERT_EQ(tanks(), 1);
    EXPECT_TRUE(ui->fight);
    w.destroy(w.find_objects_of_type<tankctr>()[0]->game_object());
    frames(2);
    EXPECT_FALSE(ui->fight);

    for (instantarmy* a : w.find_objects_of_type<instantarmy>()) w.destroy(a->game_object());
    for (tankinstant* d : w.find_objects_of_type<tankinstant>()) w.destroy(d->game_object());
    frames(1);
    ui->fightstart();
    seconds(1);
    EXPECT_TRUE(ui->fight);
}

// The units the tents count keep themselves on the list: a hidden unit, a
// switched-off behaviour or one moved under another object is no longer
// counted from the next frame, and counts again once back; a unit that is
// gone leaves no empty entry behind.
TEST_F(Spawners, TheTentsCountOnlyLiveUnitsAtTheRoot) {
    GameObject& soldier = spawn("Soldier", {0, 1, -10});
    GameObject& tank = spawn("Tank", {4, 0, -10});
    std::vector<Ref<armycontroller>> s;
    std::vector<Ref<tankctr>> t;
    auto counted = [&] {
        frames(1);
        w.system<PlayerUnits>().fill(s, t);
        return std::pair(static_cast<int>(s.size()), static_cast<int>(t.size()));
    };
    EXPECT_EQ(counted(), std::pair(1, 1));
    soldier.set_active(false);
    tank.get_component<tankctr>()->set_enabled(false);
    EXPECT_EQ(counted(), std::pair(0, 0));
    soldier.set_active(true);
    tank.get_component<tankctr>()->set_enabled(true);
    EXPECT_EQ(counted(), std::pair(1, 1));
    soldier.transform().set_parent(&tank.transform(), true);
    EXPECT_EQ(counted(), std::pair(0, 1));
    soldier.transform().set_parent(nullptr, true);
    w.destroy(tank);
    EXPECT_EQ(counted(), std::pair(1, 0));
    EXPECT_TRUE(s[0]);
}
