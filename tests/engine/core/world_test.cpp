// Transforms, finding, messages, time and the random generator.

#include "engine/core/component_type.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <random>

using namespace ff;

namespace {
// Small worlds are built by hand, changed through the public calls, and the results compared with
// values worked out in the tests. Where the engine keeps a result between reads, such as a world
// matrix or a tag search, the test recomputes it from plain getters and walks and demands
// agreement after further changes. Frames advance through explicit step times, so starting,
// destroying and fixed steps happen at known points. Vectors are compared by component within a
// tolerance, since rotations bring rounding.
void expect_near(glm::vec3 a, glm::vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(Transform, YawOfNinetyTurnsForwardToPlusX) {
    World w;
    Transform& t = w.create("t").transform();
    // Yaw is in degrees about y and turns +z to (sin 90, 0, cos 90) = (1, 0, 0), so the check
    // below settles both the unit and the direction of the turn.
    t.set_euler_angles({0, 90, 0});
    expect_near(t.forward(), {1, 0, 0});
    expect_near(t.euler_angles(), {0, 90, 0});
    // With three angles set at once the result depends on the order in which the axes are
    // combined, which a turn about one axis cannot show. The wider tolerance leaves room for
    // rounding in the conversion back to degrees.
    t.set_euler_angles({30, 45, 10});
    expect_near(t.euler_angles(), {30, 45, 10}, 1e-3f);
}

TEST(Transform, SetParentKeepsTheWorldPlaceOrTheLocalValues) {
    World w;
    Transform& parent = w.create("p").transform();
    parent.set_position({10, 0, 0});
    parent.set_euler_angles({0, 90, 0});
    Transform& a = w.create("a").transform();
    a.set_position({0, 0, 5});
    // Staying at (0, 0, 5) under a parent at (10, 0, 0) turned by 90 degrees means new local
    // values: the offset (-10, 0, 5) turned back by 90 degrees is (-5, 0, -10).
    a.set_parent(&parent, true);
    expect_near(a.position(), {0, 0, 5});
    Transform& b = w.create("b").transform();
    b.set_local_position({0, 0, 1});
    // Here the local values stay and the world place jumps: (0, 0, 1) turned by the parent is (1,
    // 0, 0), and adding (10, 0, 0) gives (11, 0, 0).
    b.set_parent(&parent, false);
    expect_near(b.local_position(), {0, 0, 1});
    expect_near(b.position(), {11, 0, 0});  // parent's forward is +x
    EXPECT_EQ(parent.child_count(), 2);
    EXPECT_EQ(&parent.child(1), &b);
    // Moving b to the front pushes a to index 1, so the detach below takes out a child that no
    // longer sits at the index it was attached at.
    b.set_sibling_index(0);
    EXPECT_EQ(b.sibling_index(), 0);
    // The second argument is left to its default, which has to keep the world place; had the local
    // values been kept, a would land at (-5, 0, -10).
    a.set_parent(nullptr);
    expect_near(a.position(), {0, 0, 5});
    EXPECT_EQ(parent.child_count(), 1);
}

// World matrices and rotations are kept between reads; after any change up the
// chain (a move, a turn, a scale, a new parent) they must equal a fresh computation.
TEST(Transform, KeptWorldMatricesFollowEveryChangeUpTheChain) {
    World w;
    Transform& g = w.create("g").transform();
    Transform& p = w.create("p", &g).transform();
    Transform& c = w.create("c", &p).transform();
    Transform& other = w.create("other").transform();
    // A place of its own makes the later move under this transform change the child's world
    // matrix, so a stale one cannot pass by luck.
    other.set_local_position({-3, 1, 2});
    c.set_local_position({0, 0, 1});
    // Goes from the transform up to its root, putting each translation * rotation * scale on the
    // left, so the root's matrix ends up leftmost. It reads local values alone, which keeps it
    // independent of the world matrices under test.
    auto fresh = [](const Transform& t) {
        glm::mat4 m(1);
        for (const Transform* at = &t; at; at = at->parent())
            m = glm::translate(glm::mat4(1), at->local_position()) * glm::mat4_cast(at->local_rotation()) *
                glm::scale(glm::mat4(1), at->local_scale()) * m;
        return m;
    };
    // The changes add up, so their order matters: the grandparent's come while the parent still
    // hangs under it, and moving the other transform reaches the child only because the parent was
    // put there just before.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"grandparent moves",
         [&] {
             g.set_local_position({5, 0, 0});
         }},
        {"parent turns", [&] { p.set_local_rotation(glm::angleAxis(0.7f, glm::vec3(0, 1, 0))); }},
        {"grandparent scales",
         [&] {
             g.set_local_scale({2, 2, 2});
         }},
        {"parent turns by angles",
         [&] {
             p.set_euler_angles({10, 20, 30});
         }},
        {"grandparent placed in world",
         [&] {
             g.set_position({1, 2, 3});
         }},
        {"parent moves to another", [&] { p.set_parent(&other, false); }},
        {"the other moves",
         [&] {
             other.set_local_position({4, 4, 4});
         }},
        {"parent becomes a root keeping its place", [&] { p.set_parent(nullptr, true); }},
        {"child itself moves",
         [&] {
             c.set_position({7, 0, 7});
         }},
    };
    // The reads before each change make sure that kept values exist. Without them a value could be
    // computed for the first time after the change, and a missed update up the chain would go
    // unseen.
    for (const auto& [what, change] : changes) {
        (void)c.local_to_world();  // kept from here
        (void)c.world_to_local();
        (void)c.rotation();
        change();
        const glm::mat4 expected = fresh(c);
        // Rotations multiply in the same order as the matrices, ancestor on the left, and leave
        // scale out.
        glm::quat turn{1, 0, 0, 0};
        for (const Transform* at = &c; at; at = at->parent()) turn = at->local_rotation() * turn;
        // The quaternions are compared component by component: a squared distance under 1e-10
        // means each differs by less than 1e-5. Since q and -q are the same turn but lie far apart
        // here, the sign has to agree as well.
        const glm::quat d = c.rotation() - turn;
        EXPECT_LT(glm::dot(d, d), 1e-10f) << what;
        for (int k = 0; k < 4; ++k)
            for (int j = 0; j < 4; ++j) ASSERT_NEAR(c.local_to_world()[k][j], expected[k][j], 1e-4f) << what;
        // Exact equality, unlike the tolerance above: the inverse must belong to the very matrix
        // now returned. Multiplying the inverses of the single levels could round differently and
        // fail.
        EXPECT_EQ(c.world_to_local(), glm::inverse(c.local_to_world())) << what;
        // The fourth column of a glm matrix holds the translation.
        expect_near(c.position(), glm::vec3(expected[3]));
    }
}

