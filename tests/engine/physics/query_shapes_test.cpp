// A collider's shape in the world: a capsule's segment is worked out from its
// own axis alone, and must be bit for bit the column of the whole rotation
// matrix (which the box keeps), for any turn and each axis.

#include "engine/physics/query_shapes.h"

#include <cstring>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>
#include <random>

using namespace ff::physics_detail;

TEST(WorldShape, ACapsuleSegmentIsTheColumnOfItsTurnExactly) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-1, 1);
    for (int n = 0; n < 200; ++n) {
        Pose p;
        p.position = {u(rng) * 9, u(rng), u(rng) * 9};
        p.rotation = glm::normalize(glm::quat(u(rng), u(rng), u(rng), u(rng)));
        const glm::mat3 turn = glm::mat3_cast(p.rotation);
        for (int axis = 0; axis < 3; ++axis) {
            ShapeDims d;
            d.kind = ShapeKind::Capsule;
            d.axis = axis;
            d.radius = 0.4f;
            d.half_segment = 0.7f;
            d.offset = {0, 0.9f, 0};
            const glm::vec3 expected = turn[axis] * d.half_segment;
            const WorldShape w = world_shape(d, p);
            EXPECT_EQ(std::memcmp(&w.half_segment, &expected, sizeof expected), 0) << "axis " << axis;
        }
        ShapeDims box;
        const WorldShape b = world_shape(box, p);
        EXPECT_EQ(std::memcmp(&b.axes, &turn, sizeof turn), 0);
    }
}
