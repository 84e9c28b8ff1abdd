#pragma once
// armycontroller: the player's foot soldier.
//
// Made by a soldier tent with its formation slot in `armypos`, it walks to
// that slot and waits there facing world forward. When the fight begins it
// heads for the nearest enemy group that still has units, stops 4 to 6 m
// short of the group's root and, once within 9 m of it, picks one unit of the
// group at random and fires a bullet at it every 0.45 to 0.55 s until the
// unit is gone ("fire" standing, "firerun" on the move). It dies at 0 hit
// points, leaving its death effects behind, and removes itself while a flag
// is being taken.

#include "engine/core/behaviour.h"
#include "engine/core/template.h"
#include "engine/data/fields.h"
#include "engine/physics/layer_mask.h"
#include "game/game.h"

#include <glm/glm.hpp>
#include <vector>

namespace ff {
class Animator;
class NavMeshAgent;
}  // namespace ff

namespace game {

class EnemyGroups;
class healthctr;

class dotmanager;

class armycontroller final : public Behaviour {
public:
    static constexpr int kHitPoints = 20;
    static constexpr float kStopLow = 4, kStopHigh = 6;          // metres short of the group root
    static constexpr float kTargetRadius = 9;                    // a target is picked within this of the root
    static constexpr float kFireLow = 0.45f, kFireHigh = 0.55f;  // seconds between bullets

    Ref<dotmanager> dotm;
    int armypos = 0;
    bool armyarea = false;
    bool standby = false;
    std::vector<Ref<GameObject>> enmzon;
    float a = 0;
    Ref<Transform> enemplace;
    LayerMask lr;  // nothing reads it
    Ref<GameObject> enem;
    TemplateRef bullet;
    bool startshot = false;

    glm::vec3 destination() const { return v; }

    static void fields(FieldList<armycontroller>& f);

protected:
    void start() override;
    void update() override;
    void on_enable() override;   // joins the player's units (player_units.h)
    void on_disable() override;  // and leaves them

private:
    Ref<healthctr> hp_;  // own hit points, found when it first runs
    Routine startshooting();
    void walk_to_slot();
    void fight();

    glm::vec3 v{0};
    Ref<NavMeshAgent> agent;
    EnemyGroups* groups_ = nullptr;  // the world's, from the start on
    Ref<Animator> body_;             // the animator of child 0
};

}  // namespace game
