#pragma once
// PlayerController: the commander that the player steers.
//
// Each frame it reads the stick (the on-screen joystick, the movement keys or
// an input script; each axis -1 .. 1), faces the commander along it and asks
// its animator for "run" while the stick is off centre and "idle" otherwise.
// It shows the health bar while colliders of the `lr` layers are within 8.5
// units or while it heals in a heal zone, and reports the death once when the hit points reach 0: placement
// "nat1", then the level controller's losegm.
//
// Each physics step it keeps the commander inside -maxX .. maxX and
// -maxZ .. maxZ and sets the rigid body's velocity to
// (h, 0, v) × moveSpeed × step length, or to zero when the stick is released,
// so the commander stops at once. The speed is thus |stick| × moveSpeed ×
// step length metres per second (6 m/s for moveSpeed 300 at 0.02 s steps).

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/data/fields.h"
#include "engine/physics/layer_mask.h"
#include "game/game.h"

#include <glm/glm.hpp>
#include <vector>

namespace ff {
class Animator;
class Collider;
class Image;
class Joystick;
class Rigidbody;
}  // namespace ff

namespace game {

class coincolid;
class healthctr;

class PlayerController : public Behaviour {
public:
    static constexpr int kFullHealth = 300;
    static constexpr float kHealthBarRadius = 8.5f;  // metres

    Ref<Rigidbody> thisRigidbody;  // the commander's body; its velocity is set every physics step
    Ref<Joystick> joystick;        // the on-screen stick (none: the input's stick value)
    float moveSpeed = 300;         // speed factor, see above
    float maxX = 10;               // |x| limit, metres
    float maxZ = 100;              // |z| limit, metres
    LayerMask lr;                  // layers whose colliders near the commander bring up the bar
    Ref<GameObject> heal;          // the health bar
    Ref<Image> imgheal;            // the bar's fill

    // Sets the velocity from the stick; called from the physics step only.
    void Move();

    static void fields(FieldList<PlayerController>& f);

protected:
    void start() override;
    void update() override;
    void fixed_update() override;

private:
    glm::vec2 stick() const;
    void show_health_bar(int health);

    bool move = false;        // the stick is off centre this frame
    bool die = false;         // the death has been reported
    Ref<Animator> animator_;  // on the commander or its model, found when it first runs
    // The commander's own hit points and purse, looked up again only while
    // the kept handle reads empty.
    Ref<healthctr> hp_;
    Ref<coincolid> economy_;
    std::vector<Collider*> near_;  // reused by the health bar's query
};

}  // namespace game