// Watchers (the physics, path-finding agents) skip transforms that have not
// moved since they looked: a write of the very bits held is no move, but a
// write of other bits is one, also of a zero's other sign.
TEST(Transform, OnlyAWriteOfOtherBitsCountsAsAMove) {
    World w;
    Transform& p = w.create("p").transform();
    Transform& c = w.create("c", &p).transform();
    p.set_local_position({1, 2, 3});
    p.set_local_euler_angles({0, 40, 0});
    c.set_local_position({0.3f, 0, 0.7f});
    c.set_local_scale({2, 2, 2});
    // Each write puts back what is already held. The world position is tried on the root alone,
    // where it is the local position too; for the child the way through the turned parent and back
    // could round to other bits.
    const std::pair<const char*, std::function<void()>> same[] = {
        {"local position", [&] { c.set_local_position(c.local_position()); }},
        {"local rotation", [&] { c.set_local_rotation(c.local_rotation()); }},
        {"local scale", [&] { c.set_local_scale(c.local_scale()); }},
        {"local angles of a root",
         [&] {
             p.set_local_euler_angles({0, 40, 0});
         }},
        {"world position of a root", [&] { p.set_position(p.position()); }},
    };
    for (const auto& [what, write] : same) {
        // The clock is shared by all transforms and has to be read before the write, because
        // moved_since tells whether a change came after the reading. The question goes to the
        // child even when the parent was written, so a parent's move must count for it.
        const uint64_t reading = Transform::pose_clock();
        write();
        EXPECT_FALSE(c.moved_since(reading)) << what;
    }
    const std::pair<const char*, std::function<void()>> other[] = {
        {"a scale",
         [&] {
             // A difference of 0.0001 in one component is enough, so no tolerance may be applied
             // when deciding whether something moved.
             c.set_local_scale({2, 2, 2.0001f});
         }},
        {"the parent's rotation", [&] { p.set_local_rotation(glm::angleAxis(0.5f, glm::vec3(0, 1, 0))); }},
        {"the child's world position", [&] { c.set_position(c.position() + glm::vec3(0.01f, 0, 0)); }},
    };
    for (const auto& [what, write] : other) {
        const uint64_t reading = Transform::pose_clock();
        write();
        EXPECT_TRUE(c.moved_since(reading)) << what;
    }
    // The cases above have moved the child, so it is put back with a positive zero in y. The next
    // write then differs from the held value in that zero's sign bit alone, and the clock is read
    // in between.
    c.set_local_position({0.3f, 0, 0.7f});
    const uint64_t reading = Transform::pose_clock();
    c.set_local_position({0.3f, -0.0f, 0.7f});  // equal, but not the same bits
    EXPECT_TRUE(c.moved_since(reading));
    // Since -0.0f == 0.0f holds, an ordinary comparison could not tell whether the new value was
    // stored; the sign bit can.
    EXPECT_TRUE(std::signbit(c.local_position().y));
}

