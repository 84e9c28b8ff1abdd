#pragma once
#if !defined(FF_PHYSICS_INSIDE)
#error "engine/physics/physics_backend.h is private to the physics module (it brings in Bullet)"
#endif
// Internal to the physics module: the Bullet side of a PhysicsWorld. Only the
// physics .cpp files include this header; game code never sees a Bullet type.
//
// Every collider taking part owns one Slot: its Bullet shape and collision
// object, the pose and sizes last taken from its transform and fields, and its
// entry in the query index (QueryGrid). A live Rigidbody owns one BodyRecord. A slot
// is in one of three modes:
//   Static    no body: a fixed object that sync moves when its transform moves
//   Follower  part of a body but not its simulated shape: moved to its
//             transform (kinematic bodies, triggers and extra colliders)
//   Dynamic   the simulated shape of a dynamic body (a btRigidBody)
// Bullet objects carry their slot index as user index. Structural changes
// (modes, shapes, layers) remove and re-add the object, which also drops its
// Bullet pairs; touching pairs are tracked here by collider creation order, so
// that re-adding causes no spurious enter or exit.

#include "engine/core/world.h"
#include "engine/physics/physics_settings.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/query_grid.h"
#include "engine/physics/query_shapes.h"

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace ff {

using physics_detail::Pose;
using physics_detail::ShapeDims;
using physics_detail::WorldShape;

enum class SlotMode { Static, Follower, Dynamic };

struct Slot {
    Collider* collider = nullptr;          // nullptr: a free slot
    const Transform* transform = nullptr;  // the collider's (read every sync)
    const GameObject* owner = nullptr;     // the collider's object, for its layer
    uint64_t serial = 0;                   // the collider's creation order
    uint64_t token = 0;                    // this membership (a re-enabled collider gets a new one)
    int body = -1;                         // BodyRecord index of the attached body
    SlotMode mode = SlotMode::Static;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;
    // Taken from the collider at the last sync:
    Pose pose;        // as Bullet has it (updated by stepping syncs and write-back)
    Pose query_pose;  // as the query index has it (updated by every sync)
    uintptr_t chain = 0;
    uint64_t seen = 0;  // Transform::pose_clock() when query_pose was last taken from the transform
    // What query_pose was worked out from, bit for bit (unless not
    // recorded): a transform written again with the same values keeps it.
    physics_detail::PoseSource source;
    bool pose_kept = false;            // the last look found the pose as it was
    physics_detail::ShapeInput input;  // what `dims` were worked out from
    ShapeDims dims;
    int layer = 0;
    bool trigger = false;
    glm::vec3 step_velocity{0};  // displacement over the last step / dt (non-dynamic slots)
    // Change tracking: the next slot of a collider on the same transform (the
    // transform's watch id is the first), and whether the slot is in the
    // current sync's visit list, the next stepping sync's list.
    int next_on_transform = -1;
    bool to_visit = false, to_step = false;
    bool whole_look = false;  // this sync's look takes in everything, not only the pose for Bullet
};

struct BodyRecord {
    Rigidbody* rb = nullptr;  // nullptr: a free record
    int primary = -1;         // slot simulated as this body (dynamic bodies only)
    // As bound into Bullet:
    bool kinematic = false, gravity = false, freeze = true;
    float mass = 1;
    glm::vec3 pre_velocity{0};  // velocity given to the step
    bool dynamic() const { return rb && !kinematic; }
};

// A pair of colliders whose shapes touch, by creation order (lo < hi).
struct TouchingPair {
    uint64_t lo_serial, hi_serial;
    int lo, hi;  // slot indices
    uint64_t lo_token, hi_token;
    bool trigger;
    int manifold;        // this step's Bullet manifold (valid until the events start), or -1:
    ContactPoint own{};  // the contact found by our own test, facing lo
    auto key() const { return std::pair(lo_serial, hi_serial); }
};

// Bullet runs its contact algorithms only for pairs that it pushes apart (a
// dynamic body against a solid collider); every other pair (triggers, solid
// pairs without a dynamic body) is tested exactly by shape_contact in the
// near callback, which is cheaper and free of Bullet's margins.
class ContactDispatcher : public btCollisionDispatcher {
public:
    ContactDispatcher(btCollisionConfiguration& config, PhysicsWorld::Impl& impl);
    PhysicsWorld::Impl& impl;
};

struct ContactEvent {
    TouchingPair pair;
    Collision lo_side, hi_side;  // filled for collision enters
};

struct PhysicsWorld::Impl {
    Impl(World& world, const PhysicsSettings& settings);
    ~Impl();

    // --- Membership (physics_world.cpp) ----------------------------------
    void add_collider(Collider& c);
    void remove_collider(Collider& c, bool world_teardown);
    void add_body(Rigidbody& rb);
    void remove_body(Rigidbody& rb, bool world_teardown);
    int find_body(const Collider& c) const;  // nearest live body on its object or ancestors
    int choose_primary(const BodyRecord& r) const;
    void refresh_body(int record);
    void reattach(int slot);
    void bind(int slot);    // creates and adds the Bullet object for the slot's mode
    void unbind(int slot);  // removes and frees it
    void rebind(int slot) {
        unbind(slot);
        bind(slot);
    }
    void rebind_all();
    void update_item(int slot, const Pose& pose);  // the slot's entry in the query index, anew
    void move_item(int slot, const Pose& pose);    // the same for a move only
    void refresh_grid();                           // before a query on a dirty index: builds it anew

    // --- Stepping (physics_world.cpp) --------------------------------------
    void sync(bool stepping, float dt);
    void look(int slot, bool stepping, float dt);                     // one slot's part of a sync
    void step_pose(int slot, const Pose& p, bool indexed, float dt);  // the stepping part of a look
    void visit_changed(const Transform& t);  // lists the slots on `t` and below for a look
    // `whole`: something may have changed besides what Bullet has of it.
    void visit(int slot, bool whole = true) {
        Slot& s = slots[static_cast<size_t>(slot)];
        s.whole_look |= whole;
        if (s.to_visit) return;
        s.to_visit = true;
        to_visit.push_back(slot);
    }
    void step_later(int slot) {
        Slot& s = slots[static_cast<size_t>(slot)];
        if (s.to_step) return;
        s.to_step = true;
        to_step.push_back(slot);
    }
    void watch(int slot);  // the slot's transform tells of its changes
    void unwatch(int slot);
    // Before a query: a sync on the first query of a frame step and after a physics step.
    void ensure_synced() {
        if (stale || synced_frame != world.time.frame_count()) sync(false, 0);
    }
    void sync_bodies();
    void write_back(float dt);
    void step(float dt);

    // --- Events (contact_events.cpp) -----------------------------------------
    void test_own_pair(int a, int b);  // from the near callback, during the step
    // Whether Bullet's contact algorithm would leave the pair as it is (see there).
    bool beyond_contact(const btBroadphasePair& pair, int a, int b);
    void find_contacts();
    void send_events();
    void forget_pairs_of(uint64_t serial);
    bool alive(int slot, uint64_t token) const;
    glm::vec3 velocity_of(int slot) const;

    // --- Queries (physics_queries.cpp) ---------------------------------------
    std::optional<RaycastHit> raycast(glm::vec3 origin, glm::vec3 dir, float max_distance, LayerMask mask,
                                      QueryTriggers triggers);

    bool layers_collide(int a, int b) const { return settings.collide(a, b); }

    World& world;
    PhysicsSettings settings;

    btDefaultCollisionConfiguration config;  // with physics_detail::contact_pool_size
    ContactDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld dynamics;
    std::unique_ptr<btOverlapFilterCallback> filter;

    std::vector<Slot> slots;
    std::vector<int> free_slots;
    std::vector<BodyRecord> bodies;
    std::vector<int> free_bodies;
    size_t live_slots = 0, live_bodies = 0;

    std::vector<TouchingPair> touching, found;               // sorted by key
    std::vector<TouchingPair> own_touches;                   // this step's pairs from test_own_pair
    btManifoldArray pair_manifolds;                          // beyond_contact scratch
    bool skip_idle_pairs = physics_detail::skip_idle_pairs;  // as the process-wide switch was at the start
    std::vector<ContactEvent> trigger_enters, trigger_exits, collision_enters;
    std::vector<physics_detail::QueryItem> items;  // by slot
    physics_detail::QueryGrid grid;
    bool grid_dirty = true;  // the index is built anew before the next query (else moves go in at once)

    // What a sync looks at (the rest is as the last look left it): slots whose
    // transform chain changed or whose object's layer changed (the transforms'
    // notices), slots whose Bullet pose or step velocity the next stepping
    // sync must bring up to date, and every slot after a write to any
    // collider's fields.
    TransformNotices notices;
    std::vector<Transform*> changed;  // sync scratch
    std::vector<int> to_visit, to_step;
    uint64_t fields_seen = 0;     // physics_detail::collider_field_writes at the last sync
    bool fields_written = false;  // this sync's: some collider's field was written since the last
    std::vector<int> order;       // slots of live colliders in creation order

    uint64_t next_token = 0;
    int64_t synced_frame = -1;  // frame of the last full sync
    bool stale = true;          // a physics step moved things since
    bool layers_dirty = false;  // the matrix changed: rebind everything
};

}  // namespace ff
