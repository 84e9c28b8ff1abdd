#pragma once
// grdcolor: the ground's colour of the day. When it first runs it picks one
// entry of `c` at random (the game's seeded generator) and gives it to the
// shared material `mat`, so every object drawn with that material changes
// colour from one scene load to the next. Nothing happens afterwards.

#include "engine/core/behaviour.h"
#include "engine/data/fields.h"
#include "engine/render/material.h"
#include "game/game.h"

#include <glm/glm.hpp>
#include <memory>
#include <vector>

namespace game {

class grdcolor : public Behaviour {
public:
    std::shared_ptr<Material> mat;  // the shared material to recolour
    std::vector<glm::vec4> c;       // the candidate colours (red, green, blue, alpha)

    static void fields(FieldList<grdcolor>& f);  // defined in the .cpp

protected:
    void start() override;
};

}  // namespace game
