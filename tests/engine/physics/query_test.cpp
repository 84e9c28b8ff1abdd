// Ray casts and overlap spheres: masks, the first hit, exact shapes, order,
// and which colliders a query sees.

#include "contact_log.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

using namespace ff;
using fftest::PhysicsTest;

namespace {
std::vector<std::string> names(const std::vector<Collider*>& cs) {
    std::vector<std::string> out;
    for (Collider* c : cs) out.push_back(c->game_object().name());
    return out;
}
}  // namespace

TEST_F(PhysicsTest, RaycastReturnsTheFirstHitOnTheMaskedLayers) {
    // Unit boxes at x = 2, 5 and 8 on layers 1, 2 and 3; rays from the origin along +x.
    wall("near", {2, 0, 0}, {1, 1, 1}, 1);
    wall("middle", {5, 0, 0}, {1, 1, 1}, 2);
    wall("far", {8, 0, 0}, {1, 1, 1}, 3);
    PhysicsWorld& p = physics();

    auto hit = p.raycast({0, 0, 0}, {1, 0, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->game_object().name(), "near");
    EXPECT_FLOAT_EQ(hit->distance, 1.5f);
    EXPECT_FLOAT_EQ(hit->point.x, 1.5f);
    EXPECT_EQ(hit->normal, glm::vec3(-1, 0, 0));

    hit = p.raycast({0, 0, 0}, {3, 0, 0}, PhysicsWorld::kInfinity, LayerMask::of(2) | LayerMask::of(3));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->game_object().name(), "middle");  // the direction's length does not matter
    EXPECT_FLOAT_EQ(hit->distance, 4.5f);

    EXPECT_FALSE(p.raycast({0, 0, 0}, {1, 0, 0}, 4.4f, ~LayerMask::of(1)));  // too short
    EXPECT_TRUE(p.raycast({0, 0, 0}, {1, 0, 0}, 4.5f, ~LayerMask::of(1)));   // just reaches
    hit = p.raycast({0, 0, 0}, {1, 0, 0}, PhysicsWorld::kInfinity, LayerMask::of(3));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->game_object().name(), "far");
    EXPECT_FALSE(p.raycast({0, 0, 0}, {-1, 0, 0}));  // nothing behind
    EXPECT_FALSE(p.raycast({0, 0, 0}, {1, 0, 0}, 100, LayerMask::of(4)));
    EXPECT_FALSE(p.raycast({0, 0, 0}, {0, 0, 0}));  // no direction
    // The free function asks the same world.
    EXPECT_EQ(raycast(w, {0, 0, 0}, {1, 0, 0})->game_object().name(), "near");
}

TEST_F(PhysicsTest, RaycastSkipsTheColliderAroundItsOriginAndTriggersOnRequest) {
    wall("shell", {0, 0, 0}, {2, 2, 2});
    zone("zone", {3, 0, 0}, {1, 1, 1});
    wall("target", {6, 0, 0}, {1, 1, 1});
    auto hit = physics().raycast({0, 0, 0}, {1, 0, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->game_object().name(), "zone");  // triggers count by default
    hit = physics().raycast({0, 0, 0}, {1, 0, 0}, 100, LayerMask::all(), QueryTriggers::Ignore);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->game_object().name(), "target");
}

// One shape, one ray, the expected hit.
struct ShapeRayCase {
    const char* name;
    std::function<void(GameObject&)> make;
    glm::vec3 origin, dir;
    float distance;
    glm::vec3 normal;
};

