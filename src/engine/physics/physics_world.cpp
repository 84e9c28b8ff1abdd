#include "engine/physics/physics_world.h"

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_backend.h"
#include "engine/physics/rigidbody.h"

#include <algorithm>
#include <cstring>

namespace ff {

// ===== Index ===============================================================
//   Components      Collider / Rigidbody hooks, small record helpers
//   PhysicsWorld    the public face
//   Impl: set-up    Bullet world, pair filter
//   Impl: members   colliders and bodies joining and leaving, slot binding
//   Impl: stepping  sync, simulate, write back

namespace {
btVector3 to_bt(glm::vec3 v) { return {v.x, v.y, v.z}; }
glm::vec3 to_glm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion to_bt(glm::quat q) { return {q.x, q.y, q.z, q.w}; }
glm::quat to_glm(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }

// The Bullet pose of a slot: the shape's centre, the object's rotation.
btTransform shape_transform(const Pose& p, const ShapeDims& d) {
    return btTransform(to_bt(p.rotation), to_bt(p.position + p.rotation * d.offset));
}

uint64_t next_collider_serial = 0;

btDefaultCollisionConstructionInfo collision_pools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = std::max(1, physics_detail::contact_pool_size);
    info.m_defaultMaxCollisionAlgorithmPoolSize = std::max(1, physics_detail::contact_pool_size);
    return info;
}
}  // namespace

// ===== Components ==========================================================

Collider::Collider() : serial_(++next_collider_serial) {}

Collider::~Collider() {
    if (physics_) physics_->forget(*this);
}

int Collider::layer() const { return game_object().layer(); }

Rigidbody* Collider::attached_rigidbody() const {
    for (const Transform* t = &transform(); t; t = t->parent())
        for (const auto& c : t->game_object().components())
            if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->is_active_and_enabled()) return rb;
    return nullptr;
}

void Collider::on_enable() {
    PhysicsWorld& physics = world().system<PhysicsWorld>();
    physics_ = &physics;
    physics.add(*this);
}

void Collider::on_disable() {
    if (physics_) physics_->remove(*this);
}

Rigidbody::~Rigidbody() {
    if (physics_) physics_->forget(*this);
}

void Rigidbody::on_enable() {
    PhysicsWorld& physics = world().system<PhysicsWorld>();
    physics_ = &physics;
    physics.add(*this);
}

void Rigidbody::on_disable() {
    if (physics_) physics_->remove(*this);
}

GameObject& Collision::game_object() const { return collider->game_object(); }
GameObject& RaycastHit::game_object() const { return collider->game_object(); }
Rigidbody* RaycastHit::rigidbody() const { return collider->attached_rigidbody(); }

// ===== PhysicsWorld ========================================================

PhysicsWorld::PhysicsWorld(World& world)
    : System(world), impl_(std::make_unique<Impl>(world, physics_settings())) {}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::physics_step(float fixed_dt) {
    if (fixed_dt > 0) impl_->step(fixed_dt);
}

std::optional<RaycastHit> PhysicsWorld::raycast(glm::vec3 origin, glm::vec3 direction, float max_distance,
                                                LayerMask mask, QueryTriggers triggers) {
    impl_->ensure_synced();
    return impl_->raycast(origin, direction, max_distance, mask, triggers);
}

std::vector<Collider*> PhysicsWorld::overlap_sphere(glm::vec3 center, float radius, LayerMask mask,
                                                    QueryTriggers triggers) {
    std::vector<Collider*> out;
    overlap_sphere(center, radius, mask, out, triggers);
    return out;
}

void PhysicsWorld::sync_transforms() { impl_->sync(false, 0); }

bool PhysicsWorld::layers_collide(int a, int b) const { return impl_->settings.collide(a, b); }

void PhysicsWorld::set_layers_collide(int a, int b, bool collide) {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) {
        log::warning("physics: set_layers_collide(" + std::to_string(a) + ", " + std::to_string(b) +
                     "): layers are 0..31");
        return;
    }
    if (impl_->settings.collide(a, b) == collide) return;
    impl_->settings.set_collide(a, b, collide);
    impl_->layers_dirty = true;
}

