/*
 * Makes player soldiers from a tent and hands each a formation slot. The slot counter dotvide
 * lives in the dotmanager, so tents draw from one sequence, and UiManager's fight flag both stops
 * the spawning and resets that counter.
 */
#include "game/combat/instantarmy.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/reflection.h"
#include "game/combat/armycontroller.h"
#include "game/combat/dotmanager.h"
#include "game/combat/player_units.h"
#include "game/combat/tankctr.h"
#include "game/level/gamemanager.h"
#include "game/level/materailctr.h"
#include "game/level/progress.h"
#include "game/level/sound_manager.h"
#include "game/level/ui_manager.h"

namespace game {

namespace {
constexpr float kInterval = 2.5f;  // seconds between two soldiers of one tent
constexpr float kSpawnHeight = 1.0f;
}  // namespace

void instantarmy::start() {
    units_ = &world().system<PlayerUnits>();
    join_base(*this);
    if (SoundManager::instance) SoundManager::instance->Play("tent");
    UiManager* ui = UiManager::instance.get();
    // tentg lets this hint change happen once, however many tents start on level 0.
    if (ui && !ui->tentg && stored_level() == 0) {
        ui->tentg = true;
        if (ui->sahm2) ui->sahm2->set_active(false);
        if (ui->sahm3) ui->sahm3->set_active(true);
    }
}

void instantarmy::update() {
    UiManager* ui = UiManager::instance.get();
    if (!ui) return;
    PlayerUnits& units = *units_;
    dotmanager* dm = units.formation();
    // At soldier level 0 dotlvl is 8, so indices 0 to 7 are handed out and 8 < 8 then stops the
    // countdown. While stopped, mytime keeps its remainder.
    if (dm && dm->dotvide < dm->dotlvl && !ui->fight && !ui->flagdown) {
        mytime -= world().time.delta_time();
        if (mytime <= 0) {
            // Reset before the template test, so a tent without a template warns once per interval
            // and not every frame, and uses up no slot.
            mytime = kInterval;
            if (!army) {
                log::warning("soldier tent: " + describe() + " has no soldier template");
            } else {
                const glm::vec3 p = transform().position();
                GameObject& soldier =
                    world().instantiate(*army, {p.x, kSpawnHeight, p.z}, glm::quat(1, 0, 0, 0));
                g = soldier;
                if (auto* a = soldier.get_component<armycontroller>()) a->armypos = dm->dotvide;
                dm->dotvide += 1;
            }
        }
    }
    if (ui->fight && dm) dm->dotvide = 0;
    units.fill(armyctr, tanks);
    if (armyctr.empty() && tanks.empty()) ui->fight = false;
}

void instantarmy::fields(FieldList<instantarmy>& f) {
    f.field("army", &instantarmy::army)
        .field("mytime", &instantarmy::mytime)
        .field("armyctr", &instantarmy::armyctr)
        .field("tanks", &instantarmy::tanks);
}

}  // namespace game
