#pragma once
// What contact callbacks and queries hand to game code. Pointers in these
// records name live components and stay valid until the end of the frame
// (objects are freed only then); keep a Ref to hold on to one longer.

#include <array>
#include <glm/glm.hpp>
#include <span>

namespace ff {

class Collider;
class GameObject;
class Rigidbody;

// Whether a query sees trigger colliders. Like a mature engine's default,
// queries see them unless told otherwise.
enum class QueryTriggers { Collide, Ignore };

// One point of a solid contact, in world space.
struct ContactPoint {
    glm::vec3 point{0};    // metres: midway between the two surfaces
    glm::vec3 normal{0};   // unit: from the other collider towards the receiver's
    float separation = 0;  // metres; negative while the shapes overlap
};

// Handed to Behaviour::on_collision_enter of each side of a new solid contact.
struct Collision {
    Collider* collider = nullptr;    // the OTHER collider
    Rigidbody* rigidbody = nullptr;  // the other collider's body, or nullptr
    // m/s: the receiver's velocity minus the other's, as they met (a dynamic
    // body's velocity before the step's response; a collider moved by its
    // transform, its displacement over the step).
    glm::vec3 relative_velocity{0};
    std::array<ContactPoint, 4> contact_points{};
    int contact_count = 0;  // 1..4

    std::span<const ContactPoint> contacts() const {
        return {contact_points.data(), static_cast<size_t>(contact_count)};
    }
    GameObject& game_object() const;  // the other collider's object
};

// The first collider a ray meets.
struct RaycastHit {
    Collider* collider = nullptr;
    glm::vec3 point{0};   // world, on the collider's surface
    glm::vec3 normal{0};  // unit surface normal at the point, facing the ray
    float distance = 0;   // metres from the ray's origin
    GameObject& game_object() const;
    Rigidbody* rigidbody() const;  // the collider's body, or nullptr
};

}  // namespace ff