glm::vec3 PhysicsWorld::gravity() const { return impl_->settings.gravity; }

void PhysicsWorld::set_gravity(glm::vec3 g) {
    impl_->settings.gravity = g;
    for (BodyRecord& r : impl_->bodies)
        if (r.dynamic() && r.gravity && r.primary >= 0)
            static_cast<btRigidBody*>(impl_->slots[r.primary].object.get())->setGravity(to_bt(g));
}

size_t PhysicsWorld::collider_count() const { return impl_->live_slots; }
size_t PhysicsWorld::body_count() const { return impl_->live_bodies; }

void PhysicsWorld::add(Collider& c) { impl_->add_collider(c); }
void PhysicsWorld::remove(Collider& c) { impl_->remove_collider(c, false); }
void PhysicsWorld::forget(Collider& c) { impl_->remove_collider(c, true); }
void PhysicsWorld::add(Rigidbody& rb) { impl_->add_body(rb); }
void PhysicsWorld::remove(Rigidbody& rb) { impl_->remove_body(rb, false); }
void PhysicsWorld::forget(Rigidbody& rb) { impl_->remove_body(rb, true); }

std::optional<RaycastHit> raycast(World& world, glm::vec3 origin, glm::vec3 direction, float max_distance,
                                  LayerMask mask, QueryTriggers triggers) {
    return world.system<PhysicsWorld>().raycast(origin, direction, max_distance, mask, triggers);
}

std::vector<Collider*> overlap_sphere(World& world, glm::vec3 center, float radius, LayerMask mask,
                                      QueryTriggers triggers) {
    return world.system<PhysicsWorld>().overlap_sphere(center, radius, mask, triggers);
}

// ===== Impl: set-up ========================================================

namespace {
// Decides which Bullet pairs exist at all: layers that collide, at least one
// body, and never two parts of the same body.
class PairFilter : public btOverlapFilterCallback {
public:
    explicit PairFilter(const PhysicsWorld::Impl& impl) : impl_(impl) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const int i = static_cast<const btCollisionObject*>(p0->m_clientObject)->getUserIndex();
        const int j = static_cast<const btCollisionObject*>(p1->m_clientObject)->getUserIndex();
        if (i < 0 || j < 0) return false;
        const Slot& a = impl_.slots[static_cast<size_t>(i)];
        const Slot& b = impl_.slots[static_cast<size_t>(j)];
        if (a.body < 0 && b.body < 0) return false;
        if (a.body == b.body) return false;
        return impl_.layers_collide(a.layer, b.layer);
    }

private:
    const PhysicsWorld::Impl& impl_;
};
}  // namespace

PhysicsWorld::Impl::Impl(World& w, const PhysicsSettings& s)
    : world(w), settings(s), config(collision_pools()), dispatcher(config, *this),
      dynamics(&dispatcher, &broadphase, &solver, &config) {
    // Bullet's broadphase tree keeps each leaf this much larger than its
    // object (metres; Bullet's default is 0.05), so that units moving a few
    // centimetres a step seldom restructure the tree. A process-wide Bullet
    // setting; measured best for the battlefield benchmark (bench/physics).
    gDbvtMargin = 0.2f;
    dynamics.setGravity(to_bt(settings.gravity));
    // Fixed objects' bounds are updated by sync when they move, the rest each step.
    dynamics.setForceUpdateAllAabbs(false);
    filter = std::make_unique<PairFilter>(*this);
    dynamics.getPairCache()->setOverlapFilterCallback(filter.get());
}

PhysicsWorld::Impl::~Impl() {
    // Normally empty by now (the World frees its objects first); otherwise
    // cut the components loose so that they never reach this world again.
    for (size_t i = 0; i < slots.size(); ++i) {
        if (slots[i].collider) {
            unwatch(static_cast<int>(i));
            slots[i].collider->slot_ = -1;
            slots[i].collider->physics_ = nullptr;
        }
        unbind(static_cast<int>(i));
    }
    for (BodyRecord& r : bodies)
        if (r.rb) {
            r.rb->record_ = -1;
            r.rb->physics_ = nullptr;
        }
    dynamics.getPairCache()->setOverlapFilterCallback(nullptr);
}

