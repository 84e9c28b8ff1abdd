#pragma once
// firsttags: shows every child of `tr` when it first runs (a level's group
// of objects that start hidden in the editor).

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/data/fields.h"
#include "game/game.h"

namespace game {

class firsttags : public Behaviour {
public:
    Ref<Transform> tr;

    static void fields(FieldList<firsttags>& f);  // defined in the .cpp

protected:
    void start() override {
        if (!tr) return;
        for (int i = 0; i < tr->child_count(); ++i) tr->child(i).game_object().set_active(true);
    }
};

}  // namespace game
