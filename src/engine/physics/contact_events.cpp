// Contact events: which collider pairs touch after a step, what changed since
// the last one, and the delivery of enter/exit/collision callbacks.

#include "engine/core/behaviour.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_backend.h"
#include "engine/physics/rigidbody.h"

#include <algorithm>

namespace ff {

namespace {
// A new pair touches once its surfaces are this close (metres); a touching
// pair stays so until they are kKeepDistance apart (Bullet's contact breaking
// threshold, which its own manifolds use). An enter needs real contact, an
// exit a clear gap: no flicker at rest.
constexpr float kEnterSlop = 0.001f;
constexpr float kKeepDistance = 0.02f;

glm::vec3 to_glm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

bool key_less(const TouchingPair& a, const TouchingPair& b) { return a.key() < b.key(); }

// Pairs that Bullet pushes apart get its algorithms; the rest our exact test.
void near_callback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    PhysicsWorld::Impl& impl = static_cast<ContactDispatcher&>(dispatcher).impl;
    const int i = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject)->getUserIndex();
    const int j = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject)->getUserIndex();
    const Slot& a = impl.slots[static_cast<size_t>(i)];
    const Slot& b = impl.slots[static_cast<size_t>(j)];
    const bool pushed =
        !a.trigger && !b.trigger && (a.mode == SlotMode::Dynamic || b.mode == SlotMode::Dynamic);
    if (!pushed) impl.test_own_pair(i, j);
    else if (!impl.beyond_contact(pair, i, j))
        btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// How far Bullet's shapes may lie outside ours (pose rounding, a contact
// algorithm's distance error) is far below this (metres).
constexpr float kSureGap = 0.01f;

// The larger of the two bounding boxes' gaps along the world axes: a lower
// bound of the distance between the shapes.
float box_gap(const physics_detail::QueryItem& a, const physics_detail::QueryItem& b) {
    const glm::vec3 gap = glm::max(b.lo - a.hi, a.lo - b.hi);
    return std::max(gap.x, std::max(gap.y, gap.z));
}
}  // namespace

// Bullet's contact algorithm for a pair that already has one leaves its
// manifold as it is when the manifold holds no point and the shapes are
// farther apart than any point it keeps (its contact breaking threshold): a
// new point that far is dropped before it is stored, and an empty manifold
// has nothing to refresh. Such a step of the algorithm changes nothing, so it
// is skipped. The commander standing a few centimetres above the ground is
// such a pair at every step. A pair's first step always runs, so manifolds
// are made when they always were and keep their order.
bool PhysicsWorld::Impl::beyond_contact(const btBroadphasePair& pair, int a, int b) {
    if (!skip_idle_pairs || !pair.m_algorithm) return false;
    pair_manifolds.resize(0);
    pair.m_algorithm->getAllContactManifolds(pair_manifolds);
    if (pair_manifolds.size() == 0) return false;
    float reach = 0;
    for (int k = 0; k < pair_manifolds.size(); ++k) {
        if (pair_manifolds[k]->getNumContacts() != 0) return false;
        reach = std::max(reach, pair_manifolds[k]->getContactBreakingThreshold());
    }
    const physics_detail::QueryItem& ia = items[static_cast<size_t>(a)];
    const physics_detail::QueryItem& ib = items[static_cast<size_t>(b)];
    const float enough = reach + kSureGap;
    if (box_gap(ia, ib) <= enough && physics_detail::shape_contact(ia.shape, ib.shape, enough)) return false;
    ++physics_detail::idle_pair_skips;
    return true;
}

ContactDispatcher::ContactDispatcher(btCollisionConfiguration& config, PhysicsWorld::Impl& owner)
    : btCollisionDispatcher(&config), impl(owner) {
    setNearCallback(near_callback);
}

void PhysicsWorld::Impl::test_own_pair(int a, int b) {
    const Slot& sa = slots[static_cast<size_t>(a)];
    const Slot& sb = slots[static_cast<size_t>(b)];
    const bool a_first = sa.serial < sb.serial;
    const int lo = a_first ? a : b, hi = a_first ? b : a;
    const Slot& slo = slots[static_cast<size_t>(lo)];
    const Slot& shi = slots[static_cast<size_t>(hi)];
    TouchingPair p{slo.serial, shi.serial, lo, hi, slo.token, shi.token, slo.trigger || shi.trigger, -1, {}};
    const bool was = std::binary_search(touching.begin(), touching.end(), p, key_less);
    const auto c =
        physics_detail::shape_contact(items[static_cast<size_t>(lo)].shape,
                                      items[static_cast<size_t>(hi)].shape, was ? kKeepDistance : kEnterSlop);
    if (!c) return;
    p.own = {c->point, c->normal, c->separation};
    own_touches.push_back(p);
}

