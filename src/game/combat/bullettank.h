#pragma once
// bullettank: the player's tank shell.
//
// When it first runs it shows one of its children, picked at random, and
// sits at 1 m. Each frame, while its target lives and it has not hit, it
// looks at the target, moves at its (x, 1, z) at 25 m/s and casts a 0.3 m
// ray ahead on the `layer` layers. On a hit every unit of the target's group
// (the target's siblings from child 1 on, the target among them) loses 6 hit
// points, wherever it stands; child 1 of the shell is left behind as the
// impact and the shell goes. Without a hit it is removed 2 s after its first
// frame of flight; a shell whose target was gone from the start, 4 s after.

#include "engine/core/behaviour.h"
#include "engine/data/fields.h"
#include "engine/physics/layer_mask.h"
#include "game/game.h"

namespace ff {
class PhysicsWorld;
}

namespace game {

class bullettank : public Behaviour {
public:
    static constexpr float kStartHeight = 1.0f;
    static constexpr float kRayLength = 0.3f;
    static constexpr int kDamage = 6;
    static constexpr float kLatestRemoval = 2.0f;  // seconds, asked each frame of flight without a hit
    static constexpr float kFinalRemoval = 4.0f;   // seconds, asked every frame

    LayerMask layer;
    Ref<GameObject> g;
    bool hited = false;
    bool enemarmy = false;

    static void fields(FieldList<bullettank>& f);

protected:
    void start() override;
    void update() override;

private:
    ff::PhysicsWorld* physics_ = nullptr;  // the world's, found when it first runs
};

}  // namespace game
