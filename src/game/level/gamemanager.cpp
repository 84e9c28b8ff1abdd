#include "game/level/gamemanager.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/prefs/pref_store.h"

namespace game {

namespace {
int read(std::string_view key) { return prefs().get_int(key); }
void write(std::string_view key, int value) { prefs().set_int(key, value); }
std::string skin_key(int n) { return "skin" + std::to_string(n); }
}  // namespace

const std::array<std::pair<std::string_view, int>, 18> gamemanager::first_run_values{{
    {"count", 1},
    {"coin", 0},
    {"level", 0},
    {"solidlvl", 0},
    {"flaglvl", 0},
    {"playerCounter", 0},
    {"firsttime", 0},
    {"pourcentage", 0},
    {"activSkin", 0},
    {"skin0", 1},
    {"skin1", 0},
    {"skin2", 0},
    {"skin3", 0},
    {"skin4", 0},
    {"skin5", 0},
    {"skin6", 0},
    {"skin7", 0},
    {"skin8", 0},
}};

// ===== Accessors ===========================================================

int gamemanager::getLevel() const { return read("level"); }
void gamemanager::setLevel(int nbr) { write("level", nbr); }
int gamemanager::getflaglvl() const { return read("flaglvl"); }
void gamemanager::setflaglvl(int nbr) { write("flaglvl", nbr); }
int gamemanager::getsolidlvl() const { return read("solidlvl"); }
void gamemanager::setsolidlvl(int nbr) { write("solidlvl", nbr); }

int gamemanager::getcountActive() const { return read("count"); }
void gamemanager::setcountActive(int nbr) { write("count", nbr); }
int gamemanager::getplayerCounter() const { return read("playerCounter"); }
void gamemanager::setplayerCounter(int nbr) { write("playerCounter", nbr); }
int gamemanager::getcoin() const { return read("coin"); }
void gamemanager::setcoin(int nbr) { write("coin", nbr); }
int gamemanager::getMenuActive() const { return read("menu"); }
void gamemanager::setMenuActive(int nbr) { write("menu", nbr); }
int gamemanager::getpourcentage() const { return read("pourcentage"); }
void gamemanager::setpourcentage(int pourcentage) { write("pourcentage", pourcentage); }
int gamemanager::getskin(int numSkin) const { return read(skin_key(numSkin)); }
void gamemanager::setskin(int numSkin, int active) { write(skin_key(numSkin), active); }
int gamemanager::getactivSkin() const { return read("activSkin"); }
void gamemanager::setactivSkin(int activSkin) { write("activSkin", activSkin); }

// The stored index is outside input: one the build list does not hold is
// refused with a warning instead of failing the scene load.
void gamemanager::LevelToLoad() {
    const int index = prefs().has_key("Level") ? read("Level") : 1;
    const SceneSource* scenes = world().scene_source();
    if (!scenes || index < 0 || index >= scenes->count()) {
        log::warning("progress: stored scene index " + std::to_string(index) + " is not in the build list");
        return;
    }
    world().load_scene(index);
}

// ===== Lifecycle ===========================================================

void gamemanager::awake() {
    instance = this;
    onstartfirsttime();
}

void gamemanager::start() { instantiateLevel(); }

void gamemanager::update() {
    if (!developerKeys && !developer_keys_forced) return;
    Input& in = world().system<Input>();
    if (in.key_down('a')) resetall();
    if (in.key_down('n')) {
        setLevel(getLevel() + 1);
        reload_scene();
    }
}

// ===== Setup, content, reset ===============================================

void gamemanager::onstartfirsttime() {
    if (prefs().has_key("firsttime")) return;
    // One transaction: a run killed part way leaves no store without its later keys.
    prefs().set_ints(first_run_values);
}

void gamemanager::instantiateLevel() {
    const int level = getLevel();
    const int count = static_cast<int>(LevelsContenu.size());
    if (level >= 0 && level < count && LevelsContenu[static_cast<size_t>(level)])
        LevelsContenu[static_cast<size_t>(level)]->set_active(true);
    log::info(std::to_string(count));
    log::info(std::to_string(level));
}

void gamemanager::resetall() {
    write("count", 1);
    write("coin", 0);
    prefs().delete_key("firsttime");
    write("pourcentage", 0);
    write("level", 0);
    write("solidlvl", 0);
    write("flaglvl", 0);
    write("skin0", 1);
    write("activSkin", 0);
    for (int n = 1; n <= 8; ++n) write(skin_key(n), 0);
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
