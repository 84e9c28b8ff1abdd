// The Arena scene headless with a fixed seed: the player's soldiers and tanks
// against four enemy groups. The same seed gives the same fight to the bit,
// and both sides lose units.

#include "game/combat/armycontroller.h"
#include "game/combat/enemyarmy.h"
#include "game/combat/healthctr.h"
#include "game/combat/tankctr.h"
#include "game/combat/tankenem.h"
#include "scenario.h"

#include <sstream>

using namespace fftest;

namespace {

struct Outcome {
    int player = 0, enemy = 0;  // units alive
    int player_start = 0, enemy_start = 0;
    std::string units;  // every unit: name, hit points, position
    bool operator==(const Outcome&) const = default;
};

template <class T> void add(ff::World& w, int& count, std::ostringstream& out) {
    for (T* u : w.find_objects_of_type<T>()) {
        ++count;
        const glm::vec3 p = u->transform().position();
        out << u->game_object().path() << ' ' << u->template get_component<game::healthctr>()->health << ' '
            << p.x << ' ' << p.y << ' ' << p.z << '\n';
    }
}

Outcome fight(unsigned long long seed) {
    Scenario s;
    s.options.scene = "Arena";
    s.options.seed = seed;
    s.script("1.0 click FightButton\n");
    Outcome o;
    s.each_frame = [&](ff::World& w) {
        Outcome now;
        std::ostringstream units;
        add<game::armycontroller>(w, now.player, units);
        add<game::tankctr>(w, now.player, units);
        add<game::enemyarmy>(w, now.enemy, units);
        add<game::tankenem>(w, now.enemy, units);
        now.units = units.str();
        if (o.player_start == 0) {
            now.player_start = now.player;
            now.enemy_start = now.enemy;
        } else {
            now.player_start = o.player_start;
            now.enemy_start = o.enemy_start;
        }
        o = now;
    };
    EXPECT_EQ(s.run(26), 0);
    return o;
}

}  // namespace

TEST(ArenaFight, TheSameSeedGivesTheSameFightWithLossesOnBothSides) {
    const Outcome first = fight(5);
    const Outcome second = fight(5);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first.player_start, 16);  // 14 soldiers and 2 tanks
    EXPECT_EQ(first.enemy_start, 24);   // 23 soldiers and a tank in four groups
    EXPECT_LT(first.player, first.player_start);
    EXPECT_LT(first.enemy, first.enemy_start);
    EXPECT_GT(first.player + first.enemy, 0);
}
