#pragma once
// hidesonshow: hides every object of `objects` as soon as its own object is
// shown (when it wakes, before anything of the hidden objects first runs in
// that frame). Each designed level's content carries one that hides the
// content kept for the levels beyond the designed ones, so a designed level
// plays with its own content alone and a later level, which shows no
// designed content, plays with the kept one.

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/data/fields.h"
#include "game/game.h"

#include <vector>

namespace game {

class hidesonshow : public Behaviour {
public:
    std::vector<Ref<GameObject>> objects;

    static void fields(FieldList<hidesonshow>& f);  // defined in the .cpp

protected:
    void awake() override;
};

}  // namespace game
