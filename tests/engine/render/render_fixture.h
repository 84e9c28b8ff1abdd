#pragma once
// A headless world with the render types registered, and small helpers.

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/render_types.h"
#include "engine/render/renderer.h"

#include <gtest/gtest.h>

namespace ff::test {

class RenderTest : public ::testing::Test {
protected:
    RenderTest() { register_render_types(); }

    // A camera at `position` with Euler angles `euler` (degrees).
    Camera& add_camera(glm::vec3 position, glm::vec3 euler = {0, 0, 0}, std::string name = "Camera") {
        GameObject& go = world.create(std::move(name));
        go.transform().set_position(position);
        go.transform().set_euler_angles(euler);
        return go.add_component<Camera>();
    }

    World world;
};

inline void expect_near(glm::vec3 a, glm::vec3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

}  // namespace ff::test
