// Frame cost of the economy, headless, one 60 Hz World::step:
//   BM_EconomyFrame/1   300 coins lying on the field (grey and gold, each with
//                       its behaviour and collider), 30 grey and 30 gold coins
//                       on the commander's stacks, the gold anchor riding on
//                       the grey stack, the commander walking under the stick
//                       with its body, pickup trigger and `coincolid`, a heal
//                       zone it crosses, two build sites
//   BM_EconomyFrame/0   the same objects without the economy's behaviours
// The difference is what the economy costs a frame.

#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/pref_store.h"
#include "engine/ui/text.h"
#include "game/combat/healthctr.h"
#include "game/economy/coincolid.h"
#include "game/economy/goldbug.h"
#include "game/economy/goldcoin.h"
#include "game/economy/griscoin.h"
#include "game/economy/instantbox.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

using namespace ff;
using namespace game;

namespace {

GameObject& make_coin(World& w, bool gold, glm::vec3 at, Transform* parent, bool economy) {
    GameObject& c = w.create(gold ? "GoldCoin" : "GrisCoin", parent);
    c.set_tag(gold ? "goldcoin" : "griscoin");
    c.transform().set_local_position(at);
    c.transform().set_local_scale({0.55f, 0.04f, 0.55f});
    c.add_component<MeshCollider>().size = {1, 2, 1};
    if (economy) {
        if (gold) c.add_component<goldcoin>();
        else c.add_component<griscoin>();
    }
    return c;
}

void build(World& w, bool economy) {
    GameObject& field = w.create("Level");
    for (int i = 0; i < 300; ++i) {
        const float x = -9.5f + static_cast<float>(i % 20);
        const float z = 5.0f + static_cast<float>(i / 20) * 1.2f;
        make_coin(w, i % 3 == 0, {x, 0.04f, z}, &field.transform(), economy);
    }
    GameObject& commander = w.create("Commander");
    commander.set_tag("Player");
    commander.transform().set_position({1.8f, 0, -12});
    commander.add_component<Rigidbody>();
    auto& capsule = commander.add_component<CapsuleCollider>();
    capsule.radius = 0.4f;
    capsule.height = 1.9f;
    capsule.center = {0, 1, 0};
    commander.add_component<healthctr>().health = 250;
    GameObject& pickup = w.create("Pickup", &commander.transform());
    auto& sphere = pickup.add_component<SphereCollider>();
    sphere.is_trigger = true;
    sphere.radius = 1.0f;
    Transform& grey = w.create("grisbug", &commander.transform()).transform();
    Transform& gold = w.create("goldbug", &commander.transform()).transform();
    grey.set_local_position({-0.18f, 0.85f, -0.32f});
    gold.set_local_position({0.18f, 0.85f, -0.32f});
    for (int i = 0; i < 30; ++i) {
        make_coin(w, false, {0, 0.1f * i, 0}, &grey, economy).get_component<Collider>()->set_enabled(false);
        make_coin(w, true, {0, 0.1f * i, 0}, &gold, economy).get_component<Collider>()->set_enabled(false);
    }
    GameObject& heal = w.create("HealZone");
    heal.set_tag("heal");
    heal.transform().set_position({0, 0, -12});
    auto& zone = heal.add_component<BoxCollider>();
    zone.is_trigger = true;
    zone.size = {3.6f, 2, 3.6f};
    for (int s = 0; s < 2; ++s) {
        GameObject& site = w.create("Site");
        site.set_tag("instantbox");
        site.transform().set_position({s ? 6.0f : -6.0f, 0, 0});
        auto& box = site.add_component<BoxCollider>();
        box.is_trigger = true;
        box.size = {3, 2, 3};
        GameObject& target = w.create("Target", &site.transform());
        target.set_tag("tagneeded");
        if (economy) {
            auto& ib = site.add_component<instantbox>();
            ib.numbertag = w.create("Price", &site.transform()).add_component<Text>();
            ib.numbertag->text = "1000";
            ib.tagbug = target.transform();
        }
    }
    if (economy) {
        gold.game_object().add_component<goldbug>().grisbug = grey;
        auto& cc = commander.add_component<coincolid>();
        cc.grisbug = grey;
        cc.goldbug = gold;
    }
}

void BM_EconomyFrame(benchmark::State& state) {
    open_prefs_in_memory();
    World w;
    build(w, state.range(0) != 0);
    w.run_frames(10);
    Transform& commander = w.find("Commander")->transform();
    Rigidbody& body = *commander.game_object().get_component<Rigidbody>();
    float angle = 0;
    for (auto _ : state) {
        // 3 m/s on a circle of 1 m round the heal zone's edge, clear of the
        // coins and sites: in and out of the zone.
        angle += 0.05f;
        body.velocity = glm::vec3(std::cos(angle), 0, -std::sin(angle)) * 3.0f;
        w.step(1.0f / 60.0f);
    }
    state.counters["stacked"] = static_cast<double>(commander.find("grisbug")->child_count() +
                                                    commander.find("goldbug")->child_count());
    close_prefs();
}
BENCHMARK(BM_EconomyFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
