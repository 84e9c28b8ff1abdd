#pragma once
// NavMeshWorld: one world's navigation (a System, made on first use by
// world.system<NavMeshWorld>()). It owns the nav mesh, the path queries and
// the crowd that steers every enabled NavMeshAgent.
//
//   World w;
//   w.create("Ground").add_component<NavWalkable>().size = {40, 0, 40};
//   w.system<NavMeshWorld>().build();      // a scene load builds by itself
//   auto& a = w.create("Unit").add_component<NavMeshAgent>();
//   a.set_destination({10, 0, 5});
//   w.run_frames(120);
//
// Build: from the active NavWalkable objects minus the active NavObstacle
// boxes, with `settings` (read from assets/settings/navigation.json when the
// system is made; defaults, with one error in the log, when the file is bad
// or missing). Building again replaces the mesh; agents stay where they are
// (moved onto the new mesh) and walk on to their destinations.
//
// Frame: navigation_step(dt) applies the agents' requests and settings,
// advances the crowd by dt seconds of scaled time (dt 0: nothing moves) and
// writes the agents' positions and rotations to their transforms.
//
// Capacity: the crowd starts with settings.crowd_capacity slots and doubles
// (re-adding every agent with its velocity and destination) when it is full.
//
// Parking: an agent standing still, overlapping nobody, with no moving agent
// near enough to count it as a neighbour, would come out of a crowd step
// exactly as it went in, so the step leaves it out (docs/navigation.md).

#include "engine/core/system.h"
#include "engine/nav/nav_settings.h"

#include <glm/glm.hpp>
#include <memory>
#include <vector>

namespace ff {

class NavMeshAgent;

class NavMeshWorld : public System {
public:
    explicit NavMeshWorld(World& world);
    ~NavMeshWorld() override;

    NavSettings settings;  // used by the next build
    // Leave standing agents nobody can see out of crowd steps (see Parking
    // above). Changes nothing a unit does; off only to compare against.
    bool parking = true;
    // Let the parking check pass a still agent on its clearance from the
    // last check (see docs/navigation.md, Parking) instead of measuring it
    // against every walker each step. Changes no decision; off only to
    // compare against.
    bool parking_clearances = true;
    // Let the parking check count a standing agent as pushed only when a
    // walker can reach it this step, by the walker's speed and the push the
    // crowd's collision pass can give (docs/navigation.md, Parking), instead
    // of within kStepReach of every walker. Changes no move; off only to
    // compare against.
    bool parking_strides = true;

    // Builds the nav mesh now. False (one error in the log saying why) when
    // nothing walkable results; the previous mesh is then dropped too.
    bool build();
    bool has_mesh() const;
    int polygon_count() const;

    // The point of the mesh nearest `point`, searching the whole mesh if need
    // be; false only when there is no mesh.
    bool nearest_point(glm::vec3 point, glm::vec3& on_mesh) const;

    int agent_count() const { return static_cast<int>(agents_.size()); }  // enabled agents
    int crowd_capacity() const;  // slots of the current crowd; 0 with no mesh
    int parked_count() const;    // agents the last crowd step left out
    int frozen_count() const;    // agents the last crowd step held still (others saw them)
    int cleared_count() const;   // still agents the last parking check passed on their clearance

    void navigation_step(float dt) override;
    void scene_loaded() override;

private:
    friend class NavMeshAgent;
    struct Backend;

    // Called by agents.
    void join(NavMeshAgent& agent);
    void leave(NavMeshAgent& agent);
    void place(NavMeshAgent& agent, glm::vec3 position);  // into the crowd at the nearest mesh point
    void halt(NavMeshAgent& agent);                       // drop the crowd's target; brake
    float path_length(const NavMeshAgent& agent) const;   // remaining, walking the whole path

    void apply_requests(NavMeshAgent& agent, bool was_parked);
    void start_walk(NavMeshAgent& agent);
    void sync_params(NavMeshAgent& agent);
    void read_back(NavMeshAgent& agent, float dt);
    glm::vec3 read_position(NavMeshAgent& agent);
    void write_position(NavMeshAgent& agent, glm::vec3 position);
    void grow_crowd();
    void make_crowd(int capacity);
    void park_standing_agents(float dt);
    void note_neighbour_gone(int crowd_index);
    bool wake(NavMeshAgent& agent);  // back among the stepped; true when it was parked
    void wake_parked_agents();

    std::unique_ptr<Backend> backend_;
    std::vector<NavMeshAgent*> agents_;  // enabled agents, in joining order
};

}  // namespace ff
