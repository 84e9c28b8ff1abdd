// Enemy flags: who may take one and when, the decision between an
// intermediate and the last flag, the two taking sequences, the win and the
// restart after a death, and the last hint of the first level.

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/log.h"
#include "engine/data/reflection.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "game/level/flagctr.h"
#include "game/level/materailctr.h"
#include "game/level_scene.h"

#include <gtest/gtest.h>

using namespace fftest;

namespace {

constexpr int kFronts = 8;

glm::vec3 flag_position(int front) { return {1.0f, 0, 10.0f + 12.0f * front}; }

void make_touchable(World&, GameObject& commander) {
    commander.add_component<Rigidbody>();
    commander.add_component<SphereCollider>().radius = 0.4f;
    commander.transform().set_position({0, 0, -30});
}

// The base, eight fronts (front 0 shown, 1..7 in flapenempos), each a parent
// holding its flag and one guard; the taken colour and the win effect.
void build_fronts(World& w, UiManager& ui) {
    auto& sm = *w.find("SoundManager")->get_component<SoundManager>();
    for (const char* name : {"flag", "win", "wingame"}) sm.sounds.push_back(sound(name, 3.0f));
    ui.green = Material::create({0.2f, 0.8f, 0.2f, 1});
    GameObject& win = w.create("WinEffect");
    win.set_active(false);
    ui.wineffect = win;
    GameObject& ref = w.create("BaseReference");
    GameObject& base = w.create("PlayerBase");
    base.transform().set_position({0, 0, -40});
    ref.transform().set_position({0, 0, -40});
    ui.allmaterial = base.add_component<materailctr>();
    ui.allmaterial->tr = ref.transform();

    auto controller = AnimatorController::from_json(nlohmann::json::parse(R"({
        "default": "up",
        "states": {"up": {"loop": true, "tracks": []}, "flaganim": {"length": 2, "tracks": []}}
    })"));
    auto enemy_red = Material::create({0.8f, 0.1f, 0.1f, 1});
    for (int i = 0; i < kFronts; ++i) {
        GameObject& front = w.create("Front" + std::to_string(i));
        GameObject& holder = w.create("Holder", &front.transform());
        holder.transform().set_position(flag_position(i));
        GameObject& flag = w.create("Flag", &holder.transform());
        flag.add_component<BoxCollider>().is_trigger = true;
        flag.add_component<flagctr>();
        GameObject& banner = w.create("Banner", &flag.transform());
        banner.add_component<Animator>().controller = controller;
        banner.add_component<MeshRenderer>().material = enemy_red;
        w.create("Guard", &holder.transform());
        if (i > 0) {
            front.set_active(false);
            ui.flapenempos.push_back(front);
        }
    }
}

class Flags : public ::testing::Test {
protected:
    void open(int level, int flags = 0) {
        lw.reset();
        lw = std::make_unique<LevelWorld>(5, level, make_touchable, build_fronts);
        prefs().set_int("flaglvl", flags);
    }
    World& w() { return lw->w; }
    UiManager& ui() { return lw->ui(); }
    GameObject* holder(int front) { return w().find("Front" + std::to_string(front) + "/Holder"); }
    GameObject* flag(int front) { return w().find("Front" + std::to_string(front) + "/Holder/Flag"); }
    // Destroys what guards the flag of a front.
    void clear(int front) {
        w().destroy(w().find("Front" + std::to_string(front) + "/Holder/Guard"));
        w().run_frames(2, kStep);  // gone at the end of the first
    }
    Transform& commander() { return w().find("Commander")->transform(); }
    // The commander walks into (or out of) the flag of a front.
    void enter(int front) {
        commander().set_position(flag_position(front));
        lw->wait(0.05f);
    }
    void leave() {
        commander().set_position({0, 0, -30});
        lw->wait(0.05f);
    }
    int stored(const char* key) { return prefs().get_int(key); }

    std::unique_ptr<LevelWorld> lw;
};

}  // namespace

TEST_F(Flags, DecisionByLevelAndFlagsTakenInThisLoad) {
    enum Outcome { Last, Intermediate, Nothing };
    struct Case {
        int level, taken;
        Outcome outcome;
    };
    for (const Case& c : {Case{0, 0, Last}, Case{3, 3, Last}, Case{2, 3, Nothing}, Case{10, 7, Last},
                          Case{10, 6, Intermediate}, Case{3, 1, Intermediate}, Case{7, 7, Last}}) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << ", taken " << c.taken);
        open(c.level, 5);
        ui().flagcount = c.taken;
        clear(0);
        enter(0);
        EXPECT_TRUE(flag(0)->get_component<flagctr>()->taken());
        lw->wait(2.6f);
        EXPECT_EQ(stored("flaglvl"), c.outcome == Nothing ? 5 : 6);
        EXPECT_EQ(ui().wineffect->active_self(), c.outcome == Last);
        EXPECT_EQ(ui().flagdown, c.outcome == Intermediate);
        EXPECT_EQ(ui().flagcount, c.taken + (c.outcome == Intermediate));
        lw->wait(4.0f);
        EXPECT_EQ(stored("level"), c.level + (c.outcome == Last));
        EXPECT_EQ(lw->scene->loads, c.outcome == Last ? 2 : 1);
        lw.reset();
    }
}

