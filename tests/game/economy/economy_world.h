#pragma once
// The level scene of the game tests with the commander's economy: a body,
// a solid capsule, the two stack anchors and `coincolid`; the level
// controller's coin counts and fight button; coins, build sites, the
// soldier-level site, zones and the formation made on demand. The commander
// is moved by teleporting it; contacts come from the real physics.

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/text_mesh.h"
#include "game/combat/dotmanager.h"
#include "game/economy/coincolid.h"
#include "game/economy/goldbug.h"
#include "game/economy/goldcoin.h"
#include "game/economy/griscoin.h"
#include "game/economy/instantbox.h"
#include "game/economy/solidlvlup.h"
#include "game/level_scene.h"

#include <string>

namespace fftest {

inline void add_economy(World& w, GameObject& commander) {
    auto& rb = commander.add_component<Rigidbody>();
    rb.use_gravity = false;
    auto& capsule = commander.add_component<CapsuleCollider>();
    capsule.radius = 0.4f;
    capsule.height = 1.9f;
    capsule.center = {0, 1, 0};
    Transform& grey = w.create("grisbug", &commander.transform()).transform();
    grey.set_local_position({-0.18f, 0.85f, -0.32f});
    Transform& gold = w.create("goldbug", &commander.transform()).transform();
    gold.set_local_position({0.18f, 0.85f, -0.32f});
    gold.game_object().add_component<goldbug>().grisbug = grey;
    auto& economy = commander.add_component<coincolid>();
    economy.grisbug = grey;
    economy.goldbug = gold;
}

class EconomyWorld : public LevelWorld {
public:
    explicit EconomyWorld(int level = 0) : LevelWorld(8, level, add_economy) {
        GameObject& canvas = *w.find("Canvas");
        ui().griscount = w.create("GrisCount", &canvas.transform()).add_component<Text>();
        ui().goldcount = w.create("GoldCount", &canvas.transform()).add_component<Text>();
        GameObject& button = w.create("FightButton", &canvas.transform());
        button.set_active(false);
        ui().buttonfight = button;
        park();
    }

    GameObject& commander() { return *w.find_with_tag("Player"); }
    coincolid& economy() { return *commander().get_component<coincolid>(); }
    Transform& grey_stack() { return *economy().grisbug; }
    Transform& gold_stack() { return *economy().goldbug; }
    int health() const {
        return const_cast<EconomyWorld*>(this)->commander().get_component<healthctr>()->health;
    }
    void set_health(int hp) { commander().get_component<healthctr>()->health = hp; }

    // Puts the commander at `p` (and lets the physics see it).
    void put(glm::vec3 p) {
        teleport(p);
        w.step(kStep);
    }
    void teleport(glm::vec3 p) { commander().transform().set_position(p); }
    void park() { put({0, 0, -30}); }

    // A coin lying at `p`; `trigger`: its collider is a trigger.
    GameObject& coin(const std::string& kind, glm::vec3 p, bool trigger = false) {
        GameObject& c = w.create(kind);
        c.set_tag(kind);
        c.transform().set_position(p);
        auto& box = c.add_component<MeshCollider>();
        box.size = {0.5f, 0.1f, 0.5f};
        box.is_trigger = trigger;
        if (kind == "griscoin") c.add_component<griscoin>();
        else c.add_component<goldcoin>();
        return c;
    }
    // `n` coins of a kind already on the commander's stack.
    void carry(const std::string& kind, int n) {
        for (int i = 0; i < n; ++i) {
            GameObject& c = coin(kind, {0, 0, 0});
            c.get_component<Collider>()->set_enabled(false);  // as a pickup leaves it
            c.transform().set_parent(kind == "griscoin" ? &grey_stack() : &gold_stack(), false);
        }
    }

    // A trigger zone of 3 × 2 × 3 m at `p` with `tag`.
    GameObject& zone(const std::string& tag, glm::vec3 p) {
        GameObject& z = w.create(tag + "Zone");
        z.set_tag(tag);
        z.transform().set_position(p);
        auto& box = z.add_component<BoxCollider>();
        box.size = {3, 2, 3};
        box.center = {0, 1, 0};
        box.is_trigger = true;
        return z;
    }
    // A build site whose label reads `label`, building a hidden "Tent"; it has
    // run once when this returns.
    instantbox& site(const std::string& label, glm::vec3 p) {
        GameObject& z = zone("instantbox", p);
        auto& site = z.add_component<instantbox>();
        site.numbertag = w.create("Price", &z.transform()).add_component<Text>();
        site.numbertag->text = label;
        GameObject& target = w.create("Target", &z.transform());
        target.set_tag("tagneeded");
        target.transform().set_local_position({0, 1.5f, 0});
        site.tagbug = target.transform();
        GameObject& tent = w.create("Tent", &z.transform());
        tent.transform().set_local_position({0.5f, 0, 0.25f});
        tent.set_active(false);
        site.gm = tent;
        w.step(kStep);  // the site reads its price when it first runs
        return site;
    }
    solidlvlup& soldier_site(glm::vec3 p) {
        GameObject& z = zone("solidlvl", p);
        auto& site = z.add_component<solidlvlup>();
        site.numbertag = w.create("Price", &z.transform()).add_component<TextMesh>();
        GameObject& target = w.create("Target", &z.transform());
        target.set_tag("tagneeded");
        site.tagbug = target.transform();
        w.step(kStep);
        return site;
    }
    dotmanager& formation() {
        GameObject& go = w.create("Formation");
        for (int i = 0; i < 40; ++i) w.create("slot", &go.transform()).set_active(false);
        return go.add_component<dotmanager>();
    }
    int open_slots(const dotmanager& dm) {
        int n = 0;
        for (Transform* c : dm.transform().children()) n += c->game_object().active_self();
        return n;
    }
};

}  // namespace fftest