TEST_F(PhysicsTest, RaycastHitsEachShapeExactly) {
    const std::vector<ShapeRayCase> cases = {
        {"sphere",
         [](GameObject& g) { g.add_component<SphereCollider>().radius = 1; },
         {-5, 0, 0},
         {1, 0, 0},
         4,
         {-1, 0, 0}},
        {"sphere scaled by its largest axis",
         [](GameObject& g) {
             g.add_component<SphereCollider>().radius = 1;
             g.transform().set_local_scale({1, 3, 2});
         },
         {-5, 0, 0},
         {1, 0, 0},
         2,
         {-1, 0, 0}},
        {"box off centre",
         [](GameObject& g) {
             auto& b = g.add_component<BoxCollider>();
             b.size = {2, 2, 2};
             b.center = {0, 0, 1};
         },
         {0, 5, 1.5f},
         {0, -1, 0},
         4,
         {0, 1, 0}},
        {"box turned a quarter about y",
         [](GameObject& g) {
             g.add_component<BoxCollider>().size = {1, 2, 4};
             g.transform().set_euler_angles({0, 90, 0});
         },
         {-5, 0, 0.4f},
         {1, 0, 0},
         3,
         {-1, 0, 0}},
        {"capsule side",
         [](GameObject& g) { g.add_component<CapsuleCollider>(); },  // radius 0.5, height 2, along y
         {-5, 0.5f, 0},
         {1, 0, 0},
         4.5f,
         {-1, 0, 0}},
        {"capsule end",
         [](GameObject& g) { g.add_component<CapsuleCollider>(); },
         {0, 5, 0},
         {0, -1, 0},
         4,
         {0, 1, 0}},
        {"capsule along x, scaled",
         [](GameObject& g) {
             auto& c = g.add_component<CapsuleCollider>();
             c.direction = Axis::X;
             c.height = 4;
             g.transform().set_local_scale({2, 1, 1});
         },
         {-10, 0, 0},
         {1, 0, 0},
         6,
         {-1, 0, 0}},
        {"mesh as its bounds",
         [](GameObject& g) {
             g.add_component<MeshCollider>().size = {1, 0.2f, 1};
         },
         {0, 3, 0},
         {0, -1, 0},
         2.9f,
         {0, 1, 0}},
    };
    for (const ShapeRayCase& c : cases) {
        World local;
        GameObject& g = local.create(c.name);
        c.make(g);
        auto hit = raycast(local, c.origin, c.dir);
        ASSERT_TRUE(hit) << c.name;
        EXPECT_NEAR(hit->distance, c.distance, 1e-4f) << c.name;
        EXPECT_NEAR(glm::length(hit->normal - c.normal), 0, 1e-4f) << c.name;
        EXPECT_NEAR(glm::length(hit->point - (c.origin + c.dir * c.distance)), 0, 1e-4f) << c.name;
    }
}

TEST_F(PhysicsTest, OverlapSphereFindsTouchingCollidersInCreationOrder) {
    // Created out of distance order; results come in creation order.
    wall("far", {12, 0, 0}, {1, 1, 1}, 8);  // 11.5 m away: outside
    wall("edge", {9, 0, 0}, {1, 1, 1}, 8);  // face at 8.5: touches
    ball("close", {3, 0, 0}, {0, 0, 0}, 0.5f, 9);
    zone("zone", {0, 0, -5}, {2, 2, 2}, 8);
    ball("enemy", {-4, 0, 0}, {0, 0, 0}, 0.5f, 10);
    GameObject& off = wall("off", {1, 0, 0}, {1, 1, 1}, 8);
    off.get_component<BoxCollider>()->set_enabled(false);
    PhysicsWorld& p = physics();

    EXPECT_EQ(names(p.overlap_sphere({0, 0, 0}, 8.5f)),
              (std::vector<std::string>{"edge", "close", "zone", "enemy"}));
    const LayerMask player = LayerMask::of(8) | LayerMask::of(9);
    EXPECT_EQ(names(p.overlap_sphere({0, 0, 0}, 8.5f, player)),
              (std::vector<std::string>{"edge", "close", "zone"}));
    EXPECT_EQ(names(p.overlap_sphere({0, 0, 0}, 8.5f, player, QueryTriggers::Ignore)),
              (std::vector<std::string>{"edge", "close"}));
    EXPECT_EQ(names(p.overlap_sphere({0, 0, 0}, 8.49f, LayerMask::of(8))),
              (std::vector<std::string>{"zone"}));
    EXPECT_TRUE(p.overlap_sphere({0, 0, 0}, 8.5f, LayerMask::none()).empty());
    EXPECT_EQ(names(overlap_sphere(w, {-4, 0, 0}, 0)),
              (std::vector<std::string>{"enemy"}));  // a point inside

    std::vector<Collider*> out{nullptr, nullptr};
    p.overlap_sphere({3, 0, 0}, 1, LayerMask::all(), out);
    EXPECT_EQ(names(out), (std::vector<std::string>{"close"}));
}

