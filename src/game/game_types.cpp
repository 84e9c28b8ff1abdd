#include "game/game_types.h"

#include "engine/data/reflection.h"
#include "game/combat/armycontroller.h"
#include "game/combat/bulletctr.h"
#include "game/combat/bullettank.h"
#include "game/combat/bullettankenem.h"
#include "game/combat/destroymyobj.h"
#include "game/combat/dotmanager.h"
#include "game/combat/enemyarmy.h"
#include "game/combat/healthctr.h"
#include "game/combat/tankctr.h"
#include "game/combat/tankenem.h"
#include "game/level/gamemanager.h"
#include "game/level/mscctr.h"
#include "game/level/sound_manager.h"
#include "game/level/ui_manager.h"
#include "game/player/cammov.h"
#include "game/player/player_controller.h"

namespace game {

void register_game_types() {
    register_component<gamemanager>("gamemanager");
    register_component<SoundManager>("SoundManager");
    register_component<mscctr>("mscctr");
    register_component<UiManager>("UiManager");
    register_component<PlayerController>("PlayerController");
    register_component<healthctr>("healthctr");
    register_component<cammov>("cammov");
    register_component<dotmanager>("dotmanager");
    register_component<bulletctr>("bulletctr");
    register_component<bullettank>("bullettank");
    register_component<bullettankenem>("bullettankenem");
    register_component<destroymyobj>("destroymyobj");
    register_component<armycontroller>("armycontroller");
    register_component<enemyarmy>("enemyarmy");
    register_component<tankctr>("tankctr");
    register_component<tankenem>("tankenem");
}

}  // namespace game
