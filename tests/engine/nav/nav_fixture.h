#pragma once
// A small world with flat ground and agents made in code.

#include "engine/core/behaviour.h"
#include "engine/core/world.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_world.h"
#include "engine/nav/nav_obstacle.h"
#include "engine/nav/nav_types.h"
#include "engine/nav/nav_walkable.h"

#include <gtest/gtest.h>

namespace ff::test {

// Walks to `target` the way the game's units do: the destination is set in
// every update, and arrival is the first frame whose remaining distance is
// below 0.2 while the velocity is not zero.
class Walker : public Behaviour {
public:
    glm::vec3 target{0};
    int64_t arrived_frame = -1;
    glm::vec3 velocity_at_arrival{0};
    bool keep_sending = true;  // false: sent once, in the first update

    void update() override {
        NavMeshAgent* agent = get_component<NavMeshAgent>();
        if (keep_sending || !sent_) sent_ = agent->set_destination(target);
        if (arrived_frame < 0 && agent->remaining_distance() < 0.2f && agent->velocity() != glm::vec3(0)) {
            arrived_frame = world().time.frame_count();
            velocity_at_arrival = agent->velocity();
        }
    }
    bool arrived() const { return arrived_frame >= 0; }

private:
    bool sent_ = false;
};

class NavTest : public ::testing::Test {
protected:
    void SetUp() override { register_nav_types(); }

    // Flat ground of `size` (x, z) with its top at `at`.
    GameObject& ground(glm::vec2 size = {40, 40}, glm::vec3 at = {0, 0, 0}) {
        GameObject& g = w.create("Ground");
        g.transform().set_position(at);
        g.add_component<NavWalkable>().size = {size.x, 0, size.y};
        return g;
    }
    GameObject& obstacle(glm::vec3 at, glm::vec3 size) {
        GameObject& o = w.create("Wall");
        o.transform().set_position(at);
        o.add_component<NavObstacle>().size = size;
        return o;
    }
    NavMeshAgent& agent(glm::vec3 at, const char* name = "Unit") {
        GameObject& u = w.create(name);
        u.transform().set_position(at);
        return u.add_component<NavMeshAgent>();
    }
    Walker& walker(glm::vec3 at, glm::vec3 target, const char* name = "Unit") {
        NavMeshAgent& a = agent(at, name);
        Walker& wk = a.game_object().add_component<Walker>();
        wk.target = target;
        return wk;
    }
    NavMeshWorld& nav() { return w.system<NavMeshWorld>(); }
    // Runs frames until `done` holds (true) or `limit` frames have run (false).
    template <class F> bool run_until(F done, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            w.step(1.0f / 60.0f);
        }
        return done();
    }

    World w;
};

inline float flat_distance(glm::vec3 a, glm::vec3 b) {
    return glm::distance(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z));
}

}  // namespace ff::test
