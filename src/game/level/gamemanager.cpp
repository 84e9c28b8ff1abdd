/*
 * Keeps progress in the preference store and lets a scene reload apply it. awake publishes the
 * instance and fills an empty store, start then shows the content for the stored level, and update
 * watches the developer keys. Reset and skip write to the store first and reload afterwards, so
 * the next instance reads the new values through the same path. The accessors are thin wrappers
 * over read and write, with no range checks.
 */
#include "game/level/gamemanager.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/reflection.h"
#include "engine/input/input.h"
#include "engine/prefs/pref_store.h"
#include "game/level/progress.h"
#include "game/level/progress_keys.h"

namespace game {

namespace {
int read(std::string_view key) { return prefs().get_int(key); }
void write(std::string_view key, int value) { prefs().set_int(key, value); }
}  // namespace

namespace key = progress_keys;

// The array size is part of the type, so adding a key means raising 18 here and in the header. The
// "firsttime" entry doubles as the marker that onstartfirsttime looks for.
const std::array<std::pair<std::string_view, int>, 18> gamemanager::first_run_values{{
    {key::count, 1},
    {key::coin, 0},
    {key::level, 0},
    {key::solidlvl, 0},
    {key::flaglvl, 0},
    {key::playerCounter, 0},
    {key::firsttime, 0},
    {key::pourcentage, 0},
    {key::activSkin, 0},
    {key::skins[0], 1},
    {key::skins[1], 0},
    {key::skins[2], 0},
    {key::skins[3], 0},
    {key::skins[4], 0},
    {key::skins[5], 0},
    {key::skins[6], 0},
    {key::skins[7], 0},
    {key::skins[8], 0},
}};

// ===== Accessors ===========================================================

int gamemanager::getLevel() const { return read(key::level); }
void gamemanager::setLevel(int nbr) { write(key::level, nbr); }
int gamemanager::getflaglvl() const { return read(key::flaglvl); }
void gamemanager::setflaglvl(int nbr) { write(key::flaglvl, nbr); }
int gamemanager::getsolidlvl() const { return read(key::solidlvl); }
void gamemanager::setsolidlvl(int nbr) { write(key::solidlvl, nbr); }

int gamemanager::getcountActive() const { return read(key::count); }
void gamemanager::setcountActive(int nbr) { write(key::count, nbr); }
int gamemanager::getplayerCounter() const { return read(key::playerCounter); }
void gamemanager::setplayerCounter(int nbr) { write(key::playerCounter, nbr); }
int gamemanager::getcoin() const { return read(key::coin); }
void gamemanager::setcoin(int nbr) { write(key::coin, nbr); }
int gamemanager::getMenuActive() const { return read(key::menu); }
void gamemanager::setMenuActive(int nbr) { write(key::menu, nbr); }
int gamemanager::getpourcentage() const { return read(key::pourcentage); }
void gamemanager::setpourcentage(int pourcentage) { write(key::pourcentage, pourcentage); }
int gamemanager::getskin(int numSkin) const { return read(key::skin(numSkin)); }
void gamemanager::setskin(int numSkin, int active) { write(key::skin(numSkin), active); }
int gamemanager::getactivSkin() const { return read(key::activSkin); }
void gamemanager::setactivSkin(int activSkin) { write(key::activSkin, activSkin); }

// The stored index is outside input: one the build list does not hold is
// refused with a warning instead of failing the scene load.
void gamemanager::LevelToLoad() {
    // key::Level and key::level are separate constants: this one holds a scene's build index, the
    // other the level number.
    const int index = prefs().has_key(key::Level) ? read(key::Level) : 1;
    const SceneSource* scenes = world().scene_source();
    if (!scenes || index < 0 || index >= scenes->count()) {
        log::warning("progress: stored scene index " + std::to_string(index) + " is not in the build list");
        return;
    }
    world().load_scene(index);
}

// ===== Lifecycle ===========================================================

void gamemanager::awake() {
    // Registered in awake so that the instance is there before behaviours reach their start.
    instance = this;
    onstartfirsttime();
}

void gamemanager::start() { instantiateLevel(); }

void gamemanager::update() {
    if (!developerKeys && !developer_keys_forced) return;
    Input& in = world().system<Input>();
    // Reset is handled before skip, so if both keys go down in one frame the skip counts from
    // level 0.
    if (in.key_down('a')) resetall();
    if (in.key_down('n')) {
        setLevel(one_more(getLevel()));
        reload_scene();
    }
}

// ===== Setup, content, reset ===============================================

void gamemanager::onstartfirsttime() {
    // Presence decides, not value: the setup stores 0 under this key, and that still counts as
    // done.
    if (prefs().has_key(key::firsttime)) return;
    // One transaction: a run killed part way leaves no store without its later keys.
    prefs().set_ints(first_run_values);
}

void gamemanager::instantiateLevel() {
    const int level = getLevel();
    const int count = static_cast<int>(LevelsContenu.size());
    // With three content objects, levels 0 to 2 show one; level 3 or a negative level shows none,
    // and the two log lines tell why. An empty slot is skipped too.
    if (level >= 0 && level < count && LevelsContenu[static_cast<size_t>(level)])
        LevelsContenu[static_cast<size_t>(level)]->set_active(true);
    log::info(std::to_string(count));
    log::info(std::to_string(level));
}

void gamemanager::resetall() {
    write(key::count, 1);
    write(key::coin, 0);
    // Deleting the marker makes the next awake run the first-run setup again, which also restores
    // playerCounter, a key not written here.
    prefs().delete_key(key::firsttime);
    write(key::pourcentage, 0);
    write(key::level, 0);
    write(key::solidlvl, 0);
    write(key::flaglvl, 0);
    write(key::skins[0], 1);
    write(key::activSkin, 0);
    // Starts at 1 because skin 0 stays unlocked with the 1 written above.
    for (int n = 1; n <= 8; ++n) write(key::skin(n), 0);
    // Comes last, since the reloaded scene reads these keys as it starts.
    reload_scene();
}

void gamemanager::reload_scene() { world().load_scene(world().scene_index()); }

void gamemanager::fields(FieldList<gamemanager>& f) {
    f.field("LevelsContenu", &gamemanager::LevelsContenu)
        .field("developerKeys", &gamemanager::developerKeys)
        .method("resetall", &gamemanager::resetall)
        .method("LevelToLoad", &gamemanager::LevelToLoad);
}

}  // namespace game
