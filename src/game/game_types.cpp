/*
 * Ties each behaviour class to the text name under which the data module knows it. The template
 * argument supplies the type and the string supplies the name, so scene data can ask for a
 * behaviour without the loader including its header. A new behaviour needs both its include and a
 * line here.
 */
#include "game/game_types.h"

#include "engine/data/reflection.h"
#include "game/combat/armycontroller.h"
#include "game/combat/bulletctr.h"
#include "game/combat/bullettank.h"
#include "game/combat/bullettankenem.h"
#include "game/combat/destroymyobj.h"
#include "game/combat/dotmanager.h"
#include "game/combat/enemplacectr.h"
#include "game/combat/enemyarmy.h"
#include "game/combat/healthctr.h"
#include "game/combat/instantarmy.h"
#include "game/combat/instantenemplace.h"
#include "game/combat/tankctr.h"
#include "game/combat/tankenem.h"
#include "game/combat/tankinstant.h"
#include "game/economy/coincolid.h"
#include "game/economy/firsttags.h"
#include "game/economy/goldbug.h"
#include "game/economy/goldcoin.h"
#include "game/economy/griscoin.h"
#include "game/economy/instantbox.h"
#include "game/economy/solidlvlup.h"
#include "game/level/flagctr.h"
#include "game/level/gamemanager.h"
#include "game/level/grdcolor.h"
#include "game/level/hidesonshow.h"
#include "game/level/materailctr.h"
#include "game/level/mscctr.h"
#include "game/level/sound_manager.h"
#include "game/level/ui_manager.h"
#include "game/player/cammov.h"
#include "game/player/player_controller.h"

namespace game {

void register_game_types() {
    // The string, not the C++ class name, is the lookup key: renaming a class is free, while
    // changing its string breaks scene data that uses the old one.
    register_component<gamemanager>("gamemanager");
    // Spelling and capitals follow the class exactly, as here against the lower-case names around
    // it.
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
    // The two coins share the base CoinItem but are registered apart, because each constructor
    // passes its own stack name.
    register_component<griscoin>("griscoin");
    register_component<goldcoin>("goldcoin");
    register_component<goldbug>("goldbug");
    // instantbox and solidlvlup expose the same five field names, yet `numbertag` refers to a Text
    // in one and a TextMesh in the other, so their names are not interchangeable.
    register_component<instantbox>("instantbox");
    register_component<solidlvlup>("solidlvlup");
    register_component<firsttags>("firsttags");
    register_component<hidesonshow>("hidesonshow");
    register_component<coincolid>("coincolid");
    register_component<materailctr>("materailctr");
    register_component<grdcolor>("grdcolor");
    register_component<flagctr>("flagctr");
    register_component<instantenemplace>("instantenemplace");
    register_component<instantarmy>("instantarmy");
    register_component<tankinstant>("tankinstant");
    register_component<enemplacectr>("enemplacectr");
}

}  // namespace game
