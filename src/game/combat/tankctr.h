#pragma once
// tankctr: the player's tank.
//
// Made by a tank depot with its parking point in `v`, it drives there and
// waits facing world forward. When the fight begins it heads for the nearest
// enemy group that still has units, stopping 9 to 10 m short of its root,
// picks one unit of the group at once, however far away, and fires a shell
// from its muzzle `pos` every 2 s until the unit is gone. It dies at 0 hit
// points leaving its wreck and burst behind, and removes itself while a flag
// is being taken.

#include "engine/core/behaviour.h"
#include "engine/core/template.h"
#include "engine/data/fields.h"
#include "engine/physics/layer_mask.h"
#include "game/game.h"

#include <glm/glm.hpp>
#include <vector>

namespace ff {
class NavMeshAgent;
}

namespace game {

class EnemyGroups;
class healthctr;

class tankctr final : public Behaviour {
public:
    static constexpr int kHitPoints = 40;
    static constexpr float kStopLow = 9, kStopHigh = 10;  // metres short of the group root
    static constexpr float kFireInterval = 2;             // seconds between shells

    int armypos = 0;  // nothing reads it
    bool armyarea = false;
    bool standby = false;
    glm::vec3 v{0};  // the parking point, set by the depot
    std::vector<Ref<GameObject>> enmzon;
    float a = 0;
    Ref<Transform> enemplace;
    LayerMask lr;  // nothing reads it
    Ref<GameObject> enem;
    TemplateRef bullet;
    bool startshot = false;
    Ref<Transform> pos;  // the muzzle

    static void fields(FieldList<tankctr>& f);

protected:
    void start() override;
    void update() override;
    void on_enable() override;   // joins the player's units (player_units.h)
    void on_disable() override;  // and leaves them

private:
    Ref<healthctr> hp_;  // own hit points, found when it first runs
    Routine startshooting();
    void fight();

    Ref<NavMeshAgent> agent;
    EnemyGroups* groups_ = nullptr;  // the world's, from the start on
};

}  // namespace game
