// The kept search centre and the kept turn to a target (game/combat/units.h)
// give, bit for bit, what a fresh read and a fresh look_at give, however the
// unit, its ancestors and its target moved in between, and when the unit
// moved to another parent.

#include "engine/core/world.h"
#include "game/combat/units.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using namespace ff;

namespace {
template <class T> bool same_bits(const T& a, const T& b) { return std::memcmp(&a, &b, sizeof(T)) == 0; }
}  // namespace

TEST(KeptPose, SameAsAFreshReadAndAFreshTurnWhateverMovedSince) {
    World w;
    std::mt19937 rng(11);
    auto coin = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    auto some = [&] { return static_cast<float>(coin(9) - 4) * 0.75f; };
    // Two identical trees: one unit turned through KeptLook, its twin by look_at.
    Transform& base = w.create("base").transform();
    Transform& group = w.create("group", &base).transform();
    Transform& unit = w.create("unit", &group).transform();
    Transform& twin_base = w.create("twin base").transform();
    Transform& twin_group = w.create("twin group", &twin_base).transform();
    Transform& twin = w.create("twin", &twin_group).transform();
    Transform& other = w.create("other", &base).transform();
    Transform& twin_other = w.create("twin other", &twin_base).transform();
    other.set_local_position({-2, 0, 3});
    twin_other.set_local_position({-2, 0, 3});
    Transform& target = w.create("target").transform();
    unit.set_local_position({1, 0, 2});
    twin.set_local_position({1, 0, 2});
    game::KeptPosition centre;
    game::KeptLook look;
    for (int i = 0; i < 3000; ++i) {
        switch (coin(7)) {
            case 0: {
                const glm::vec3 p{some(), 0, some()};
                base.set_position(p);
                twin_base.set_position(p);
                break;
            }
            case 1: {
                const glm::quat q = glm::angleAxis(some(), glm::vec3(0, 1, 0));
                group.set_local_rotation(q);
                twin_group.set_local_rotation(q);
                break;
            }
            case 2: {
                const glm::vec3 p{some(), 0, some()};
                unit.set_local_position(p);
                twin.set_local_position(p);
                break;
            }
            case 3:
                target.set_position({some(), coin(2) ? 0.0f : -0.0f, some()});
                break;
            case 4: {
                const bool there = unit.parent() == &other;
                unit.set_parent(there ? &group : &other, false);
                twin.set_parent(there ? &twin_group : &twin_other, false);
                break;
            }
            default:
                break;  // nothing moved
        }
        const glm::vec3 fresh = unit.position();
        ASSERT_TRUE(same_bits(centre.of(unit), fresh)) << "step " << i;
        look.at(unit, target.position());
        twin.look_at(target.position());
        ASSERT_TRUE(same_bits(unit.local_rotation(), twin.local_rotation())) << "step " << i;
    }
}
