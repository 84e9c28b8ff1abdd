#pragma once
// cammov: the game camera follows the commander. When it first runs it
// measures its offset from the commander; each physics step it moves a
// fraction speed × step length (at most all) of the way to commander + offset,
// so it closes in smoothly and never overshoots. It never turns. Once the
// commander is gone it stays where it is.

#include "engine/core/behaviour.h"
#include "engine/data/fields.h"
#include "game/game.h"

#include <glm/glm.hpp>

namespace game {

class PlayerController;

class cammov : public Behaviour {
public:
    float speed = 5;  // follow rate per second: 5 at 0.02 s steps covers 10 % a step

    glm::vec3 offset() const { return v; }

    static void fields(FieldList<cammov>& f);  // defined in the .cpp

protected:
    void start() override;
    void fixed_update() override;

private:
    glm::vec3 v{0};                 // camera − commander, measured when it first runs
    Ref<PlayerController> player_;  // the scene's single commander, once found
};

}  // namespace game
