#pragma once
// goldbug: the commander's gold stack anchor rides on top of the grey stack.
// Each frame it slides (rate 5) to the local height 0.6 + 0.1 × grey coins
// carried, keeping the x and z it had when it first ran.

#include "engine/core/behaviour.h"
#include "engine/core/transform.h"
#include "engine/data/fields.h"
#include "game/game.h"

#include <glm/glm.hpp>

namespace game {

class goldbug : public Behaviour {
public:
    static constexpr float kBaseHeight = 0.6f;

    Ref<Transform> grisbug;  // the grey stack anchor

    static void fields(FieldList<goldbug>& f);  // defined in the .cpp

protected:
    void start() override;
    void update() override;

private:
    glm::vec3 v{0};  // target local position
};

}  // namespace game