// ===== Impl: members =======================================================

void PhysicsWorld::Impl::add_collider(Collider& c) {
    int i;
    if (!free_slots.empty()) {
        i = free_slots.back();
        free_slots.pop_back();
    } else {
        i = static_cast<int>(slots.size());
        slots.emplace_back();
        items.emplace_back();
    }
    Slot& s = slots[static_cast<size_t>(i)];
    s = Slot{};
    s.collider = &c;
    s.transform = &c.transform();
    s.owner = &c.game_object();
    s.serial = c.serial_;
    s.token = ++next_token;
    s.pose = s.query_pose = physics_detail::world_pose(c.transform(), s.chain, s.source);
    s.seen = Transform::pose_clock();
    s.input = physics_detail::shape_input(c, c.shape(), s.pose.scale);
    s.dims = physics_detail::shape_dims(s.input);
    s.layer = c.game_object().layer();
    s.trigger = c.is_trigger;
    c.slot_ = i;
    watch(i);
    order.insert(std::lower_bound(order.begin(), order.end(), s.serial,
                                  [this](int slot, uint64_t serial) {
                                      return slots[static_cast<size_t>(slot)].serial < serial;
                                  }),
                 i);
    s.body = find_body(c);
    bind(i);
    ++live_slots;
    if (s.body >= 0) refresh_body(s.body);
}

void PhysicsWorld::Impl::remove_collider(Collider& c, bool world_teardown) {
    const int i = c.slot_;
    if (i < 0) return;
    Slot& s = slots[static_cast<size_t>(i)];
    forget_pairs_of(s.serial);
    if (!world_teardown) unwatch(i);  // at teardown the transforms may be gone already
    unbind(i);
    order.erase(std::find(order.begin(), order.end(), i));
    const int body = s.body;
    const bool was_primary = body >= 0 && bodies[static_cast<size_t>(body)].primary == i;
    s = Slot{};
    items[static_cast<size_t>(i)].collider = nullptr;
    grid_dirty = true;
    free_slots.push_back(i);
    c.slot_ = -1;
    c.physics_ = nullptr;
    --live_slots;
    if (was_primary) {
        bodies[static_cast<size_t>(body)].primary = -1;
        // At teardown the body's other components may already be gone.
        if (!world_teardown) refresh_body(body);
    }
}

void PhysicsWorld::Impl::add_body(Rigidbody& rb) {
    int r;
    if (!free_bodies.empty()) {
        r = free_bodies.back();
        free_bodies.pop_back();
    } else {
        r = static_cast<int>(bodies.size());
        bodies.emplace_back();
    }
    BodyRecord& rec = bodies[static_cast<size_t>(r)];
    rec = BodyRecord{};
    rec.rb = &rb;
    rec.kinematic = rb.is_kinematic;
    rec.gravity = rb.use_gravity;
    rec.freeze = rb.freeze_rotation;
    rec.mass = rb.mass;
    rb.record_ = r;
    ++live_bodies;
    // Colliders below the body may now be its parts.
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].collider && slots[i].collider->transform().is_child_of(rb.transform()))
            reattach(static_cast<int>(i));
    refresh_body(r);
}

void PhysicsWorld::Impl::remove_body(Rigidbody& rb, bool world_teardown) {
    const int r = rb.record_;
    if (r < 0) return;
    rb.record_ = -1;  // find_body no longer sees it
    rb.physics_ = nullptr;
    bodies[static_cast<size_t>(r)] = BodyRecord{};
    free_bodies.push_back(r);
    --live_bodies;
    for (size_t i = 0; i < slots.size(); ++i) {
        Slot& s = slots[i];
        if (!s.collider || s.body != r) continue;
        s.body = -1;
        if (world_teardown) continue;  // the objects are going; nothing to rebind
        s.body = find_body(*s.collider);
        rebind(static_cast<int>(i));
        if (s.body >= 0) refresh_body(s.body);
    }
}

void PhysicsWorld::Impl::watch(int i) {
    Slot& s = slots[static_cast<size_t>(i)];
    Transform& t = s.collider->transform();
    s.next_on_transform = t.watch_id();
    t.watch(notices, i);
}

