#pragma once
// Rigidbody: makes the colliders of its object (and of descendants without a
// body of their own) one moving body.
//
// Dynamic (is_kinematic false): each physics step moves the body by its
// velocity, contacts push it out of solid colliders, and the new position
// (and rotation, unless frozen) is written to the transform; `velocity` then
// reads back what the step left. Setting the transform moves (teleports) the
// body. Its solid shape is the first enabled solid collider on its own object;
// further colliders move with it (see docs/physics.md).
// Kinematic: the body follows its transform; velocity is not applied. It still
// counts as a body for contact events and pushes dynamic bodies.
//
// Units: metres, seconds, kilograms; velocities in world space.

#include "engine/core/component.h"

#include <glm/glm.hpp>

namespace ff {

template <class T> class FieldList;
class PhysicsWorld;

class Rigidbody final : public Component {
public:
    ~Rigidbody() override;

    glm::vec3 velocity{0};          // m/s, world
    glm::vec3 angular_velocity{0};  // rad/s, world; ignored while freeze_rotation
    float mass = 1;                 // kg, above 0
    bool is_kinematic = false;
    bool use_gravity = false;     // off: the game's bodies move only as told
    bool freeze_rotation = true;  // contacts never turn the body (no tumbling)

    static void fields(FieldList<Rigidbody>& f);

protected:
    void on_enable() override;
    void on_disable() override;

private:
    friend class PhysicsWorld;
    int record_ = -1;  // index in the PhysicsWorld while live
    PhysicsWorld* physics_ = nullptr;
};

}  // namespace ff