bool PhysicsWorld::Impl::alive(int slot, uint64_t token) const {
    return slot >= 0 && static_cast<size_t>(slot) < slots.size() &&
           slots[static_cast<size_t>(slot)].collider && slots[static_cast<size_t>(slot)].token == token;
}

void PhysicsWorld::Impl::forget_pairs_of(uint64_t serial) {
    std::erase_if(touching,
                  [serial](const TouchingPair& p) { return p.lo_serial == serial || p.hi_serial == serial; });
}

glm::vec3 PhysicsWorld::Impl::velocity_of(int slot) const {
    const Slot& s = slots[static_cast<size_t>(slot)];
    if (s.body >= 0 && bodies[static_cast<size_t>(s.body)].dynamic())
        return bodies[static_cast<size_t>(s.body)].pre_velocity;
    return s.step_velocity;
}

void PhysicsWorld::Impl::find_contacts() {
    found.clear();
    trigger_enters.clear();
    trigger_exits.clear();
    collision_enters.clear();

    const int manifolds = dispatcher.getNumManifolds();
    for (int k = 0; k < manifolds; ++k) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(k);
        const int points = m->getNumContacts();
        if (points == 0) continue;
        const int a = m->getBody0()->getUserIndex(), b = m->getBody1()->getUserIndex();
        if (a < 0 || b < 0) continue;
        const Slot& sa = slots[static_cast<size_t>(a)];
        const Slot& sb = slots[static_cast<size_t>(b)];
        if (!sa.collider || !sb.collider) continue;
        const bool a_first = sa.serial < sb.serial;
        TouchingPair p{a_first ? sa.serial : sb.serial,
                       a_first ? sb.serial : sa.serial,
                       a_first ? a : b,
                       a_first ? b : a,
                       a_first ? sa.token : sb.token,
                       a_first ? sb.token : sa.token,
                       sa.trigger || sb.trigger,
                       k,
                       {}};
        if (!std::binary_search(touching.begin(), touching.end(), p, key_less)) {
            float nearest = m->getContactPoint(0).getDistance();
            for (int j = 1; j < points; ++j) nearest = std::min(nearest, m->getContactPoint(j).getDistance());
            if (nearest > kEnterSlop) continue;
        }
        found.push_back(p);
    }
    found.insert(found.end(), own_touches.begin(), own_touches.end());
    std::sort(found.begin(), found.end(), key_less);
    found.erase(std::unique(found.begin(), found.end(),
                            [](const TouchingPair& x, const TouchingPair& y) { return x.key() == y.key(); }),
                found.end());

    // Both lists are sorted: one walk finds the new and the ended pairs.
    auto was = touching.begin();
    auto now = found.begin();
    while (was != touching.end() || now != found.end()) {
        if (now == found.end() || (was != touching.end() && was->key() < now->key())) {
            if (was->trigger) trigger_exits.push_back({*was, {}, {}});
            ++was;
        } else if (was == touching.end() || now->key() < was->key()) {
            ContactEvent e{*now, {}, {}};
            if (now->trigger) {
                trigger_enters.push_back(e);
            } else {
                // Contact details now: a callback may free the manifold.
                const btPersistentManifold* m =
                    now->manifold >= 0 ? dispatcher.getManifoldByIndexInternal(now->manifold) : nullptr;
                const int body0 = m ? m->getBody0()->getUserIndex() : now->lo;
                for (int side = 0; side < 2; ++side) {
                    const int self = side == 0 ? now->lo : now->hi;
                    const int other = side == 0 ? now->hi : now->lo;
                    const Slot& so = slots[static_cast<size_t>(other)];
                    Collision& c = side == 0 ? e.lo_side : e.hi_side;
                    c.collider = so.collider;
                    c.rigidbody = so.body >= 0 ? bodies[static_cast<size_t>(so.body)].rb : nullptr;
                    c.relative_velocity = velocity_of(self) - velocity_of(other);
                    // Bullet's normal points from body 1 to body 0; ours from hi to lo.
                    const float sign = self == body0 ? 1.0f : -1.0f;
                    if (!m) {
                        c.contact_count = 1;
                        c.contact_points[0] = {now->own.point, now->own.normal * sign, now->own.separation};
                        continue;
                    }
                    c.contact_count = std::min(m->getNumContacts(), 4);
                    for (int j = 0; j < c.contact_count; ++j) {
                        const btManifoldPoint& pt = m->getContactPoint(j);
                        c.contact_points[static_cast<size_t>(j)] = {
                            (to_glm(pt.getPositionWorldOnA()) + to_glm(pt.getPositionWorldOnB())) * 0.5f,
                            to_glm(pt.m_normalWorldOnB) * sign, pt.getDistance()};
                    }
                }
                collision_enters.push_back(e);
            }
            ++now;
        } else {
            ++was;
            ++now;
        }
    }
    touching.swap(found);
}

