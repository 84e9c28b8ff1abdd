#pragma once
// PhysicsWorld: the physics of one World (world.system<PhysicsWorld>()), over
// Bullet. Colliders and rigid bodies join it by themselves when they become
// live; game code uses it for ray casts and overlap-sphere queries.
//
// Each physics step (World frame step 2, after every fixed_update):
//   1 sync      every collider takes its transform's pose, scale and fields;
//               dynamic bodies take their `velocity`
//   2 simulate  Bullet advances exactly one fixed step: contacts are found at
//               the poses of step 1, dynamic bodies are pushed and moved
//   3 write     dynamic bodies' poses go to their transforms, velocities back
//               to their Rigidbody
//   4 events    trigger enter, then trigger exit, then collision enter, each
//               list ordered by the two colliders' creation order; each pair
//               is sent to both sides (the behaviours of the collider's object
//               and of its body's object), each side getting the OTHER collider
//
// Pair rules (docs/physics.md): two colliders meet only when their layers
// collide in the layer matrix and at least one has a Rigidbody (colliders of
// one body never meet each other). A trigger in the pair gives trigger events
// and no push; two solid colliders give collision enter, and dynamic bodies
// are pushed apart. A callback may disable, deactivate or destroy anything:
// a collider that stops taking part gets no further events of the pass.
//
// Queries see every collider that takes part, at its transform's pose: poses
// are taken up at each physics step and on the first query of each frame
// step and after each physics step; a behaviour that moves colliders and then
// queries within the same callback calls sync_transforms() first.
// Main thread only.

#include "engine/core/system.h"
#include "engine/physics/collision.h"
#include "engine/physics/layer_mask.h"

#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace ff {

class Collider;
class Rigidbody;
class World;

class PhysicsWorld final : public System {
public:
    // Copies the project settings (physics_settings(); throws its DataError).
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;

    void physics_step(float fixed_dt) override;

    // ===== Queries =========================================================
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();
    // The first collider (nearest; ties by creation order) that a ray from
    // `origin` along `direction` (any length but 0) meets within
    // `max_distance` metres (infinity allowed) on the layers of `mask`. A
    // collider that contains the origin is not hit.
    std::optional<RaycastHit> raycast(glm::vec3 origin, glm::vec3 direction, float max_distance = kInfinity,
                                      LayerMask mask = LayerMask::all(),
                                      QueryTriggers triggers = QueryTriggers::Collide);
    // Every collider on the layers of `mask` that touches the sphere (surface
    // contact counts), in creation order.
    std::vector<Collider*> overlap_sphere(glm::vec3 center, float radius, LayerMask mask = LayerMask::all(),
                                          QueryTriggers triggers = QueryTriggers::Collide);
    // The same into `out` (cleared first), allocating nothing once `out` is large enough.
    void overlap_sphere(glm::vec3 center, float radius, LayerMask mask, std::vector<Collider*>& out,
                        QueryTriggers triggers = QueryTriggers::Collide);
    // Takes up every transform change made since the last sync.
    void sync_transforms();

    // ===== Settings of this world ==========================================
    bool layers_collide(int a, int b) const;
    // Changes the matrix for this world (both orders); touching pairs that no
    // longer collide end (trigger exits) at the next step.
    void set_layers_collide(int a, int b, bool collide);
    glm::vec3 gravity() const;
    void set_gravity(glm::vec3 g);

    size_t collider_count() const;  // colliders taking part
    size_t body_count() const;      // live rigid bodies

    struct Impl;  // the Bullet side (physics .cpp files only)

private:
    friend class Collider;
    friend class Rigidbody;
    void add(Collider& c);
    void remove(Collider& c);
    void forget(Collider& c);  // freed without on_disable (world teardown)
    void add(Rigidbody& rb);
    void remove(Rigidbody& rb);
    void forget(Rigidbody& rb);

    std::unique_ptr<Impl> impl_;
};

// The same queries on a world's physics.
std::optional<RaycastHit> raycast(World& world, glm::vec3 origin, glm::vec3 direction,
                                  float max_distance = PhysicsWorld::kInfinity,
                                  LayerMask mask = LayerMask::all(),
                                  QueryTriggers triggers = QueryTriggers::Collide);
std::vector<Collider*> overlap_sphere(World& world, glm::vec3 center, float radius,
                                      LayerMask mask = LayerMask::all(),
                                      QueryTriggers triggers = QueryTriggers::Collide);

}  // namespace ff