TEST(Transform, LookAtFacesTheTarget) {
    World w;
    Transform& t = w.create("t").transform();
    t.set_position({1, 0, 1});
    // Target minus position is (3, 0, 4), of length 5, so forward must be (0.6, 0, 0.8).
    t.look_at({4, 0, 5});
    expect_near(t.forward(), glm::normalize(glm::vec3(3, 0, 4)));
}

TEST(Find, ByNameTagAndTypeSeeOnlyActiveObjects) {
    struct Marker : Behaviour {};
    World w;
    GameObject& a = w.create("zone");
    a.set_tag("enemzone");
    a.add_component<Marker>();
    GameObject& b = w.create("zone2");
    b.set_tag("enemzone");
    b.add_component<Marker>();
    // Switched off after it got its tag and component, so each search below has to leave it out by
    // its state, not because it lacks what is searched for.
    b.set_active(false);
    EXPECT_EQ(w.find("zone"), &a);
    EXPECT_EQ(w.find("zone2"), nullptr);
    EXPECT_EQ(w.find_all_with_tag("enemzone").size(), 1u);
    EXPECT_EQ(w.find_objects_of_type<Marker>().size(), 1u);
    // A slash in the searched name steps from a parent to its child.
    w.create("child", &a.transform());
    EXPECT_NE(w.find("zone/child"), nullptr);
}

// A tag search keeps creation order and follows what happens after the
// first search: objects made later, tags changed either way, destroyed and
// reactivated objects.
TEST(Find, TagSearchFollowsNewChangedAndDestroyedObjects) {
    World w;
    GameObject& a = w.create("a");
    a.set_tag("coin");
    GameObject& b = w.create("b");
    // From this first search on, whatever the world keeps for the tag has to be brought up to date
    // by each later change.
    EXPECT_EQ(w.find_all_with_tag("coin"), std::vector<GameObject*>{&a});
    EXPECT_EQ(w.find_with_tag("Untagged"), &b);

    GameObject& c = w.create("c", &a.transform());
    c.set_tag("coin");
    b.set_tag("coin");  // older than c: found before it
    EXPECT_EQ(w.find_all_with_tag("coin"), (std::vector<GameObject*>{&a, &b, &c}));
    EXPECT_EQ(w.find_with_tag("Untagged"), nullptr);

    a.set_tag("spent");  // its child c keeps its own tag
    EXPECT_EQ(w.find_all_with_tag("coin"), (std::vector<GameObject*>{&b, &c}));
    EXPECT_EQ(w.find_all_with_tag("spent"), std::vector<GameObject*>{&a});
    GameObject& d = w.create("d");  // made after the searches: untagged, then a coin
    EXPECT_EQ(w.find_with_tag("Untagged"), &d);
    d.set_tag("coin");
    // The step lets the destroy be carried out before the next search.
    w.destroy(b);
    w.step(1.0f / 60);
    // The inactive parent hides c, although c itself is still switched on and tagged, which leaves
    // d alone.
    a.set_active(false);
    EXPECT_EQ(w.find_all_with_tag("coin"), std::vector<GameObject*>{&d});
    // Coming back does not send c to the end: it was created before d and is found before it
    // again.
    a.set_active(true);
    EXPECT_EQ(w.find_all_with_tag("coin"), (std::vector<GameObject*>{&c, &d}));
}

