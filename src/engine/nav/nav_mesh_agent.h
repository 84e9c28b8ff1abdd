#pragma once
// NavMeshAgent: a scene object that walks the nav mesh to a destination,
// steering around obstacles and around other agents (the crowd).
//
//   auto& agent = unit.add_component<NavMeshAgent>();
//   agent.set_destination({4, 0, 12});     // each frame, or once
//   ...
//   if (agent.remaining_distance() < 0.2f && agent.velocity() != glm::vec3(0)) arrived();
//
// Frame: requests made during update take effect in the navigation step
// (after every behaviour's update); that step moves the agent by the scaled
// frame time and writes its position, and its rotation when update_rotation
// is on, to its transform. A time scale of 0 holds every agent still.
//
// Rotation: while it moves, an agent with update_rotation turns (about the
// vertical, at angular_speed) from its transform's current rotation towards
// its direction of travel; while it stands it leaves the rotation alone, so a
// rotation set by a behaviour holds. A behaviour that steers the rotation
// while the agent moves sets update_rotation to false.
//
// Moves by others: when a behaviour moves the agent's transform, the agent
// follows: at the next navigation step it is placed at the nearest point of
// the mesh and walks on to its destination from there (as warp does).
//
// Arrival: an agent slows over its last two radii and brakes so as to come to
// rest at its stopping distance from the destination (0.05 m when that is
// smaller). It reads a remaining distance below 0.2 while still moving, then
// its velocity falls to exactly zero. An agent sent to where it already stands
// (within its stopping distance) does not move: its velocity stays zero. An
// arrived agent holds its place: pushed off it, it walks back once at rest.
//
// Lifetime: the agent joins its world's NavMeshWorld when enabled and leaves
// it when disabled or destroyed (leaving clears its destination). With no nav
// mesh built it stays where it is and set_destination returns false.

#include "engine/core/component.h"

#include <cstdint>
#include <glm/glm.hpp>

namespace ff {

template <class T> class FieldList;
class NavMeshWorld;

namespace nav_detail {
// An agent's parameters in the crowd, with its settings clamped to what the
// crowd takes.
struct CrowdParams {
    float radius = -1, height = -1, acceleration = -1, max_speed = -1;
    unsigned char flags = 0;
    bool operator==(const CrowdParams&) const = default;
};
}  // namespace nav_detail

class NavMeshAgent : public Component {
public:
    // ===== Settings (scene fields; a change applies at the next navigation step)
    float speed = 3.5f;              // top speed, m/s
    float acceleration = 8.0f;       // m/s², for speeding up and braking
    float angular_speed = 120.0f;    // degrees/s, turning to face where it moves
    float stopping_distance = 0.0f;  // m: stops this far (along the path) short of the destination
    float radius = 0.5f;             // m: others keep this far from its centre
    float height = 2.0f;             // m
    bool update_rotation = true;     // turn to face where it moves; false: never touches the rotation
    bool is_stopped = false;         // true: brakes and holds still, keeping its destination

    // ===== Path ================================================================
    // Sends the agent to the point of the nav mesh nearest `point` (a point
    // off the mesh leads to the nearest point on it; one on a part of the mesh
    // it cannot reach, as near as it can get). Calling again with the same
    // point keeps the current path, so calling every frame is cheap. False
    // (nothing changes) when the agent is not on a nav mesh.
    bool set_destination(glm::vec3 point);
    // The point on the mesh it is going to (or went to last; for a place it
    // could not reach, where it ended up); its own position before any
    // destination was set.
    glm::vec3 destination() const { return destination_; }
    // True while it walks towards its destination; false before the first
    // destination, once arrived, and after reset_path().
    bool has_path() const;
    // Metres to the destination along the path. 0 with no destination (and
    // after reset_path); the straight distance until the path is found (the
    // rest of the frame in which the destination was set) and once arrived.
    float remaining_distance() const;
    // World velocity, m/s, after the last navigation step; zero when still.
    glm::vec3 velocity() const { return velocity_; }
    // Moves the agent at once to the point of the mesh nearest `position`
    // (transform included); it keeps its destination and finds a new path to
    // it. Moving the transform from a behaviour has the same effect at the
    // next navigation step. False when it is not on a nav mesh.
    bool warp(glm::vec3 position);
    // Forgets the destination; the agent brakes to a stop.
    void reset_path();
    // True while the agent is part of a nav mesh's crowd.
    bool is_on_nav_mesh() const { return crowd_index_ >= 0; }

    static void fields(FieldList<NavMeshAgent>& f);

protected:
    void on_enable() override;
    void on_disable() override;

private:
    friend class NavMeshWorld;
    enum class Goal : uint8_t { None, Walking, Arrived, Failed };  // Failed: no way to the target
    static constexpr float kSamePoint = 1e-3f;                     // m: destinations this close are the same

    NavMeshWorld* nav_ = nullptr;  // set while joined
    int crowd_index_ = -1;         // slot in the crowd; -1 when not on a mesh
    Goal goal_ = Goal::None;       // what the crowd is doing about target_
    bool asked_ = false;           // set_destination since the last navigation step
    glm::vec3 requested_{0};       // last point given to set_destination (before snapping)
    glm::vec3 destination_{0};     // the destination on the mesh
    glm::vec3 target_{0};          // the destination the crowd walks to or reached
    glm::vec3 position_{0};        // where the crowd has the agent (as written to the transform)
    glm::vec3 velocity_{0};
    mutable float remaining_ = 0;          // along the path, when remaining_known_
    mutable bool remaining_known_ = true;  // false: the path's end is beyond the crowd's look-ahead
    nav_detail::CrowdParams applied_;      // as last given to the crowd (changes are pushed once)
    bool settled_ = false;                 // the crowd has stepped it since it was (re)placed
    bool parked_ = false;      // standing apart from everyone: left out of this step's crowd update
    bool shifted_ = false;     // its place changed in the last crowd step it took part in
    bool hidden_ = false;      // a parked agent was within its neighbour range at that step
    bool refresh_ = false;     // its neighbour list names an agent that left or was placed anew
    bool frozen_ = false;      // in this step's crowd for others to see, but not stepped itself
    bool stale_list_ = false;  // its neighbour list is from before a frozen step (hidden_ then
                               // says whether that step would have listed anyone)
    bool held_apart_ = false;  // frozen at the last step: nobody could come within its touch
    // The transform's world position as last read or written, and the change
    // clock's reading then (0: not known); while the transform has not moved
    // since, the navigation step needs no fresh read.
    uint64_t seen_at_ = 0;
    glm::vec3 seen_position_{0};
    // What the navigation step's last full look at its requests and settings
    // went by, as that look left them. An agent parked since then whose values
    // are all still these, not asked again and not moved, has nothing to apply.
    struct Held {
        float speed = 0, acceleration = 0, stopping_distance = 0, radius = 0, height = 0;
        bool is_stopped = false;
        Goal goal = Goal::None;
        bool operator==(const Held&) const = default;
    };
    Held held_;
    Held held() const { return {speed, acceleration, stopping_distance, radius, height, is_stopped, goal_}; }
};

}  // namespace ff
