#include "game/combat/player_units.h"

#include "engine/core/behaviour.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/prefs/pref_store.h"
#include "game/combat/armycontroller.h"
#include "game/combat/dotmanager.h"
#include "game/combat/tankctr.h"
#include "game/level/gamemanager.h"
#include "game/level/materailctr.h"
#include "game/level/progress_keys.h"
#include "game/level/ui_manager.h"

#include <typeinfo>

namespace game {

void PlayerUnits::refresh() {
    const int64_t frame = world().time.frame_count();
    if (frame == frame_) return;
    frame_ = frame;
    // The tents and depots make their units at the scene root, so the roots
    // are all there is to look through (a scene holds thousands of objects:
    // coins of every level, scenery, the fronts).
    soldiers_.clear();
    tanks_.clear();
    // Both classes are final, so comparing the exact type finds the same
    // components a cast would, at a fraction of its cost.
    for (GameObject* go : world().roots()) {
        if (!go->active_in_hierarchy()) continue;
        for (const auto& c : go->components()) {
            if (!c->enabled()) continue;
            const std::type_info& type = typeid(*c);
            if (type == typeid(armycontroller)) soldiers_.push_back(static_cast<armycontroller*>(c.get()));
            else if (type == typeid(tankctr)) tanks_.push_back(static_cast<tankctr*>(c.get()));
        }
    }
}

void PlayerUnits::fill(std::vector<Ref<armycontroller>>& soldiers, std::vector<Ref<tankctr>>& tanks) {
    refresh();
    soldiers.assign(soldiers_.begin(), soldiers_.end());
    tanks.assign(tanks_.begin(), tanks_.end());
}

dotmanager* PlayerUnits::formation() {
    dotmanager* dm = formation_.get();
    if (!dm || !dm->is_active_and_enabled()) {
        dm = world().find_object_of_type<dotmanager>();
        formation_ = dm;
    }
    return dm;
}

void join_base(Behaviour& spawner) {
    UiManager* ui = UiManager::instance.get();
    if (ui && ui->allmaterial) spawner.transform().set_parent(&ui->allmaterial->transform(), true);
    else log::warning("spawner: " + spawner.describe() + " finds no player base to join");
}

}  // namespace game