// The short list of seen objects a tag search keeps must follow every change
// that decides what a search sees: a random run of creations (roots and
// children), tag changes, activations up and down the tree, reparenting and
// destroys, each checked against a walk of every object.
TEST(Find, KeptTagSearchAgreesWithAWalkOfEveryObject) {
    World w;
    // A constant seed gives the same run each time, so the step number in a failure message can be
    // reproduced.
    std::mt19937 rng(11);
    const std::vector<std::string> tags = {"coin", "zone", "Untagged"};
    auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
    // The reference answer: it looks at each object's present state and keeps the order of
    // objects(), which the search has to match as well.
    auto walk = [&](const std::string& tag) {
        std::vector<GameObject*> out;
        for (GameObject* go : w.objects())
            if (go->tag() == tag && go->active_in_hierarchy() && !go->is_being_destroyed()) out.push_back(go);
        return out;
    };
    // Some objects check the searches from their on_destroy, while the frame's
    // destroys are under way.
    struct Checker : Behaviour {
        std::function<void()> check;
        void on_destroy() override { check(); }
    };
    int checked = 0;
    auto check_all = [&] {
        ++checked;
        for (const std::string& tag : tags) EXPECT_EQ(w.find_all_with_tag(tag), walk(tag)) << "tag " << tag;
    };
    std::vector<Ref<GameObject>> made;
    // Gives null while nothing has been made, and possibly for an object gone since the last
    // clean-up, so the uses below test for it.
    auto any = [&]() -> GameObject* {
        if (made.empty()) return nullptr;
        return made[pick(made.size())].get();
    };
    for (int i = 0; i < 3000; ++i) {
        GameObject* go = any();
        // Creation and switching on or off have two chances in eight, the other actions one. A
        // destroy must also pass a one-in-three draw, so objects are made more often than
        // destroyed.
        switch (pick(8)) {
            case 0:
            case 1: {
                GameObject& n = w.create("n", go ? &go->transform() : nullptr);
                n.set_tag(tags[pick(tags.size())]);
                if (pick(4) == 0) n.add_component<Checker>().check = check_all;
                made.emplace_back(n);
                break;
            }
            case 2:
                if (go) go->set_tag(tags[pick(tags.size())]);
                break;
            case 3:
            case 4:
                if (go) go->set_active(!go->active_self());
                break;
            case 5:
                // Putting an object under its own descendant would close a loop in the tree, so
                // such pairs are passed over. Otherwise two draws in three attach it and one makes
                // it a root.
                if (GameObject* to = any(); go && to && !to->transform().is_child_of(go->transform()))
                    go->transform().set_parent(pick(3) ? &to->transform() : nullptr);
                break;
            case 6:
                // Half of the destroys are due at once and half after 0.05 s, about three of the
                // steps below, so objects waiting for their end go through further changes and
                // searches.
                if (go && pick(3) == 0) w.destroy(*go, pick(2) ? 0.0f : 0.05f);
                break;
            default:
                w.step(1.0f / 60);
                std::erase_if(made, [](const Ref<GameObject>& r) { return !r; });
                break;
        }
        // Checked after every single action and stopped at the first difference, so the message
        // names the action that caused it.
        for (const std::string& tag : tags) {
            ASSERT_EQ(w.find_all_with_tag(tag), walk(tag)) << "step " << i << ", tag " << tag;
            const std::vector<GameObject*> seen = walk(tag);
            ASSERT_EQ(w.find_with_tag(tag), seen.empty() ? nullptr : seen.front());
        }
    }
    // Shows that the searches made from on_destroy really took place; without it the run could
    // pass with none of them.
    EXPECT_GT(checked, 20);
}

// Systems are found by type, each world its own, whatever order worlds made
// them in.
TEST(Systems, EachWorldFindsItsOwnSystemOfEachType) {
    struct First : System {
        using System::System;
    };
    struct Second : System {
        using System::System;
    };
    World a, b;
    EXPECT_EQ(a.find_system<First>(), nullptr);
    // World b makes Second before either world has First, so the two types come up in different
    // orders. World a must then answer null for a type known elsewhere that it has not made
    // itself.
    Second& b2 = b.system<Second>();
    EXPECT_EQ(a.find_system<Second>(), nullptr);
    First& a1 = a.system<First>();
    First& b1 = b.system<First>();
    EXPECT_EQ(&a.system<First>(), &a1);
    EXPECT_EQ(b.find_system<First>(), &b1);
    EXPECT_EQ(b.find_system<Second>(), &b2);
    EXPECT_NE(static_cast<System*>(&a1), static_cast<System*>(&b1));
    EXPECT_EQ(a.find_system<Second>(), nullptr);
}