namespace {
// Sends one event of a pair to one side: the behaviours of the collider's
// object, then those of its body's object when that is another one. Stops as
// soon as either collider stops taking part.
template <class Call>
void send_to_side(PhysicsWorld::Impl& impl, int self, uint64_t self_token, int other, uint64_t other_token,
                  const char* what, Call&& call) {
    if (!impl.alive(self, self_token) || !impl.alive(other, other_token)) return;
    const Slot& s = impl.slots[static_cast<size_t>(self)];
    GameObject* targets[2] = {&s.collider->game_object(), nullptr};
    if (s.body >= 0) {
        GameObject* body_object = &impl.bodies[static_cast<size_t>(s.body)].rb->game_object();
        if (body_object != targets[0]) targets[1] = body_object;
    }
    for (GameObject* go : targets) {
        if (!go) continue;
        // Index loop: a callback may add components (never free them).
        for (size_t i = 0; i < go->components().size(); ++i) {
            if (!impl.alive(self, self_token) || !impl.alive(other, other_token)) return;
            auto* b = dynamic_cast<Behaviour*>(go->components()[i].get());
            if (!b || !b->is_active_and_enabled() || go->is_being_destroyed()) continue;
            Collider& them = *impl.slots[static_cast<size_t>(other)].collider;
            impl.world.invoke(*b, what, [&] { call(*b, them); });
        }
    }
}
}  // namespace

void PhysicsWorld::Impl::send_events() {
    // Index loops over lists that no callback can change (only a step refills them).
    for (size_t i = 0; i < trigger_enters.size(); ++i) {
        const TouchingPair p = trigger_enters[i].pair;
        auto enter = [](Behaviour& b, Collider& other) { b.on_trigger_enter(other); };
        send_to_side(*this, p.lo, p.lo_token, p.hi, p.hi_token, "on_trigger_enter", enter);
        send_to_side(*this, p.hi, p.hi_token, p.lo, p.lo_token, "on_trigger_enter", enter);
    }
    for (size_t i = 0; i < trigger_exits.size(); ++i) {
        const TouchingPair p = trigger_exits[i].pair;
        auto exit = [](Behaviour& b, Collider& other) { b.on_trigger_exit(other); };
        send_to_side(*this, p.lo, p.lo_token, p.hi, p.hi_token, "on_trigger_exit", exit);
        send_to_side(*this, p.hi, p.hi_token, p.lo, p.lo_token, "on_trigger_exit", exit);
    }
    for (size_t i = 0; i < collision_enters.size(); ++i) {
        const TouchingPair p = collision_enters[i].pair;
        for (int side = 0; side < 2; ++side) {
            const Collision c = side == 0 ? collision_enters[i].lo_side : collision_enters[i].hi_side;
            auto hit = [&c](Behaviour& b, Collider&) {
                Collision copy = c;  // each behaviour gets its own
                b.on_collision_enter(copy);
            };
            if (side == 0) send_to_side(*this, p.lo, p.lo_token, p.hi, p.hi_token, "on_collision_enter", hit);
            else send_to_side(*this, p.hi, p.hi_token, p.lo, p.lo_token, "on_collision_enter", hit);
        }
    }
}

}  // namespace ff
