// The economy in the real main scene, headless from an input script: the
// commander walks along the first level's row of grey coins into the tent
// site; the stack and its counter grow coin by coin, the site takes them five
// a second, and the dump shows the site gone and its tent at the scene root.

#include "scenario.h"

#include "engine/core/log.h"
#include "engine/data/reflection.h"
#include "engine/ui/text.h"
#include "game/combat/dotmanager.h"
#include "game/combat/healthctr.h"
#include "game/economy/coincolid.h"
#include "game/economy/instantbox.h"
#include "game/level/ui_manager.h"

using namespace fftest;
using namespace ff;
using namespace game;

TEST(EconomyScene, WalkingOverCoinsIntoASiteBuildsItsTent) {
    Scenario s;
    // From the start at (0, -44) towards the first tent site at (-2.4, -34).
    s.script("0.50 stick -0.233 0.972\n"
             "2.22 stick 0 0\n");
    s.options.dump = (s.dir / "dump.json").string();
    int most_carried = 0, price_at_entry = -1;
    bool counter_followed = true, hint_moved = false;
    int open_slots = -1;
    s.each_frame = [&](World& w) {
        GameObject* commander = w.find_with_tag("Player");
        if (!commander) return;
        const auto* economy = commander->get_component<coincolid>();
        const int carried = economy->grisbug->child_count();
        most_carried = std::max(most_carried, carried);
        const Text* counter = w.find("Canvas/GrisPanel/GrisCount")->get_component<Text>();
        if (w.time.frame_count() > 2 && counter->text != std::to_string(carried)) counter_followed = false;
        if (GameObject* site = w.find("PlayerBase/Levels/Level0/Sites/TentSite0");
            site && price_at_entry < 0 && carried > 0)
            price_at_entry = site->get_component<instantbox>()->numbercointag;
        if (UiManager::instance) hint_moved = UiManager::instance->coing;
        if (auto* slots = w.find_object_of_type<dotmanager>()) open_slots = slots->dotlvl;
    };
    log::Memory log;
    ASSERT_EQ(s.run(6.0), 0);
    EXPECT_EQ(most_carried, 8);  // the whole row, on the back
    EXPECT_EQ(price_at_entry, 8);
    EXPECT_TRUE(counter_followed);
    EXPECT_TRUE(hint_moved);
    EXPECT_EQ(open_slots, 8);
    EXPECT_EQ(log.count("广告调用 : → nat"), 1);

    const nlohmann::json doc = read_json_file(s.options.dump);
    EXPECT_EQ(dumped(doc, "PlayerBase/Levels/Level0/Sites/TentSite0"), nullptr);
    EXPECT_NE(dumped(doc, "PlayerBase/Levels/Level0/Sites/DepotSite0"), nullptr);
    // The tent stands at the scene root where the site was (once its soldier
    // spawner runs it joins the player's base, which has not moved).
    glm::vec2 at{0};
    if (const nlohmann::json* tent = dumped(doc, "SoldierTent")) {
        at = {(*tent)["position"][0].get<float>(), (*tent)["position"][2].get<float>()};
    } else {
        const nlohmann::json* base = dumped(doc, "PlayerBase");
        const nlohmann::json* on_base = dumped(doc, "PlayerBase/SoldierTent");
        ASSERT_NE(on_base, nullptr) << "no tent";
        at = {(*base)["position"][0].get<float>() + (*on_base)["position"][0].get<float>(),
              (*base)["position"][2].get<float>() + (*on_base)["position"][2].get<float>()};
    }
    EXPECT_NEAR(at.x, -2.4f, 1e-3f);
    EXPECT_NEAR(at.y, -34.0f, 1e-3f);
    EXPECT_EQ((*component(*dumped(doc, "Canvas/GrisPanel/GrisCount"), "Text"))["text"], "0");
    EXPECT_EQ((*component(*dumped(doc, "Canvas/GoldPanel/GoldCount"), "Text"))["text"], "0");
    // The first tent moves the first level's guidance on to its next hint.
    EXPECT_FALSE((*dumped(doc, "Canvas/sahm2")).value("active", true));
    EXPECT_TRUE((*dumped(doc, "Canvas/sahm3")).value("active", true));
}

// The fight button shows while the commander stands in the fight zone, and
// the heal zone refills a wounded commander with its health bar showing.
TEST(EconomyScene, TheFightZoneShowsTheButtonAndTheHealZoneHeals) {
    Scenario s;
    s.script("0.50 stick 0.887 0.461\n"  // to the fight zone at (5, -41.4)
             "1.45 stick 0 0\n"
             "2.00 stick -1 0\n"  // on to the heal zone at (-5, -41.4)
             "3.67 stick 0 0\n");
    bool button_in_zone = false, button_after = true, bar_while_healing = false;
    int lowest = 1000, after = 0;
    s.each_frame = [&](World& w) {
        GameObject* commander = w.find_with_tag("Player");
        if (!commander) return;
        const double t = w.time.time();
        auto* hp = commander->get_component<healthctr>();
        if (t > 0.1 && t < 0.2) hp->health = 200;  // wounded before the walk
        if (t > 1.8 && t < 1.9) button_in_zone = w.find("Canvas/FightButton") != nullptr;
        if (t > 3.0 && t < 3.1) button_after = w.find("Canvas/FightButton") != nullptr;
        if (t > 0.3) lowest = std::min(lowest, hp->health);
        if (t > 4.5 && t < 4.6) {
            bar_while_healing = w.find("Canvas/HealthBar") != nullptr;
            after = hp->health;
        }
    };
    ASSERT_EQ(s.run(5.0), 0);
    EXPECT_TRUE(button_in_zone);
    EXPECT_FALSE(button_after);
    EXPECT_EQ(lowest, 200);
    EXPECT_GT(after, 230);  // one point a frame since the entry
    EXPECT_TRUE(bar_while_healing);
}