TEST_F(PhysicsTest, QueriesSeeWhereTransformsAreNow) {
    // A moved collider is found at its new place by the next frame's queries,
    // by queries after a physics step, and at once after sync_transforms().
    GameObject& target = wall("target", {0, 0, 0}, {1, 1, 1});
    GameObject& parent = w.create("parent");
    GameObject& child = w.create("child", &parent.transform());
    child.transform().set_local_position({0, 0, 1});
    child.add_component<SphereCollider>();
    PhysicsWorld& p = physics();
    EXPECT_EQ(names(p.overlap_sphere({0, 0, 10}, 1)), std::vector<std::string>{});

    target.transform().set_position({0, 0, 10});
    frames(1);
    EXPECT_EQ(names(p.overlap_sphere({0, 0, 10}, 1)), (std::vector<std::string>{"target"}));

    parent.transform().set_position({0, 0, 20});  // a parent's move carries its children
    parent.transform().set_local_scale({4, 4, 4});
    p.sync_transforms();
    EXPECT_EQ(names(p.overlap_sphere({0, 0, 24}, 0.1f)),
              (std::vector<std::string>{"child"}));  // centre 24, radius 2
    EXPECT_EQ(names(p.overlap_sphere({0, 0, 22.1f}, 0)), (std::vector<std::string>{"child"}));

    // A dynamic body moved by the step is found where the step left it.
    GameObject& b = ball("ball", {0, 0, -10}, {50, 0, 0});
    frames(1);
    EXPECT_TRUE(p.overlap_sphere({0, 0, -10}, 0.4f).empty());
    EXPECT_EQ(names(p.overlap_sphere({1, 0, -10}, 0.1f)), (std::vector<std::string>{"ball"}));
    (void)b;
}

TEST_F(PhysicsTest, QueriesSeeCollidersResizedInCode) {
    // Public fields changed with no notice (and a scale changed alone) reach
    // the next frame's queries; each change here moves a surface past x = 1.5.
    GameObject& g = w.create("shape");
    auto& box = g.add_component<BoxCollider>();
    PhysicsWorld& p = physics();
    auto reaches = [&] {
        frames(1);
        return !p.overlap_sphere({1.5f, 0, 0}, 0.01f).empty();
    };
    EXPECT_FALSE(reaches());
    box.size = {3, 1, 1};
    EXPECT_TRUE(reaches());
    box.size = {1, 1, 1};
    box.center = {1, 0, 0};
    EXPECT_TRUE(reaches());
    box.center = {0, 0, 0};
    EXPECT_FALSE(reaches());
    g.transform().set_local_scale({3, 1, 1});
    EXPECT_TRUE(reaches());
    g.transform().set_local_scale({1, 1, 1});
    EXPECT_FALSE(reaches());
    // A sphere and a capsule beside it, each with a probe of its own.

    GameObject& s = w.create("sphere");
    s.transform().set_position({0, 0, 10});
    auto& sphere = s.add_component<SphereCollider>();
    auto sphere_reaches = [&] {
        frames(1);
        return !p.overlap_sphere({1.5f, 0, 10}, 0.01f).empty();
    };
    EXPECT_FALSE(sphere_reaches());
    sphere.radius = 1.6f;
    EXPECT_TRUE(sphere_reaches());

    GameObject& c = w.create("capsule");
    c.transform().set_position({0, 0, 20});
    auto& cap = c.add_component<CapsuleCollider>();  // upright, radius 0.5, height 2
    auto capsule_reaches = [&] {
        frames(1);
        return !p.overlap_sphere({1.5f, 0, 20}, 0.01f).empty();
    };
    EXPECT_FALSE(capsule_reaches());
    cap.direction = Axis::X;
    cap.height = 4;
    EXPECT_TRUE(capsule_reaches());
    cap.height = 2;
    EXPECT_FALSE(capsule_reaches());
    cap.radius = 1.6f;  // now wider than it is long
    EXPECT_TRUE(capsule_reaches());

    // Moved after the resizes were taken up: the shapes keep their new sizes.
    s.transform().set_position({0, 0, 30});
    c.transform().set_position({0, 0, 40});
    frames(1);
    EXPECT_EQ(names(p.overlap_sphere({1.5f, 0, 30}, 0.01f)), std::vector<std::string>{"sphere"});
    EXPECT_EQ(names(p.overlap_sphere({1.5f, 0, 40}, 0.01f)), std::vector<std::string>{"capsule"});
}
