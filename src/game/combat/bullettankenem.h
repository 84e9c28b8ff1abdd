#pragma once
// bullettankenem: the enemy tank's shell.
//
// It flies like the player's shell (1 m high, 25 m/s, homing on its target)
// with a 0.4 m ray. On a hit it looks for every collider of its `layer`
// layers within 6 m of the impact; each one found loses 5 hit points except
// the first of the list (one is always spared, so a lone unit takes nothing).
// Child 1 is left behind as the impact and the shell goes. It is removed at
// the latest 2 s after its first frame, and in its first frame after its
// target is gone.

#include "engine/core/behaviour.h"
#include "engine/data/fields.h"
#include "engine/physics/layer_mask.h"
#include "game/game.h"

#include <vector>

namespace ff {
class Collider;
class PhysicsWorld;
}  // namespace ff

namespace game {

class bullettankenem : public Behaviour {
public:
    static constexpr float kStartHeight = 1.0f;
    static constexpr float kRayLength = 0.4f;
    static constexpr float kSplashRadius = 6.0f;
    static constexpr int kDamage = 5;
    static constexpr float kLatestRemoval = 2.0f;

    LayerMask layer;
    Ref<GameObject> g;
    bool hited = false;
    bool enemarmy = false;

    static void fields(FieldList<bullettankenem>& f);

protected:
    void start() override;
    void update() override;

private:
    std::vector<Collider*> found_;
    ff::PhysicsWorld* physics_ = nullptr;  // the world's, found when it first runs
};

}  // namespace game
