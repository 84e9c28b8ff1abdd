/*
 * Makes at most one tank per pause between fights: a running fight clears onetime, and the first
 * frame afterwards with neither fight nor flag sets it and makes the tank.
 */
#include "game/combat/tankinstant.h"

#include "engine/data/reflection.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/combat/player_units.h"
#include "game/combat/tankctr.h"
#include "game/level/sound_manager.h"
#include "game/level/ui_manager.h"

namespace game {

void tankinstant::start() {
    if (SoundManager::instance) SoundManager::instance->Play("tent");
    join_base(*this);
}

void tankinstant::update() {
    UiManager* ui = UiManager::instance.get();
    if (!ui) return;
    if (ui->fight) {
        onetime = false;
        return;
    }
    if (onetime || ui->flagdown) return;
    // Set before the template check, so a depot without a template warns once per pause, not every
    // frame.
    onetime = true;
    if (!tank) {
        log::warning("tank depot: " + describe() + " has no tank template");
        return;
    }
    GameObject& t = world().instantiate(*tank, transform().position(), glm::quat(1, 0, 0, 0));
    // Without tr, the depot's own position stands in.
    if (auto* c = t.get_component<tankctr>()) c->v = tr ? tr->position() : transform().position();
}

void tankinstant::fields(FieldList<tankinstant>& f) {
    f.field("tank", &tankinstant::tank).field("onetime", &tankinstant::onetime).field("tr", &tankinstant::tr);
}

}  // namespace game
