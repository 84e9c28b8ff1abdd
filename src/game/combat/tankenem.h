#pragma once
// tankenem: the enemy's tank. It does not move by itself.
//
// Fight or no fight, it looks 8.5 m around itself for colliders of its `lr`
// layers, picks one at random, turns to it and fires a shell every 2 s while
// that one stays within 10 m; beyond that it drops it at the next shot. At
// rest it faces −90° when `standby` is set on its template, else it keeps the
// heading of its last target. It dies at 0 hit points leaving its wreck.

#include "engine/core/behaviour.h"
#include "engine/core/template.h"
#include "engine/data/fields.h"
#include "engine/physics/layer_mask.h"
#include "game/combat/units.h"
#include "game/game.h"

#include <glm/glm.hpp>
#include <vector>

namespace ff {
class Collider;
class PhysicsWorld;
}  // namespace ff

namespace game {

class healthctr;

class tankenem : public Behaviour {
public:
    static constexpr int kHitPoints = 30;
    static constexpr float kFireInterval = 2;  // seconds between shells, also after a target out of range

    bool standby = false;
    bool startshot = false;
    Ref<GameObject> enem;
    TemplateRef bullet;
    LayerMask lr;

    static void fields(FieldList<tankenem>& f);

protected:
    void start() override;
    void update() override;

private:
    Ref<healthctr> hp_;  // own hit points, found when it first runs
    Routine startshooting();

    glm::vec3 v{0};  // nothing reads or writes it
    std::vector<Collider*> near_;
    KeptPosition centre_;  // where the search is made from
    KeptLook look_;        // the turn to the target
    PhysicsWorld* physics_ = nullptr;
};

}  // namespace game
