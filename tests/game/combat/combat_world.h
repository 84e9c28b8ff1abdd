#pragma once
// A small battlefield built in code for the armies' tests: flat walkable
// ground, a level controller (its `fight` and `flagdown` set by the test),
// the real unit and projectile templates from assets/templates, simple
// targets (a box collider on a layer with hit points) and enemy groups.

#include "engine/anim/animator.h"
#include "engine/app/runner.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/data/scene_file.h"
#include "engine/nav/nav_mesh_world.h"
#include "engine/nav/nav_walkable.h"
#include "engine/physics/collider.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/physics_settings.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/particle_burst.h"
#include "game/combat/healthctr.h"
#include "game/game_types.h"
#include "game/level/ui_manager.h"

#include <gtest/gtest.h>

#include <string>

namespace fftest {

using namespace ff;
using namespace game;

inline constexpr float kFrame = 1.0f / 60.0f;

inline int layer(const char* name) { return layer_from_name(name); }

class CombatWorld : public ::testing::Test {
protected:
    void SetUp() override {
        static const bool once = [] {
            register_engine_types();
            game::register_game_types();
            physics_settings();
            return true;
        }();
        (void)once;
        open_prefs_in_memory();
        ff::random().set_seed(11);
        GameObject& ground = w.create("Ground");
        ground.add_component<NavWalkable>().size = {80, 0, 80};
        ui = &w.create("UiManager").add_component<UiManager>();
        w.system<NavMeshWorld>().build();
    }
    void TearDown() override { close_prefs(); }

    // A copy of a template from assets/templates at a position, no rotation.
    GameObject& spawn(const std::string& name, glm::vec3 at, Transform* parent = nullptr) {
        return w.instantiate(*load_template_file(name), at, glm::quat(1, 0, 0, 0), parent);
    }
    // A unit stand-in: a 1 × 2 × 1 box on `layer_name` with `hp` hit points.
    GameObject& target(glm::vec3 at, const char* layer_name, int hp = 20, Transform* parent = nullptr,
                       const char* name = "Target") {
        GameObject& t = w.create(name, parent);
        t.transform().set_position(at);
        t.set_layer(layer(layer_name));
        auto& box = t.add_component<BoxCollider>();
        box.size = {1, 2, 1};
        box.center = {0, 1, 0};
        t.add_component<healthctr>().health = hp;
        return t;
    }
    // An enemy group root (tag "enemzone") with its slot holder as child 0.
    GameObject& group(glm::vec3 at, const char* name = "Group") {
        GameObject& g = w.create(name);
        g.set_tag("enemzone");
        g.transform().set_position(at);
        w.create("Points", &g.transform());
        return g;
    }
    static int hp(const GameObject& unit) { return unit.get_component<healthctr>()->health; }
    static std::string state(const GameObject& unit) {
        return unit.transform().child(0).game_object().get_component<Animator>()->current_state();
    }
    void frames(int n) { w.run_frames(n, kFrame); }
    void seconds(float s) { frames(static_cast<int>(s / kFrame + 0.5f)); }
    // Root objects of a name.
    int roots_named(const std::string& name) const {
        int n = 0;
        for (GameObject* go : w.roots())
            if (go->name() == name && !go->is_being_destroyed()) ++n;
        return n;
    }

    World w;
    UiManager* ui = nullptr;
};

}  // namespace fftest
