#pragma once
// gamemanager: the player's stored progress.
//
// Every value lives in the preference store (engine/prefs): a read goes to the
// store and a write is committed before it returns; nothing is cached here.
// One gamemanager exists per scene load. When it is created it registers
// itself in `instance` (a later one replaces an earlier one) and runs the
// first-run setup, so every other behaviour finds the store ready when it
// first runs. When it first runs it shows the content object of the stored
// level. Each frame it answers the developer keys: A resets all progress, N
// skips a level; both reload the current scene.
//
// There is no scene per level: the stored "level" alone decides what a
// reloaded scene shows.

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/data/fields.h"
#include "game/game.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace game {

class gamemanager : public Behaviour {
public:
    static inline Ref<gamemanager> instance;  // the registered progress store

    // One content object per designed level, index = level number; all hidden
    // in the scene until the store shows one.
    std::vector<Ref<GameObject>> LevelsContenu;
    // Whether A and N work. On a desktop keyboard A also walks, so a scene
    // meant for playing turns them off; `flagfront --dev-keys` turns them on
    // for the whole run (developer_keys_forced).
    bool developerKeys = true;
    static inline bool developer_keys_forced = false;

    // --- Progress that other behaviours read and write -----------------------
    int getLevel() const;  // "level": current level from 0 (shown as level + 1)
    void setLevel(int nbr);
    int getflaglvl() const;  // "flaglvl": flags ever taken, over all levels
    void setflaglvl(int nbr);
    int getsolidlvl() const;  // "solidlvl": soldier upgrades bought
    void setsolidlvl(int nbr);

    // --- Stored values with no effect in the game (kept in the layout) -------
    int getcountActive() const;  // "count"
    void setcountActive(int nbr);
    int getplayerCounter() const;  // "playerCounter"
    void setplayerCounter(int nbr);
    int getcoin() const;  // "coin"
    void setcoin(int nbr);
    int getMenuActive() const;  // "menu"
    void setMenuActive(int nbr);
    int getpourcentage() const;  // "pourcentage"
    void setpourcentage(int pourcentage);
    int getskin(int numSkin) const;  // "skin<numSkin>"
    void setskin(int numSkin, int active);
    int getactivSkin() const;  // "activSkin"
    void setactivSkin(int activSkin);
    // Loads the scene whose build index the key "Level" holds (1 when absent);
    // an index outside the build list is refused with a warning.
    void LevelToLoad();

    // --- Run by the behaviour itself -----------------------------------------
    void onstartfirsttime();  // first-run setup; nothing when "firsttime" exists
    void instantiateLevel();  // shows LevelsContenu[level]; logs the count and the level
    void resetall();          // every progress key back to its start, then reload

    // The writes of the first-run setup, in the order they are made.
    static const std::array<std::pair<std::string_view, int>, 18> first_run_values;

    static void fields(FieldList<gamemanager>& f);

protected:
    void awake() override;
    void start() override;
    void update() override;

private:
    void reload_scene();
};

}  // namespace game
