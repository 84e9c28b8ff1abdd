/*
 * Switches off the listed objects once, on waking; empty references are skipped and nothing here
 * switches them on again.
 */
#include "game/level/hidesonshow.h"

#include "engine/data/reflection.h"

namespace game {

void hidesonshow::awake() {
    for (const Ref<GameObject>& o : objects)
        if (o) o->set_active(false);
}

void hidesonshow::fields(FieldList<hidesonshow>& f) { f.field("objects", &hidesonshow::objects); }

}  // namespace game