void PhysicsWorld::Impl::unwatch(int i) {
    Slot& s = slots[static_cast<size_t>(i)];
    Transform& t = s.collider->transform();
    if (t.watch_id() == i) {
        if (s.next_on_transform >= 0) t.watch(notices, s.next_on_transform);
        else t.unwatch();
    } else {
        for (int at = t.watch_id(); at >= 0; at = slots[static_cast<size_t>(at)].next_on_transform)
            if (slots[static_cast<size_t>(at)].next_on_transform == i) {
                slots[static_cast<size_t>(at)].next_on_transform = s.next_on_transform;
                break;
            }
    }
    s.next_on_transform = -1;
}

int PhysicsWorld::Impl::find_body(const Collider& c) const {
    for (const Transform* t = &c.transform(); t; t = t->parent())
        for (const auto& comp : t->game_object().components())
            if (auto* rb = dynamic_cast<const Rigidbody*>(comp.get()); rb && rb->record_ >= 0)
                return rb->record_;
    return -1;
}

// The first enabled solid collider on the body's own object, in component order.
int PhysicsWorld::Impl::choose_primary(const BodyRecord& rec) const {
    if (!rec.dynamic()) return -1;
    for (const auto& comp : rec.rb->game_object().components()) {
        const auto* c = dynamic_cast<const Collider*>(comp.get());
        if (!c || c->slot_ < 0) continue;
        const Slot& s = slots[static_cast<size_t>(c->slot_)];
        if (!s.trigger && s.body == rec.rb->record_) return c->slot_;
    }
    return -1;
}

void PhysicsWorld::Impl::refresh_body(int record) {
    BodyRecord& rec = bodies[static_cast<size_t>(record)];
    const int next = choose_primary(rec);
    const int before = rec.primary;
    if (next == before) return;
    rec.primary = next;
    if (before >= 0 && slots[static_cast<size_t>(before)].collider) rebind(before);
    if (next >= 0) rebind(next);
}

// After a change of parents: the slot may belong to another body now.
void PhysicsWorld::Impl::reattach(int i) {
    Slot& s = slots[static_cast<size_t>(i)];
    const int now = find_body(*s.collider);
    const int before = s.body;
    if (now == before) return;
    s.body = now;
    if (before >= 0 && bodies[static_cast<size_t>(before)].primary == i)
        bodies[static_cast<size_t>(before)].primary = -1;
    rebind(i);
    if (before >= 0) refresh_body(before);
    if (now >= 0) refresh_body(now);
}

void PhysicsWorld::Impl::rebind_all() {
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].collider) rebind(static_cast<int>(i));
}