// Systems take the steps their class has in the order they were made, every
// frame; one made during a step takes the later steps of that frame. A system
// with no steps of its own (whose defaults run once and are then skipped)
// changes nothing of that.
TEST(Systems, TakeTheirStepsInTheOrderMadeAlsoWhenMadeDuringAStep) {
    // Static because the member functions of the local classes below cannot use the test's
    // automatic variables. It is cleared at once, so a repeated run in the same process starts
    // empty.
    static std::vector<std::string> calls;
    calls.clear();
    struct Late : System {
        using System::System;
        void animation_step(float) override { calls.push_back("late animation"); }
    };
    struct Idle : System {
        using System::System;
    };
    struct Early : System {
        using System::System;
        bool make_late = false;
        void input_step() override {
            calls.push_back("early input");
            // This adds a system while the world is in the middle of a step, so the new one has to
            // join without upsetting the calls still to come.
            if (make_late) world().system<Late>();
        }
        void physics_step(float) override { calls.push_back("early physics"); }
        void animation_step(float) override { calls.push_back("early animation"); }
    };
    World w;
    Early& early = w.system<Early>();
    w.system<Idle>();
    w.step(0.01f);  // under one fixed step: no physics
    EXPECT_EQ(calls, (std::vector<std::string>{"early input", "early animation"}));
    calls.clear();
    early.make_late = true;
    w.step(0.02f);
    EXPECT_EQ(calls, (std::vector<std::string>{"early input", "early physics", "early animation",
                                               "late animation"}));
    calls.clear();
    early.make_late = false;
    // The earlier 0.01 + 0.02 s held one fixed step of 0.02 and left 0.01. Two more milliseconds
    // make 0.012, so no physics call is expected in either frame.
    w.run_frames(2, 0.001f);
    EXPECT_EQ(calls, (std::vector<std::string>{"early input", "early animation", "late animation",
                                               "early input", "early animation", "late animation"}));
}

namespace {
struct Listener : Behaviour {
    std::vector<std::string> got;
    void on_ping(const std::string& arg) { got.push_back(arg); }
};
}  // namespace

TEST(Messages, ReachTheRegisteredMethodOfTheNamedObject) {
    ComponentType& type = component_types::add("Listener", typeid(Listener),
                                               [] { return std::unique_ptr<Component>(new Listener()); });
    // The cast holds because this method is entered under the type made for Listener, so the
    // component handed in is one.
    type.methods["Ping"] = [](Component& c, const std::string& a) { static_cast<Listener&>(c).on_ping(a); };
    World w;
    auto& l = w.create("SDKManager").add_component<Listener>();
    EXPECT_TRUE(w.send_message("SDKManager", "Ping", "{\"type\":\"40\"}"));
    // Set up after the successful message, so the two lines counted below belong to the two
    // failures: an unknown method and an unknown object.
    log::Memory logged;
    EXPECT_FALSE(w.send_message("SDKManager", "Nope", ""));
    EXPECT_FALSE(w.send_message("Nobody", "Ping", ""));
    EXPECT_EQ(l.got, (std::vector<std::string>{"{\"type\":\"40\"}"}));
    EXPECT_EQ(logged.lines.size(), 2u);
}

TEST(Time, FixedStepsFollowScaledTime) {
    struct Counter : Behaviour {
        int fixed = 0;
        void fixed_update() override { ++fixed; }
    };
    World w;
    auto& c = w.create("c").add_component<Counter>();
    // This frame brings no fixed step but leaves 0.0167 s over. The following second makes 1.0167
    // s, which holds 50 whole steps of 0.02, and the last frame adds 0.1 to the same remainder,
    // which holds five.
    w.step(1.0f / 60);  // start
    c.fixed = 0;
    w.run_frames(60);  // one second: 50 steps of 0.02
    EXPECT_EQ(c.fixed, 50);
    w.time.time_scale = 0;
    w.run_frames(60);
    EXPECT_EQ(c.fixed, 50);
    EXPECT_FLOAT_EQ(w.time.delta_time(), 0.0f);
    w.time.time_scale = 1;
    w.step(1.0f);  // capped at maximum_delta_time (0.1 s): five steps
    EXPECT_EQ(c.fixed, 55);
}

TEST(Random, SameSeedSameNumbersAndRangesHold) {
    Random a(7), b(7);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(a.next_u32(), b.next_u32());
    Random r(3);
    for (int i = 0; i < 10000; ++i) {
        // The upper bound is left out for whole numbers, so 0..3 gives 0, 1 or 2, while the float
        // range may reach its upper end.
        const int n = r.range(0, 3);
        EXPECT_GE(n, 0);
        EXPECT_LT(n, 3);
        const float f = r.range(-2.0f, 2.0f);
        EXPECT_GE(f, -2.0f);
        EXPECT_LE(f, 2.0f);
    }
    // An empty range gives its lower bound.
    EXPECT_EQ(r.range(5, 5), 5);
}
