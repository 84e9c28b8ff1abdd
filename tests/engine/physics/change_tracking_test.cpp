// The physics looks only at colliders that something changed (transform
// notices, written fields) and moves query entries in place: each change must
// reach the next query, and the next step, exactly as a look at everything
// and an index built anew would.

#include "contact_log.h"
#include "engine/physics/query_grid.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <random>
#include <sstream>

using namespace ff;
using fftest::ContactJournal;
using fftest::ContactLog;

namespace {

// ===== Queries after a change, against a world that never saw the old state =====

struct Scene {
    // The world owns these objects, and the pointers are borrowed from it. They hold until a
    // change destroys an object, so nothing may go through them to the kid, parent or far object
    // after the cases that destroy those.
    GameObject *ground, *ball, *crate, *pill, *zone, *parent, *kid, *other_parent, *far;
};

// Both sides of a comparison are built by this one function, with the same names, places, layers
// and order of creation. Whatever then differs in the answers comes from the change or from what a
// world had already seen. No object here has a Rigidbody, so steps by themselves move nothing.
Scene build_scene(World& w) {
    auto make = [&](const char* name, glm::vec3 at, int layer) -> GameObject& {
        GameObject& go = w.create(name);
        go.transform().set_position(at);
        go.set_layer(layer);
        return go;
    };
    Scene s{};
    s.ground = &make("ground", {0, -1, 0}, 0);
    s.ground->add_component<BoxCollider>().size = {60, 1, 60};
    s.ball = &make("ball", {-3, 0, 2}, 1);
    s.ball->add_component<SphereCollider>().radius = 0.5f;
    s.crate = &make("crate", {6, 0, -5}, 2);
    s.crate->add_component<BoxCollider>().size = {1, 2, 1};
    // The box reaches from -0.5 to 0.5 along z and this sphere from -1.4 to -0.6, so the two do
    // not touch and a small query can find one without the other.
    auto& handle = s.crate->add_component<SphereCollider>();  // two colliders on one object
    handle.radius = 0.4f;
    handle.center = {0, 0, -1};
    s.pill = &make("pill", {-10, 0, -8}, 3);
    auto& cap = s.pill->add_component<CapsuleCollider>();
    cap.direction = Axis::X;
    cap.height = 3;
    s.zone = &make("zone", {2, 0, 9}, 4);
    // This is the only trigger the scene starts with, so it is what sets the Collide and Ignore
    // probes apart until a case changes the flags.
    auto& zone = s.zone->add_component<BoxCollider>();
    zone.size = {3, 2, 3};
    zone.is_trigger = true;
    s.parent = &make("parent", {5, 0, 5}, 0);
    // Parent (5, 0, 5) plus local (1, 0, 0) puts the kid at (6, 0, 5) in the world. The parent has
    // no collider, so a change to it can show in the answers only through the kid.
    s.kid = &make("kid", {0, 0, 0}, 1);
    s.kid->transform().set_parent(&s.parent->transform(), false);
    s.kid->transform().set_local_position({1, 0, 0});
    s.kid->add_component<SphereCollider>().radius = 0.7f;
    s.other_parent = &make("other parent", {-12, 0, 12}, 0);
    // It lies beyond the ground's edge at x = 30 but within reach of the probes: the sphere centre
    // at (41, 0, -32) is about 2.2 m from its centre, so the 2.5 m query finds it.
    s.far = &make("far", {40, 0, -30}, 2);
    s.far->add_component<SphereCollider>().radius = 1;
    return s;
}

// Every probe's answer, one line each.
std::vector<std::string> probe(PhysicsWorld& p) {
    // The probes make 14 x 12 places, 3 radii, 5 masks and 2 trigger modes for spheres, and 9 x 8
    // places, 5 directions and 5 masks for rays: 5040 + 1800 = 6840 lines. The loops run in a
    // fixed order, so line i of one world answers the same question as line i of another.
    std::vector<std::string> out;
    // Layer 1 holds the ball and the kid, layers 2 and 3 the crate, the far sphere and the pill,
    // layer 4 the zone. The last mask takes everything but the ground's layer. Re-layering an
    // object thus moves it from one mask's answers to another's.
    const LayerMask masks[] = {LayerMask::all(), LayerMask::of(1), LayerMask::of(2) | LayerMask::of(3),
                               LayerMask::of(4), ~LayerMask::of(0)};
    std::vector<Collider*> found;
    for (float x = -24; x <= 44; x += 5)
        for (float z = -32; z <= 24; z += 5)
            for (float r : {0.5f, 2.5f, 8.5f})
                for (const LayerMask m : masks)
                    for (const auto t : {QueryTriggers::Collide, QueryTriggers::Ignore}) {
                        p.overlap_sphere({x, 0, z}, r, m, found, t);
                        std::ostringstream line;
                        line << "sphere " << x << " " << z << " r" << r << " m" << m.bits << " t"
                             << static_cast<int>(t) << ":";
                        // Names are written instead of pointers because the two worlds hold
                        // different objects. The order found is kept, so the same colliders in
                        // another order count as a difference, and the crate can be listed once
                        // for each of its two colliders.
                        for (Collider* c : found) line << " " << c->game_object().name();
                        out.push_back(line.str());
                    }
    // Rays start at y = 0.2 and the ground's top is at -0.5. The straight-down ray meets it after
    // 0.7 m, and the slanted one, falling 0.05 for each metre of x, after 14 m of x; the level
    // ones pass above it and meet only the objects.
    const glm::vec3 dirs[] = {{1, 0, 0}, {0, 0, 1}, {-1, 0, -1}, {1, -0.05f, 0.3f}, {0, -1, 0}};
    for (float x = -24; x <= 44; x += 8)
        for (float z = -32; z <= 24; z += 8)
            for (const glm::vec3 d : dirs)
                for (const LayerMask m : masks) {
                    std::ostringstream line;
                    // The direction's y is left out of the label; the five directions still differ
                    // in x and z, so each line names its probe.
                    line << "ray " << x << " " << z << " d" << d.x << "," << d.z << " m" << m.bits << ":";
                    // The stream writes six significant digits, so distances and normals are
                    // compared to that precision, not bit by bit. A miss leaves nothing after the
                    // colon.
                    if (auto hit = p.raycast({x, 0.2f, z}, d, 60, m))
                        line << " " << hit->game_object().name() << " " << hit->distance << " "
                             << hit->normal.x << "," << hit->normal.y << "," << hit->normal.z;
                    out.push_back(line.str());
                }
    return out;
}

// A change runs once in the used world and once in the fresh one, so it must work only on the
// world and scene handed to it and keep no state between calls.
struct ChangeCase {
    const char* name;
    std::function<void(World&, Scene&)> change;
};

// Only the first difference is reported, since one stale collider can spoil hundreds of lines. The
// size check must come first because the loop indexes both lists by the first one's length. A
// failure leaves just this helper, so the caller goes on to the next case.
void expect_same(const std::vector<std::string>& seen, const std::vector<std::string>& fresh,
                 const char* name) {
    ASSERT_EQ(seen.size(), fresh.size()) << name;
    for (size_t i = 0; i < seen.size(); ++i)
        if (seen[i] != fresh[i]) {
            ADD_FAILURE() << name << ": after the change\n  " << seen[i] << "\nbut built anew\n  "
                          << fresh[i];
            return;
        }
}

// Each case runs in two worlds. The first steps and answers a full probe in the old state, then
// takes the change, so anything kept from before would show. The second takes the change before
// its first frame. The case "nothing" is the control: it shows that the extra frames and the
// earlier probe alter no answer.
TEST(PhysicsChangeTracking, EachChangeReachesTheNextQueryAsInAWorldBuiltAnew) {
    // The settings are set by a free function, not on a world, so each test puts the defaults in
    // place before it makes one.
    set_physics_settings(PhysicsSettings{});
    const std::vector<ChangeCase> cases = {
        {"nothing", [](World&, Scene&) {}},
        {"moved within its cell",
         [](World&, Scene& s) {
             s.ball->transform().set_position({-2.6f, 0, 2.3f});
         }},
        {"moved across cells",
         [](World&, Scene& s) {
             s.ball->transform().set_position({7, 0, -6});
         }},
        {"moved beyond everything",
         [](World&, Scene& s) {
             // No probe sphere or ray gets this far, so the crate's two colliders must vanish from
             // the answers; an entry left at the old place would still be found.
             s.crate->transform().set_position({90, 0, 70});
         }},
        {"turned",
         [](World&, Scene& s) {
             // The centre stays put while the capsule, 3 m long along x, swings mostly towards z.
             // A check that compared positions alone would miss this.
             s.pill->transform().set_rotation(quat_from_euler({0, 70, 0}));
         }},
        {"parent moved",
         [](World&, Scene& s) {
             s.parent->transform().set_position({-6, 0, -1});
         }},
        {"parent turned and scaled",
         [](World&, Scene& s) {
             // The kid's offset of 1 m along x becomes 3 m along z, though nothing was written on
             // the kid itself.
             s.parent->transform().set_rotation(quat_from_euler({0, 90, 0}));
             s.parent->transform().set_local_scale({3, 3, 3});
         }},
        {"resized",
         [](World&, Scene& s) {
             // Plain field writes with no transform change: the write itself has to mark the
             // collider as changed.
             s.ball->get_component<SphereCollider>()->radius = 2;
             s.crate->get_component<BoxCollider>()->size = {4, 1, 0.5f};
         }},
        {"grew wider than a cell",
         [](World&, Scene& s) { s.ball->get_component<SphereCollider>()->radius = 9; }},
        {"centre and axis changed",
         [](World&, Scene& s) {
             s.crate->get_component<BoxCollider>()->center = {0, 0, 3};
             s.pill->get_component<CapsuleCollider>()->direction = Axis::Z;
         }},
        {"disabled", [](World&, Scene& s) { s.crate->get_component<BoxCollider>()->set_enabled(false); }},
        {"one of two disabled, then moved",
         [](World&, Scene& s) {
             // The object's two colliders part ways here: the box must follow to the new place
             // while the sphere stays out of the answers.
             s.crate->get_component<SphereCollider>()->set_enabled(false);
             s.crate->transform().set_position({-14, 0, 3});
         }},
        {"moved, then destroyed",
         [](World& w, Scene& s) {
             // The kid has a change waiting when it is destroyed, before any step has looked at
             // it. Handling the waiting changes must cope with that and still take in the ball's
             // move made in the same frame.
             s.kid->transform().set_position({0, 0, 0});
             s.ball->transform().set_position({1, 0, 1});
             w.destroy(*s.kid);
         }},
        {"object deactivated", [](World&, Scene& s) { s.parent->set_active(false); }},
        {"re-layered", [](World&, Scene& s) { s.ball->set_layer(3); }},
        {"child re-layered", [](World&, Scene& s) { s.kid->set_layer(4); }},
        {"trigger flag changed",
         [](World&, Scene& s) {
             s.zone->get_component<BoxCollider>()->is_trigger = false;
             s.ball->get_component<SphereCollider>()->is_trigger = true;
         }},
        {"reparented",
         [](World&, Scene& s) { s.kid->transform().set_parent(&s.other_parent->transform(), false); }},
        {"made a root", [](World&, Scene& s) { s.kid->transform().set_parent(nullptr, false); }},
        {"put under a moving parent",
         [](World&, Scene& s) {
             // The parent moves after the ball has joined it, so the ball must follow a change
             // written only on its new parent.
             s.ball->transform().set_parent(&s.parent->transform(), true);
             s.parent->transform().set_position({0, 0, -10});
         }},
        {"destroyed",
         [](World& w, Scene& s) {
             w.destroy(*s.parent);
             w.destroy(*s.far);
         }},
        {"ground moved",
         [](World&, Scene& s) {
             s.ground->transform().set_position({30, -1, 30});
         }},
        {"moved away and back",
         [](World&, Scene& s) {
             // Two changes before one look: the last place counts, and the answers must equal
             // those of the case "nothing".
             s.ball->transform().set_position({20, 0, 20});
             s.ball->transform().set_position({-3, 0, 2});
         }},
        {"written again with the values they had",
         [](World&, Scene& s) {
             s.ball->transform().set_position(s.ball->transform().position());
             s.parent->transform().set_rotation(s.parent->transform().rotation());
             s.kid->transform().set_local_scale(s.kid->transform().local_scale());
         }},
    };
    for (const ChangeCase& c : cases) {
        std::vector<std::string> seen;
        {
            World w;
            Scene s = build_scene(w);
            w.run_frames(3, 0.02f);  // physics steps; the queries build their index
            probe(w.system<PhysicsWorld>());
            c.change(w, s);
            w.step(1.0f / 60.0f);
            seen = probe(w.system<PhysicsWorld>());
        }
        World fresh;
        Scene s = build_scene(fresh);
        c.change(fresh, s);
        fresh.step(1.0f / 60.0f);
        expect_same(seen, probe(fresh.system<PhysicsWorld>()), c.name);
    }
}

// A collider's transform and its parent written again with the values they
// had (as game code does every frame) keep its pose only while nothing else
// in its chain changed.
TEST(PhysicsChangeTracking, ATransformWrittenAgainAsItWasStillFollowsItsChain) {
    set_physics_settings(PhysicsSettings{});
    World w;
    Scene s = build_scene(w);
    // Local offsets add up to (-12, 0, 12) + (5, 0, 5) + (1, 0, 0), so the kid starts the rounds
    // at (-6, 0, 17).
    s.parent->transform().set_parent(&s.other_parent->transform(), false);  // other parent > parent > kid
    w.step(1.0f / 60.0f);
    PhysicsWorld& p = w.system<PhysicsWorld>();
    // The query is a near point of 0.05 m. It finds the kid's unscaled 0.7 m sphere only within
    // 0.75 m of its centre, so a kid left at its old place after a move of several metres is not
    // mistaken for one at the new place.
    auto kid_at = [&](glm::vec3 at) {
        for (Collider* c : p.overlap_sphere(at, 0.05f))
            if (&c->game_object() == s.kid) return true;
        return false;
    };
    Transform& kid = s.kid->transform();
    Transform& parent = s.parent->transform();
    const std::vector<ChangeCase> rounds = {
        {"nothing else", [](World&, Scene&) {}},
        {"grandparent moved",
         [](World&, Scene& sc) {
             sc.other_parent->transform().set_position({3, 0, -3});
         }},
        {"grandparent written again",
         [](World&, Scene& sc) {
             Transform& g = sc.other_parent->transform();
             g.set_local_scale(g.local_scale());
         }},
        {"grandparent turned",
         [](World&, Scene& sc) {
             sc.other_parent->transform().set_rotation(quat_from_euler({0, 30, 0}));
         }},
        {"parent moved",
         [](World&, Scene& sc) {
             sc.parent->transform().set_local_position({2, 0, 1});
         }},
        {"kid scaled",
         [](World&, Scene& sc) {
             sc.kid->transform().set_local_scale({2, 2, 2});
         }},
        {"parent re-parented", [](World&, Scene& sc) { sc.parent->transform().set_parent(nullptr, false); }},
    };
    // The kid and its parent are written but the grandparent is not, so a change further up
    // reaches the kid only if its whole chain is looked at, not just the transforms written here.
    auto write_again = [&] {
        kid.set_local_position(kid.local_position());
        parent.set_local_rotation(parent.local_rotation());
    };
    // The rounds share one world and build on each other: each starts from the pose the last one
    // left.
    for (const ChangeCase& r : rounds) {
        const glm::vec3 before = kid.position();
        write_again();  // a frame where nothing but that happens, then one with the change
        w.step(1.0f / 60.0f);
        ASSERT_TRUE(kid_at(before)) << r.name;
        write_again();
        r.change(w, s);
        w.step(1.0f / 60.0f);
        EXPECT_TRUE(kid_at(kid.position())) << r.name;
        // The old place is checked only when the kid really moved. Scaling it, or writing the
        // grandparent again, leaves it where it was, and it is then rightly still found there.
        if (glm::distance(before, kid.position()) > 0.5f) {
            EXPECT_FALSE(kid_at(before)) << r.name;
        }
    }
    // The last round leaves the parent as a root at (2, 0, 1), so the kid ends at (3, 0, 1), 5 m
    // from where the scene first put it.
    EXPECT_GT(glm::distance(kid.position(), glm::vec3(6, 0, 5)), 1.0f);  // it went somewhere
}

// Writes a pose when someone looks (as an animator of a run that draws nothing).
struct OwedMove : PoseDebtor {
    Transform* t = nullptr;
    glm::vec3 to{0};
    void settle_pose() override {
        // The debt is dropped before the write, so the transform no longer has a debtor when its
        // position is set.
        t->forget_pose(*this);
        t->set_local_position(to);
    }
};

// A change made and queried within one frame (sync_transforms), a disabled
// collider enabled again and an owed pose are seen too.
TEST(PhysicsChangeTracking, ChangesWithinAFrameAndAReEnabledColliderAreSeen) {
    set_physics_settings(PhysicsSettings{});
    World w;
    Scene s = build_scene(w);
    w.step(1.0f / 60.0f);
    PhysicsWorld& p = w.system<PhysicsWorld>();
    // The 0.2 m sphere at y = 0 stays clear of the ground's top at -0.5, so the ground never shows
    // in these lists.
    auto near = [&](glm::vec3 at) {
        std::vector<std::string> names;
        for (Collider* c : p.overlap_sphere(at, 0.2f)) names.push_back(c->game_object().name());
        return names;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(near({-3, 0, 2}), Names{"ball"});
    s.ball->transform().set_position({6, 0, -4.4f});
    p.sync_transforms();
    EXPECT_EQ(near({-3, 0, 2}), Names{});
    // The crate's box ends at z = -4.5, 0.1 m from the query's centre and so within its 0.2 m. The
    // crate's sphere is more than a metre away, so the crate is named once.
    EXPECT_EQ(near({6, 0, -4.4f}), (Names{"ball", "crate"}));
    // No sync_transforms follows, unlike after the moves: switching a collider off or on must
    // reach the next query by itself.
    s.crate->get_component<BoxCollider>()->set_enabled(false);
    EXPECT_EQ(near({6, 0, -4.4f}), Names{"ball"});
    s.crate->transform().set_position({-3, 0, 2});  // moved while out of the physics
    s.crate->get_component<BoxCollider>()->set_enabled(true);
    EXPECT_EQ(near({-3, 0, 2}), Names{"crate"});
    s.parent->transform().set_position({0, 0, 0});  // the kid goes to (1, 0, 0)
    p.sync_transforms();
    EXPECT_EQ(near({1, 0, 0}), Names{"kid"});
    // This debtor is on the stack and goes before the world does, so the debt has to be settled by
    // then; the last check makes sure that it was.
    OwedMove owed;
    owed.t = &s.parent->transform();
    owed.to = {0, 0, 5};  // the kid goes to (1, 0, 5)
    owed.t->owe_pose(owed);
    w.step(1.0f / 60.0f);
    EXPECT_EQ(near({1, 0, 5}), Names{"kid"});
    EXPECT_EQ(owed.t->pose_debtor(), nullptr);
}

// ===== Steps after changes, against a world that looks at every collider =====

// Writes a collider field every physics step, which makes each look take in
// every collider, as a look without change tracking would.
class LookAtEverything : public Behaviour {
public:
    // Must be set before the first physics step, as fixed_update uses it unchecked. The value
    // written is the one it had, so no shape changes.
    SphereCollider* field = nullptr;
    void fixed_update() override { field->radius = field->radius.get(); }
};

struct Played {
    std::vector<std::string> lines;  // events, queries and positions, in order
};

// Plays one scripted scene and returns everything observable as text. The flag adds only writes
// that change no value, so both ways of running it must give the same lines.
Played play(bool look_at_everything) {
    set_physics_settings(PhysicsSettings{});
    // Declared before the world so that it outlives it: each object's ContactLog keeps a pointer
    // to this journal.
    ContactJournal journal;
    Played run;
    World w;
    PhysicsWorld& p = w.system<PhysicsWorld>();
    // The balls are on layer 1. When the gate goes to layer 3 at frame 50, this rule stops the two
    // from meeting.
    p.set_layers_collide(3, 1, false);
    auto make = [&](const char* name, glm::vec3 at, int layer = 1) -> GameObject& {
        GameObject& go = w.create(name);
        go.transform().set_position(at);
        go.set_layer(layer);
        go.add_component<ContactLog>().journal = &journal;
        return go;
    };
    GameObject& ground = make("ground", {0, -1, 0}, 0);
    ground.add_component<BoxCollider>().size = {40, 1, 40};
    std::vector<GameObject*> balls;
    const glm::vec3 starts[] = {{-8, 0, 0}, {8, 0, 1}, {0, 0, -8}, {1, 0, 8}};
    // Speeds and starts are timed to meet the rest of the script. After 40 frames the ball from
    // (1, 0, 8) has come 4 m to z = 4, while the mover is at x = 0 with its rider at (0, 0, 4): 1
    // m apart, within the 0.8 + 0.5 m at which they touch.
    const glm::vec3 speeds[] = {{8, 0, 0}, {-8, 0, 0}, {0, 0, 8}, {0, 0, -6}};
    for (int i = 0; i < 4; ++i) {
        GameObject& b = make(("ball" + std::to_string(i)).c_str(), starts[i]);
        b.add_component<SphereCollider>().radius = 0.5f;
        b.add_component<Rigidbody>().velocity = speeds[i];
        balls.push_back(&b);
    }
    GameObject& mover = make("mover", {-6, 0, 3});
    mover.add_component<BoxCollider>().size = {1, 1, 1};
    mover.add_component<Rigidbody>().is_kinematic = true;
    GameObject& rider = make("rider", {0, 0, 0});
    rider.transform().set_parent(&mover.transform(), false);
    rider.transform().set_local_position({0, 0, 1});
    auto& rider_zone = rider.add_component<SphereCollider>();
    rider_zone.radius = 0.8f;
    rider_zone.is_trigger = true;
    GameObject& post = make("post", {0, 0, 20});
    post.add_component<BoxCollider>().size = {1, 2, 1};
    GameObject& gate = make("gate", {4, 0, 0});
    auto& gate_zone = gate.add_component<BoxCollider>();
    gate_zone.size = {2, 2, 2};
    gate_zone.is_trigger = true;
    GameObject& hopper = make("hopper", {2, 0, -4});
    hopper.add_component<SphereCollider>().radius = 0.3f;
    GameObject& blinker = make("blinker", {-3, 0, 0});
    blinker.add_component<BoxCollider>().size = {0.5f, 1, 3};
    // Made last, so the other objects are created in the same order in both runs, and without a
    // collider, so it can meet nothing.
    if (look_at_everything) make("looker", {0, 50, 0}).add_component<LookAtEverything>().field = &rider_zone;
    // The looker writes only during physics steps. A query made between steps needs its own write
    // beforehand to take in every collider as well.
    auto touch_fields = [&] {
        if (look_at_everything) rider_zone.radius = rider_zone.radius.get();
    };

    std::vector<Collider*> found;
    for (int f = 0; f < 150; ++f) {
        mover.transform().set_position({-6 + 0.15f * static_cast<float>(std::min(f, 100)), 0, 3});
        if (f == 30) {  // into the balls' way, and queried before the step that must see it
            post.transform().set_position({0, 0, 0});
            touch_fields();
            // The answer is not used. The query takes the post's move into its index first, and
            // the step must still learn of it; otherwise the balls would run through a post that
            // the physics holds at z = 20.
            p.overlap_sphere({0, 0, 0}, 1, LayerMask::all(), found);
        }
        // A collider that stood alone joins a moving body in mid-run, and has to be carried with
        // that body from then on.
        if (f == 40) hopper.transform().set_parent(&balls[2]->transform(), true);
        if (f == 50) gate.set_layer(3);
        // The first ball, at 8 m/s from x = -8, passes x = -3 at about frame 37. The blinker is
        // off from frame 20 to 45, so a collider still taken as enabled would stop the ball.
        if (f == 20) blinker.get_component<BoxCollider>()->set_enabled(false);
        if (f == 45) blinker.get_component<BoxCollider>()->set_enabled(true);
        if (f == 70) post.transform().set_position({0, 0, 20});
        // The reference dangles once the object is gone; the uses above are at frames 20 and 45
        // only, and must stay before this one.
        if (f == 90) w.destroy(blinker);
        if (f % 7 == 3) {
            touch_fields();
            p.overlap_sphere(mover.transform().position(), 2.5f, LayerMask::all(), found);
            std::string line = "near mover:";
            for (Collider* c : found) line += " " + c->game_object().name();
            run.lines.push_back(line);
        }
        w.step(1.0f / 60.0f);
        // The frame number goes in front of each event, so one that comes a frame early or late
        // makes the runs differ, not just a missing one.
        for (std::string& l : journal.lines) run.lines.push_back(std::to_string(f) + " " + l);
        journal.lines.clear();
    }
    for (GameObject* b : balls) {
        const glm::vec3 at = b->transform().position();
        std::ostringstream line;
        line << b->name() << " at " << at.x << " " << at.y << " " << at.z;
        // Entry i of hit_names belongs to entry i of collisions. Velocities and contact counts are
        // written too, so a hit with the right partner but other details still shows.
        const ContactLog& log = *b->get_component<ContactLog>();
        for (size_t i = 0; i < log.collisions.size(); ++i) {
            const Collision& c = log.collisions[i];
            line << " | " << log.hit_names[i] << " v " << c.relative_velocity.x << " "
                 << c.relative_velocity.z << " n" << c.contact_count;
        }
        run.lines.push_back(line.str());
    }
    for (GameObject* o : {&mover, &post}) {
        const ContactLog& log = *o->get_component<ContactLog>();
        for (size_t i = 0; i < log.collisions.size(); ++i) {
            const Collision& c = log.collisions[i];
            std::ostringstream line;
            line << o->name() << " hit by " << log.hit_names[i] << " v " << c.relative_velocity.x << " "
                 << c.relative_velocity.z;
            run.lines.push_back(line.str());
        }
    }
    return run;
}

// Two runs that both met nothing would also be equal, so the tracked run is first searched for the
// events the script is built to cause.
TEST(PhysicsChangeTracking, StepsAfterChangesGoAsWhenEveryColliderIsLookedAt) {
    const Played tracked = play(false);
    const Played everything = play(true);
    // The run meets what it is made to meet: the post, the gate and the rider.
    auto has = [&](const std::string& part) {
        for (const std::string& l : tracked.lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has("hit post<-ball"));
    EXPECT_TRUE(has("enter gate<-ball"));
    EXPECT_TRUE(has("exit gate<-ball"));  // re-layered away
    EXPECT_TRUE(has("rider<-"));
    EXPECT_EQ(tracked.lines, everything.lines);
}

// ===== The query index moved in place, against one built anew =====

TEST(PhysicsChangeTracking, TheIndexMovedInPlaceAnswersAsOneBuiltAnew) {
    using namespace physics_detail;
    // The seed is fixed, so a failing round comes up again in the next run of the same build.
    std::mt19937 rng(11);
    auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    constexpr int kItems = 120;
    std::vector<char> tags(kItems);  // the index never reads a collider: distinct addresses serve
    std::vector<QueryItem> items(kItems);
    std::vector<ShapeDims> dims(kItems);
    std::vector<Pose> poses(kItems);
    std::vector<int> order;
    // Derives an item's world shape and bounds from its dimensions and pose. It must run after
    // either changes and before the index is moved or built, as the index is given only the items.
    auto place = [&](int i) {
        QueryItem& it = items[static_cast<size_t>(i)];
        it.shape = world_shape(dims[static_cast<size_t>(i)], poses[static_cast<size_t>(i)]);
        shape_bounds(it.shape, it.lo, it.hi);
    };
    for (int i = 0; i < kItems; ++i) {
        ShapeDims& d = dims[static_cast<size_t>(i)];
        d.kind = static_cast<ShapeKind>(i % 3);
        d.half_extents = glm::vec3(uniform(0.2f, 1.5f), uniform(0.2f, 1.5f), uniform(0.2f, 1.5f));
        d.radius = uniform(0.2f, 1.2f);
        d.half_segment = uniform(0, 1);
        d.axis = i % 3;
        if (i == 0) d.half_extents = glm::vec3(30, 0.5f, 30);  // a ground, wider than a cell
        poses[static_cast<size_t>(i)] = Pose{glm::vec3(uniform(-30, 30), uniform(-1, 1), uniform(-20, 20)),
                                             glm::angleAxis(uniform(0, 6), glm::vec3(0, 1, 0)), glm::vec3(1)};
        QueryItem& it = items[static_cast<size_t>(i)];
        it.collider = reinterpret_cast<Collider*>(&tags[static_cast<size_t>(i)]);
        it.serial = static_cast<uint64_t>(i);
        // Layers run from 0 to 4, which matches the random masks below: five bits, from 0, which
        // lets nothing through, to 31, which lets all five layers through.
        it.layer = i % 5;
        it.trigger = i % 7 == 0;
        place(i);
        order.push_back(i);
    }
    QueryGrid live, fresh;
    live.build(items, order);
    int builds = 0, in_place = 0;
    std::vector<Collider*> a, b;
    for (int round = 0; round < 60; ++round) {
        // Twelve changes a round may pick the same item twice, so the index also has to move an
        // entry it has only just moved. The queries come after all twelve, so an error can build
        // up before it is looked for.
        for (int k = 0; k < 12; ++k) {
            const int i = static_cast<int>(rng() % kItems);
            Pose& p = poses[static_cast<size_t>(i)];
            // Of ten equally likely draws six are steps, two are leaps, one goes far off and one
            // gives a new radius: about 432, 144, 72 and 72 of the 720 changes.
            const int kind = static_cast<int>(rng() % 10);
            if (kind < 6) p.position += glm::vec3(uniform(-0.3f, 0.3f), 0, uniform(-0.3f, 0.3f));  // a step
            else if (kind < 8) p.position += glm::vec3(uniform(-6, 6), 0, uniform(-6, 6));         // a leap
            else if (kind == 8) p.position = glm::vec3(uniform(-80, 80), 0, uniform(-80, 80));     // far off
            else dims[static_cast<size_t>(i)].radius = uniform(0.2f, 6);  // may grow wider than a cell
            p.rotation = glm::angleAxis(uniform(0, 6), glm::vec3(0, 1, 0));
            place(i);
            // When the index cannot take the item in place it returns false, and it must then be
            // built from all items before the next query. The items already hold the new shape, so
            // the build needs nothing more.
            if (live.move(items, i)) {
                ++in_place;
            } else {
                live.build(items, order);
                ++builds;
            }
        }
        // The copy is taken each round, after the moves, so it holds the current shapes but keeps
        // its marks apart: on one shared array, each index's ray casts would meet the marks of the
        // other's.
        std::vector<QueryItem> fresh_items = items;  // ray casts mark the items they tested
        fresh.build(fresh_items, order);
        for (int q = 0; q < 40; ++q) {
            const glm::vec3 c(uniform(-40, 40), uniform(-1, 1), uniform(-30, 30));
            const float r = uniform(0, 9);
            const LayerMask m{static_cast<uint32_t>(rng() % 32)};
            const bool triggers = q % 2 == 0;
            a.clear();
            b.clear();
            live.overlap_sphere(items, c, r, m, triggers, a);
            fresh.overlap_sphere(fresh_items, c, r, m, triggers, b);
            // Compares the order of the colliders too, not just which were found.
            ASSERT_EQ(a, b) << "round " << round << " sphere " << q;
            const glm::vec3 dir =
                glm::normalize(glm::vec3(uniform(-1, 1), uniform(-0.1f, 0.1f), uniform(-1, 1)));
            const float reach = uniform(1, 60);
            const auto ra = live.raycast(items, c, dir, reach, m, triggers);
            const auto rb = fresh.raycast(fresh_items, c, dir, reach, m, triggers);
            // Both arrays use the same slots, so equal numbers mean the same item. A negative slot
            // is a miss, and the hit is read only when there is one.
            ASSERT_EQ(ra.slot, rb.slot) << "round " << round << " ray " << q;
            if (ra.slot >= 0) {
                // Exact equality is meant: both sides test the same shape with the same ray, so
                // how an item came into the index must not change even the last bit.
                EXPECT_EQ(ra.hit.distance, rb.hit.distance);
            }
        }
    }
    // The two counts add up to 720. The bounds on both make sure that moving in place and building
    // again were each truly exercised.
    EXPECT_GT(in_place, 500);  // steps and leaps, within their cell or into another
    EXPECT_GT(builds, 10);     // off the grid, or wider than a cell
}

}  // namespace
