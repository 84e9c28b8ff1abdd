#pragma once
// Test doubles for physics: a behaviour that writes every contact callback it
// receives into one shared journal ("enter zone<-ball": the zone's behaviour
// was told that the ball entered), and small builders for bodies and zones.

#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_settings.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace fftest {

struct ContactJournal {
    std::vector<std::string> lines;
    int count(const std::string& s) const {
        int n = 0;
        for (auto& l : lines) n += l == s;
        return n;
    }
    bool has(const std::string& s) const { return count(s) > 0; }
};

class ContactLog : public ff::Behaviour {
public:
    ContactJournal* journal = nullptr;
    std::vector<ff::Collision> collisions;
    // The other object's name at each hit: it may be gone by the time a test reads them.
    std::vector<std::string> hit_names;
    // Optional reactions, run after the line is written.
    std::function<void(ff::Collider&)> on_enter, on_exit;
    std::function<void(ff::Collision&)> on_hit;

    void on_trigger_enter(ff::Collider& other) override {
        write("enter", other);
        if (on_enter) on_enter(other);
    }
    void on_trigger_exit(ff::Collider& other) override {
        write("exit", other);
        if (on_exit) on_exit(other);
    }
    void on_collision_enter(ff::Collision& c) override {
        write("hit", *c.collider);
        collisions.push_back(c);
        hit_names.push_back(c.collider->game_object().name());
        if (on_hit) on_hit(c);
    }

private:
    void write(const char* what, ff::Collider& other) {
        if (journal)
            journal->lines.push_back(std::string(what) + " " + game_object().name() + "<-" +
                                     other.game_object().name());
    }
};

// A fixture: a world stepping one physics step (0.02 s) per frame, default
// physics settings, and builders that attach a ContactLog to every object.
class PhysicsTest : public ::testing::Test {
protected:
    static constexpr float kStep = 0.02f;

    PhysicsTest() { ff::set_physics_settings(ff::PhysicsSettings{}); }

    void frames(int n) { w.run_frames(n, kStep); }
    ff::PhysicsWorld& physics() { return w.system<ff::PhysicsWorld>(); }

    ff::GameObject& object(const std::string& name, glm::vec3 at, int layer = 0) {
        ff::GameObject& go = w.create(name);
        go.transform().set_position(at);
        go.set_layer(layer);
        go.add_component<ContactLog>().journal = &journal;
        return go;
    }
    ff::GameObject& zone(const std::string& name, glm::vec3 at, glm::vec3 size, int layer = 0) {
        ff::GameObject& go = object(name, at, layer);
        auto& box = go.add_component<ff::BoxCollider>();
        box.size = size;
        box.is_trigger = true;
        return go;
    }
    ff::GameObject& wall(const std::string& name, glm::vec3 at, glm::vec3 size, int layer = 0) {
        ff::GameObject& go = object(name, at, layer);
        go.add_component<ff::BoxCollider>().size = size;
        return go;
    }
    // A dynamic ball moving at `velocity` m/s.
    ff::GameObject& ball(const std::string& name, glm::vec3 at, glm::vec3 velocity, float radius = 0.5f,
                         int layer = 0) {
        ff::GameObject& go = object(name, at, layer);
        go.add_component<ff::SphereCollider>().radius = radius;
        go.add_component<ff::Rigidbody>().velocity = velocity;
        return go;
    }
    static ContactLog& log_of(ff::GameObject& go) { return *go.get_component<ContactLog>(); }

    ContactJournal journal;  // outlives the world
    ff::World w;
};

}  // namespace fftest
