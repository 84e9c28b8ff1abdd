/*
 * Keeps the player's live units and gives spawners a per-frame view of those at the scene root.
 * Units enter and leave the live lists through join and leave; refresh filters those lists into
 * the frame's snapshot, which fill copies out. The formation manager is looked up on demand and
 * cached.
 */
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

#include <vector>

namespace game {

namespace {

// Keeps the live units that stand at the scene root.
template <class T> void take_roots(const std::vector<Ref<T>>& live, std::vector<Ref<T>>& out) {
    out.clear();
    for (const Ref<T>& r : live)
        if (T* unit = r.get(); unit && !unit->transform().parent()) out.push_back(r);
}

template <class T> void remove(std::vector<Ref<T>>& live, T& unit) {
    // Also drops entries whose unit has been freed, so stale references go whenever a unit of the
    // same type leaves.
    std::erase_if(live, [&](const Ref<T>& r) { return r.get() == &unit || !r; });
}

}  // namespace

void PlayerUnits::join(armycontroller& soldier) { live_soldiers_.emplace_back(soldier); }
void PlayerUnits::leave(armycontroller& soldier) { remove(live_soldiers_, soldier); }
void PlayerUnits::join(tankctr& tank) { live_tanks_.emplace_back(tank); }
void PlayerUnits::leave(tankctr& tank) { remove(live_tanks_, tank); }

void PlayerUnits::refresh() {
    const int64_t frame = world().time.frame_count();
    // The first caller in a frame fixes the snapshot; later ones reuse it, so all tents judge the
    // same set of units.
    if (frame == frame_) return;
    frame_ = frame;
    take_roots(live_soldiers_, soldiers_);
    take_roots(live_tanks_, tanks_);
}

void PlayerUnits::fill(std::vector<Ref<armycontroller>>& soldiers, std::vector<Ref<tankctr>>& tanks) {
    refresh();
    soldiers = soldiers_;
    tanks = tanks_;
}

dotmanager* PlayerUnits::formation() {
    dotmanager* dm = formation_.get();
    // A cached manager that is gone or inactive is searched for again; if none is found, the next
    // call searches once more.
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
