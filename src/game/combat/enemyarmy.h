#pragma once
// enemyarmy: the enemy's foot soldier, a unit of an enemy group.
//
// The soldier at sibling index k walks to child k − 1 of the group's slot
// holder (child 0 of the group) and rests there facing the group's −90°.
// Fight or no fight, it looks 8.5 m around itself for colliders of its `lr`
// layers (the player's soldiers, tanks and commander), picks one at random and
// fires a bullet every 0.5 to 0.61 s while that one stays within 10 m; beyond
// that it drops it at the next shot and picks another. It dies at 0 hit
// points like the player's soldier.

#include "engine/core/behaviour.h"
#include "engine/core/template.h"
#include "engine/data/fields.h"
#include "engine/physics/layer_mask.h"
#include "game/combat/units.h"
#include "game/game.h"

#include <cstddef>
#include <glm/glm.hpp>
#include <vector>

namespace ff {
class Animator;
class Collider;
class PhysicsWorld;
class NavMeshAgent;
}  // namespace ff

namespace game {

class healthctr;

class enemyarmy : public Behaviour {
public:
    static constexpr int kHitPoints = 13;
    static constexpr float kFireLow = 0.5f, kFireHigh = 0.61f;  // seconds between bullets

    Ref<Transform> dotm;
    int dotnumber = 0;  // nothing reads it
    bool armyarea = false;
    bool standby = false;
    bool startshot = false;
    int health = 6;  // nothing reads it: the hit points are the healthctr's
    Ref<GameObject> enem;
    TemplateRef bullet;
    LayerMask lr;

    // Walks to the standing point; on arrival rests there.
    void gopos();

    static void fields(FieldList<enemyarmy>& f);

protected:
    void start() override;
    void update() override;

private:
    Ref<healthctr> hp_;  // own hit points, found when it first runs
    Routine startshooting();

    glm::vec3 v{0};
    Ref<NavMeshAgent> agent;
    Ref<Animator> body_;
    std::vector<Collider*> near_;
    KeptPosition centre_;  // where the search is made from
    KeptLook look_;        // the turn to the target
    PhysicsWorld* physics_ = nullptr;
    size_t place_ = 0;  // its sibling index the last time (sibling_place)
};

}  // namespace game
