// Camera math without a window: projection, screen rays, the main camera.

#include "render_fixture.h"

#include <cmath>

using namespace ff;
using namespace ff::test;

using CameraTest = RenderTest;

TEST_F(CameraTest, PlusXAppearsOnTheRightAndPlusYAtTheTopWhenLookingAlongPlusZ) {
    // Hello world: a camera at the origin looking along +z (no rotation).
    Camera& cam = add_camera({0, 0, 0});
    const glm::vec2 centre(270, 480);  // headless screen 540 x 960
    const glm::vec3 right = cam.world_to_screen_point({1, 0, 5});
    const glm::vec3 up = cam.world_to_screen_point({0, 1, 5});
    EXPECT_GT(right.x, centre.x + 10);
    EXPECT_NEAR(right.y, centre.y, 1e-3f);
    EXPECT_LT(up.y, centre.y - 10);  // screen y grows downwards
    EXPECT_NEAR(up.x, centre.x, 1e-3f);
    EXPECT_NEAR(right.z, 5, 1e-4f);  // distance along the view direction
}

TEST_F(CameraTest, ProjectionMatchesTheFieldOfView) {
    // A 90 degree view on a square screen: a point 45 degrees off the axis
    // lands on the screen's edge.
    world.system<Renderer>().set_screen_size({100, 100});
    Camera& cam = add_camera({0, 0, 0});
    cam.field_of_view = 90;
    struct Case {
        glm::vec3 world;
        glm::vec2 screen;
    } cases[] = {
        {{0, 0, 4}, {50, 50}}, {{4, 0, 4}, {100, 50}}, {{-4, 0, 4}, {0, 50}},
        {{0, 4, 4}, {50, 0}},  {{0, -2, 4}, {50, 75}}, {{2, 2, 4}, {75, 25}},
    };
    for (const Case& c : cases) {
        const glm::vec3 s = cam.world_to_screen_point(c.world);
        EXPECT_NEAR(s.x, c.screen.x, 1e-3f) << c.world.x << "," << c.world.y;
        EXPECT_NEAR(s.y, c.screen.y, 1e-3f) << c.world.x << "," << c.world.y;
    }
}

TEST_F(CameraTest, ScreenPointRaysGoBackThroughTheProjectedPoint) {
    // A camera up and behind, pitched down and turned: rays from the screen
    // points of world points pass through those points.
    Camera& cam = add_camera({3, 12, -10}, {40, -20, 0});
    const glm::vec3 points[] = {{0, 0, 0}, {5, 0, 8}, {-4, 1, 3}, {2, 3, 20}};
    for (const glm::vec3& p : points) {
        const glm::vec3 s = cam.world_to_screen_point(p);
        const Ray ray = cam.screen_point_to_ray(s.x, s.y);
        EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
        const float along = glm::dot(p - ray.origin, ray.direction);
        expect_near(ray.point_at(along), p, 2e-3f);
    }
    // The centre ray starts on the near plane and looks along the camera's forward.
    const Ray centre = cam.screen_point_to_ray(270, 480);
    expect_near(centre.direction, cam.transform().forward(), 1e-5f);
    expect_near(centre.origin, cam.transform().position() + cam.transform().forward() * cam.near_clip, 1e-5f);
}

TEST_F(CameraTest, TurnedCameraKeepsItsOwnRightOnTheRight) {
    // Yaw +90: the camera looks along +x, so its right is world -z.
    Camera& cam = add_camera({0, 0, 0}, {0, 90, 0});
    EXPECT_GT(cam.world_to_screen_point({5, 0, -1}).x, 270 + 10);
    EXPECT_LT(cam.world_to_screen_point({5, 0, 1}).x, 270 - 10);
    // A tap right of the centre points to -z.
    EXPECT_LT(cam.screen_point_to_ray(500, 480).direction.z, -0.1f);
}

TEST_F(CameraTest, ScreenSizeComesFromTheRenderer) {
    Camera& cam = add_camera({0, 0, 0});
    EXPECT_EQ(cam.screen_size(), glm::vec2(540, 960));
    world.system<Renderer>().set_screen_size({1280, 720});
    EXPECT_NEAR(cam.aspect(), 1280.0f / 720.0f, 1e-6f);
    const glm::vec3 s = cam.world_to_screen_point({0, 0, 5});
    EXPECT_NEAR(s.x, 640, 1e-3f);
    EXPECT_NEAR(s.y, 360, 1e-3f);
}

TEST_F(CameraTest, MainCameraIsTheTaggedOneElseTheLowestDepth) {
    EXPECT_EQ(main_camera(world), nullptr);
    Camera& a = add_camera({0, 0, 0}, {}, "A");
    Camera& b = add_camera({0, 0, 0}, {}, "B");
    a.depth = 2;
    b.depth = 1;
    EXPECT_EQ(main_camera(world), &b);
    Camera& c = add_camera({0, 0, 0}, {}, "C");
    c.depth = 5;
    c.game_object().set_tag("MainCamera");
    EXPECT_EQ(main_camera(world), &c);
    c.game_object().set_active(false);  // an inactive camera leaves the Renderer
    EXPECT_EQ(main_camera(world), &b);
    b.set_enabled(false);
    EXPECT_EQ(main_camera(world), &a);
}