TEST_F(Flags, OnlyTheCommanderOnlyWhenAloneOnlyOnEntering) {
    open(1);
    log::Memory log;
    // A soldier walking in is only logged.
    GameObject& soldier = w().create("Soldier");
    soldier.add_component<Rigidbody>();
    soldier.add_component<SphereCollider>().radius = 0.4f;
    soldier.transform().set_position({0, 0, -30});
    clear(0);
    soldier.transform().set_position(flag_position(0));
    lw->wait(0.05f);
    EXPECT_EQ(log.count("eeeen"), 1);
    EXPECT_FALSE(flag(0)->get_component<flagctr>()->taken());
    w().destroy(soldier);

    // The commander at a guarded flag: nothing; standing there while the
    // guard goes: still nothing; leaving and coming back takes it.
    enter(1);  // front 1 is hidden: no contact at all
    leave();
    ui().flapenempos[0]->set_active(true);
    enter(1);
    EXPECT_FALSE(flag(1)->get_component<flagctr>()->taken());
    clear(1);
    lw->wait(0.5f);
    EXPECT_FALSE(flag(1)->get_component<flagctr>()->taken());
    leave();
    enter(1);
    EXPECT_TRUE(flag(1)->get_component<flagctr>()->taken());
    // In and out again at once: still one routine, one flag counted.
    leave();
    enter(1);
    lw->wait(3.0f);
    EXPECT_EQ(stored("flaglvl"), 1);
}

TEST_F(Flags, IntermediateFlagOpensTheNextFrontAndMovesTheBase) {
    open(2);
    clear(0);
    enter(0);
    auto& banner = flag(0)->transform().child(0).game_object();
    EXPECT_EQ(banner.get_component<Animator>()->current_state(), "flaganim");
    EXPECT_TRUE(lw->effect("flag").is_playing());
    EXPECT_NE(banner.get_component<MeshRenderer>()->material, ui().green);
    lw->wait(1.0f);
    EXPECT_EQ(banner.get_component<MeshRenderer>()->material, ui().green);
    EXPECT_EQ(stored("flaglvl"), 0);
    lw->wait(1.0f);
    EXPECT_EQ(stored("flaglvl"), 1);
    EXPECT_EQ(ui().flaglvl->text, "1");
    EXPECT_TRUE(lw->effect("win").is_playing());
    EXPECT_FALSE(ui().flagdown);
    EXPECT_FALSE(ui().flapenempos[0]->active_self());
    lw->wait(0.5f);
    EXPECT_TRUE(ui().flagdown);
    EXPECT_EQ(ui().flagcount, 1);
    EXPECT_TRUE(ui().flapenempos[0]->active_self());
    EXPECT_FALSE(ui().flapenempos[1]->active_self());
    EXPECT_EQ(ui().allmaterial->v, flag_position(0));
    EXPECT_TRUE(ui().allmaterial->go);
    EXPECT_TRUE(flag(0));
    lw->wait(1.5f);
    EXPECT_GT(ui().allmaterial->transform().position().z, flag_position(0).z - 0.3f);
    EXPECT_FALSE(ui().allmaterial->go);
    EXPECT_FALSE(ui().flagdown);
    EXPECT_FALSE(holder(0)->transform().child_count() > 0 && flag(0));
    EXPECT_EQ(lw->scene->loads, 1);
}

// Level 3: three intermediate flags and the fourth wins; four flags counted.
// A death after two flags restarts at front 0 with both still counted.
TEST_F(Flags, LevelThreeTakesFourFlagsAndADeathRestartsAtTheFirstFront) {
    open(3);
    for (int front = 0; front < 2; ++front) {
        clear(front);
        enter(front);
        leave();
        lw->wait(4.1f);
    }
    EXPECT_EQ(ui().flagcount, 2);
    EXPECT_TRUE(ui().flapenempos[1]->active_self());
    ui().losegm();
    lw->wait(4.1f);
    EXPECT_EQ(lw->scene->loads, 2);
    EXPECT_EQ(ui().flagcount, 0);
    EXPECT_FALSE(ui().flapenempos[0]->active_self());
    EXPECT_EQ(stored("flaglvl"), 2);
    EXPECT_EQ(stored("level"), 3);

    for (int front = 0; front < 4; ++front) {
        SCOPED_TRACE(front);
        clear(front);
        enter(front);
        leave();
        lw->wait(front < 3 ? 4.1f : 2.1f);
    }
    EXPECT_TRUE(ui().wineffect->active_self());
    EXPECT_TRUE(lw->effect("wingame").is_playing());
    EXPECT_EQ(stored("flaglvl"), 6);
    EXPECT_EQ(ui().flagcount, 3);
    EXPECT_EQ(stored("level"), 3);
    lw->wait(4.0f);
    EXPECT_EQ(lw->scene->loads, 3);
    EXPECT_EQ(stored("level"), 4);
}

TEST_F(Flags, FirstLevelShowsTheLastHintOnceTheFlagStandsAlone) {
    open(0);
    lw->wait(0.2f);
    EXPECT_FALSE(ui().sahm4->active_self());
    clear(0);
    EXPECT_TRUE(ui().sahm4->active_self());

    // From level 1 on the hints are gone and nothing is shown.
    open(1);
    clear(0);
    EXPECT_FALSE(ui().sahm4);
}

TEST_F(Flags, WinAtOnceLogsStoresAndReloads) {
    open(4);
    log::Memory log;
    flag(0)->get_component<flagctr>()->wingm();
    w().step(kStep);
    EXPECT_EQ(log.count("win"), 1);
    EXPECT_EQ(stored("level"), 5);
    EXPECT_EQ(lw->scene->loads, 2);
}
