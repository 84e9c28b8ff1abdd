#pragma once
// materailctr: the player's base. It holds the soldier tents and tank depots
// as children (they join it when they are built) together with what the scene
// puts there, and slides all of it forward when an intermediate flag is taken.
//
// The level runs along +z. A taken flag writes its position into `v` and sets
// `go`; each frame while the base's z is below the flag's, the base moves a
// fraction 20 × frame time (at most all) of the way to a point 8 m beyond the
// flag (x and z of the flag plus the base's offset from its reference point,
// y unchanged). The advance ends once the base is within 0.3 m of the flag's
// z or past it; a flag at z ≤ 0 never ends it, and a new flag replaces the
// target of an advance under way.

#include "engine/core/behaviour.h"
#include "engine/core/transform.h"
#include "engine/data/fields.h"
#include "game/game.h"

#include <glm/glm.hpp>

namespace game {

class materailctr : public Behaviour {
public:
    glm::vec3 v{0};       // the advance target: the last intermediate flag taken
    glm::vec3 offset{0};  // base − reference point, measured when it first runs
    glm::vec3 c{0};       // the point the base moves towards this frame
    bool go = false;      // an advance is under way
    Ref<Transform> tr;    // the reference point

    static void fields(FieldList<materailctr>& f);  // defined in the .cpp

protected:
    void start() override;
    void update() override;
};

}  // namespace game