void PhysicsWorld::Impl::bind(int i) {
    Slot& s = slots[static_cast<size_t>(i)];
    const ShapeDims& d = s.dims;
    switch (d.kind) {
        case physics_detail::ShapeKind::Box:
            s.shape = std::make_unique<btBoxShape>(to_bt(d.half_extents));
            break;
        case physics_detail::ShapeKind::Sphere:
            s.shape = std::make_unique<btSphereShape>(d.radius);
            break;
        case physics_detail::ShapeKind::Capsule:
            if (d.axis == 0) s.shape = std::make_unique<btCapsuleShapeX>(d.radius, 2 * d.half_segment);
            else if (d.axis == 2) s.shape = std::make_unique<btCapsuleShapeZ>(d.radius, 2 * d.half_segment);
            else s.shape = std::make_unique<btCapsuleShape>(d.radius, 2 * d.half_segment);
            break;
    }
    const btTransform pose = shape_transform(s.pose, d);
    s.mode = s.body < 0                                         ? SlotMode::Static
             : bodies[static_cast<size_t>(s.body)].primary == i ? SlotMode::Dynamic
                                                                : SlotMode::Follower;
    if (s.mode == SlotMode::Dynamic) {
        BodyRecord& rec = bodies[static_cast<size_t>(s.body)];
        if (!(rec.mass > 0)) {
            log::warning("physics: " + rec.rb->describe() + ": mass " + std::to_string(rec.mass) +
                         " is not above 0; 1 kg is used");
            rec.mass = rec.rb->mass = 1;
        }
        btVector3 inertia(0, 0, 0);
        s.shape->calculateLocalInertia(rec.mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(rec.mass, nullptr, s.shape.get(), inertia);
        info.m_startWorldTransform = pose;
        auto body = std::make_unique<btRigidBody>(info);
        int flags = body->getFlags() | BT_DISABLE_WORLD_GRAVITY;
        if (rec.freeze) flags &= ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;  // nothing to turn
        body->setFlags(flags);
        if (rec.freeze) body->setAngularFactor(0);
        body->setUserIndex(i);
        body->setActivationState(DISABLE_DEACTIVATION);
        body->setLinearVelocity(to_bt(rec.rb->velocity));
        if (!rec.freeze) body->setAngularVelocity(to_bt(rec.rb->angular_velocity));
        dynamics.addRigidBody(body.get());
        body->setGravity(rec.gravity ? to_bt(settings.gravity) : btVector3(0, 0, 0));
        s.object = std::move(body);
    } else {
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(s.shape.get());
        object->setWorldTransform(pose);
        int flags = s.mode == SlotMode::Static ? btCollisionObject::CF_STATIC_OBJECT
                                               : btCollisionObject::CF_KINEMATIC_OBJECT;
        if (s.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        object->setCollisionFlags(flags);
        object->setUserIndex(i);
        // Fixed scenery sleeps (Bullet then skips its bounds each step); a pair
        // always has a body part, which never sleeps.
        object->setActivationState(s.mode == SlotMode::Static ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
        dynamics.addCollisionObject(object.get(), btBroadphaseProxy::DefaultFilter,
                                    btBroadphaseProxy::AllFilter);
        s.object = std::move(object);
    }
    update_item(i, s.query_pose);
}

void PhysicsWorld::Impl::update_item(int i, const Pose& pose) {
    const Slot& s = slots[static_cast<size_t>(i)];
    physics_detail::QueryItem& it = items[static_cast<size_t>(i)];
    it.collider = s.collider;
    it.serial = s.serial;
    it.layer = s.layer;
    it.trigger = s.trigger;
    it.shape = physics_detail::world_shape(s.dims, pose);
    physics_detail::shape_bounds(it.shape, it.lo, it.hi);
    grid_dirty = true;
}

[[gnu::always_inline]] inline void PhysicsWorld::Impl::move_item(int i, const Pose& pose) {
    const Slot& s = slots[static_cast<size_t>(i)];
    physics_detail::QueryItem& it = items[static_cast<size_t>(i)];
    physics_detail::place_shape(s.dims, pose, it.shape);  // its sizes are the dimensions' since update_item
    physics_detail::shape_bounds(it.shape, it.lo, it.hi);
    // The index takes the move at once, unless it is to be built anew anyway.
    if (!grid_dirty && !grid.move(items, i)) grid_dirty = true;  // it left its cell: build anew
}

void PhysicsWorld::Impl::refresh_grid() {
    grid.build(items, order);
    grid_dirty = false;
}

void PhysicsWorld::Impl::unbind(int i) {
    Slot& s = slots[static_cast<size_t>(i)];
    if (s.object) {
        if (s.mode == SlotMode::Dynamic) dynamics.removeRigidBody(static_cast<btRigidBody*>(s.object.get()));
        else dynamics.removeCollisionObject(s.object.get());
    }
    s.object.reset();
    s.shape.reset();
}

// ===== Impl: stepping ======================================================

void PhysicsWorld::Impl::sync(bool stepping, float dt) {
    if (layers_dirty) {
        layers_dirty = false;
        rebind_all();
    }
    // Only the slots that something may have changed are looked at; a look at
    // any other slot would find everything as it was. They are looked at in
    // slot order, as a look at every slot would meet them.
    notices.take(changed);
    for (const Transform* t : changed) visit_changed(*t);
    if (stepping) {
        for (int i : to_step) {
            slots[static_cast<size_t>(i)].to_step = false;
            if (slots[static_cast<size_t>(i)].collider) visit(i, false);
        }
        to_step.clear();
    }
    // Fields are compared only after a write to any collider's: a look in a
    // sync without one knows them as its slot's last look saw them.
    fields_written = fields_seen != physics_detail::collider_field_writes;
    if (fields_written) {
        fields_seen = physics_detail::collider_field_writes;
        for (size_t i = 0; i < slots.size(); ++i)
            if (slots[i].collider) visit(static_cast<int>(i));
    }
    std::sort(to_visit.begin(), to_visit.end());
    // No slot is added or removed in here, so references stay valid.
    for (int i : to_visit) look(i, stepping, dt);
    to_visit.clear();
    if (stepping) sync_bodies();
    synced_frame = world.time.frame_count();
    stale = false;
}

// `indexed`: `p` is the slot's query pose, whose entry has the shape's centre.
[[gnu::always_inline]] inline void PhysicsWorld::Impl::step_pose(int i, const Pose& p, bool indexed,
                                                                 float dt) {
    Slot& s = slots[static_cast<size_t>(i)];
    if (p == s.pose) {
        s.step_velocity = glm::vec3(0);
        return;
    }
    if (s.mode != SlotMode::Dynamic) s.step_velocity = (p.position - s.pose.position) / dt;
    s.pose = p;
    // The shape's centre as shape_transform works it out.
    const glm::vec3 centre =
        indexed ? items[static_cast<size_t>(i)].shape.center : p.position + p.rotation * s.dims.offset;
    const btTransform bt(to_bt(p.rotation), to_bt(centre));
    s.object->setWorldTransform(bt);
    if (s.mode == SlotMode::Dynamic) s.object->setInterpolationWorldTransform(bt);  // a teleport
    // Bodies' parts are active: the step itself updates their bounds.
    if (s.mode == SlotMode::Static) dynamics.updateSingleAabb(s.object.get());
}

void PhysicsWorld::Impl::visit_changed(const Transform& t) {
    for (int i = t.watch_id(); i >= 0; i = slots[static_cast<size_t>(i)].next_on_transform) visit(i);
    if (t.watched_below())
        for (const Transform* child : t.children())
            if (child->watched()) visit_changed(*child);
}

void PhysicsWorld::Impl::look(int i, bool stepping, float dt) {
    Slot& s = slots[static_cast<size_t>(i)];
    s.to_visit = false;
    if (!s.whole_look) {
        // Only the step needs it: nothing changed since its last look, which
        // left the pose for Bullet (or a step velocity) to bring up to date.
        step_pose(i, s.query_pose, true, dt);
        if (s.step_velocity != glm::vec3(0)) step_later(i);
        return;
    }
    s.whole_look = false;
    // A transform chain unchanged since the last look has the pose (and the
    // parents) seen then; so has one written again with the values it had,
    // which is checked where the last look found the pose as it was (a
    // collider that moved then is likely to move again).
    uintptr_t chain = s.chain;
    const Transform& t = *s.transform;
    Pose p = s.query_pose;
    bool indexed = true;  // p is the query pose
    if (t.moved_since(s.seen) && !(s.pose_kept && physics_detail::same_pose_source(t, s.seen, s.source))) {
        p = physics_detail::world_pose(t, chain, s.source);
        indexed = false;
        // Equal but not the same bits (a zero's sign): query_pose stays as it
        // is below, so it is not what the source gives.
        if (p == s.query_pose && std::memcmp(&p, &s.query_pose, sizeof(Pose)) != 0) s.source.recorded = false;
    }
    s.seen = Transform::pose_clock();
    if (chain != s.chain) {
        s.chain = chain;
        reattach(i);
    }
    s.pose_kept = p == s.query_pose;
    // Dimensions are worked out again only when what they are made of
    // changed: the fields (after a write to any collider's) or the scale.
    const Collider& c = *s.collider;
    bool reshaped = false;
    if (fields_written || !(p.scale == s.input.scale)) {
        const physics_detail::ShapeInput in = physics_detail::shape_input(c, s.input.shape, p.scale);
        if (!(in == s.input)) {
            s.input = in;
            const ShapeDims d = physics_detail::shape_dims(in);
            reshaped = d != s.dims;
            s.dims = d;
        }
        reshaped |= c.is_trigger != s.trigger;
    }
    const int layer = s.owner->layer();
    if (reshaped || layer != s.layer) {
        const bool trigger_changed = c.is_trigger != s.trigger;
        const glm::vec3 before = s.pose.position;
        s.layer = layer;
        s.trigger = c.is_trigger;
        s.pose = s.query_pose = p;
        rebind(i);
        if (trigger_changed && s.body >= 0) refresh_body(s.body);
        if (stepping && s.mode != SlotMode::Dynamic) s.step_velocity = (p.position - before) / dt;
        if (stepping && s.step_velocity != glm::vec3(0)) step_later(i);
        return;
    }
    if (!s.pose_kept) {
        s.query_pose = p;
        move_item(i, p);
        indexed = true;
    }
    if (stepping) {
        step_pose(i, p, indexed, dt);
        // The next stepping sync sets it back to 0 if nothing moves it.
        if (s.step_velocity != glm::vec3(0)) step_later(i);
    } else if (!(p == s.pose)) {
        step_later(i);  // Bullet takes the pose at the next step
    }
}

// Takes up changed Rigidbody fields and hands the velocities to Bullet.
void PhysicsWorld::Impl::sync_bodies() {
    for (size_t r = 0; r < bodies.size(); ++r) {
        BodyRecord& rec = bodies[r];
        if (!rec.rb) continue;
        const Rigidbody& rb = *rec.rb;
        if (rb.is_kinematic != rec.kinematic) {
            rec.kinematic = rb.is_kinematic;
            refresh_body(static_cast<int>(r));
        }
        if (rb.mass != rec.mass || rb.use_gravity != rec.gravity || rb.freeze_rotation != rec.freeze) {
            rec.mass = rb.mass;
            rec.gravity = rb.use_gravity;
            rec.freeze = rb.freeze_rotation;
            if (rec.primary >= 0) rebind(rec.primary);
        }
        if (!rec.dynamic()) continue;
        rec.pre_velocity = rb.velocity;
        if (rec.primary < 0) continue;
        auto* body = static_cast<btRigidBody*>(slots[static_cast<size_t>(rec.primary)].object.get());
        body->setLinearVelocity(to_bt(rb.velocity));
        body->setAngularVelocity(rec.freeze ? btVector3(0, 0, 0) : to_bt(rb.angular_velocity));
    }
}

// Dynamic bodies' new poses go to their transforms, velocities back to them.
void PhysicsWorld::Impl::write_back(float dt) {
    for (BodyRecord& rec : bodies) {
        if (!rec.dynamic()) continue;
        Rigidbody& rb = *rec.rb;
        Transform& tr = rb.transform();
        if (rec.primary < 0) {  // no solid shape: it only moves
            if (rec.gravity) rb.velocity += settings.gravity * dt;
            tr.set_position(tr.position() + rb.velocity * dt);
            continue;
        }
        Slot& s = slots[static_cast<size_t>(rec.primary)];
        auto* body = static_cast<btRigidBody*>(s.object.get());
        const btTransform& t = body->getWorldTransform();
        const glm::quat rotation = rec.freeze ? s.pose.rotation : glm::normalize(to_glm(t.getRotation()));
        tr.set_position(to_glm(t.getOrigin()) - rotation * s.dims.offset);
        if (!rec.freeze) tr.set_rotation(rotation);
        rb.velocity = to_glm(body->getLinearVelocity());
        rb.angular_velocity = rec.freeze ? glm::vec3(0) : to_glm(body->getAngularVelocity());
        s.pose = s.query_pose = physics_detail::world_pose(tr, s.chain, s.source);
        s.seen = Transform::pose_clock();
        move_item(rec.primary, s.pose);
    }
    stale = true;  // parts that follow moved bodies catch up at the next query
}

void PhysicsWorld::Impl::step(float dt) {
    sync(true, dt);
    own_touches.clear();
    dynamics.stepSimulation(dt, 0, dt);  // fills own_touches through the near callback
    physics_detail::most_manifolds = std::max(physics_detail::most_manifolds, dispatcher.getNumManifolds());
    write_back(dt);
    find_contacts();
    send_events();
}

}  // namespace ff
