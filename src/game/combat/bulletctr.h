#pragma once
// bulletctr: the soldiers' bullet.
//
// When it first runs it keeps one of its children, picked at random, as its
// look and destroys the others, and rises to 1.5 m. Each frame it looks at
// its target and moves straight at the target's (x, 1, z) at 25 m/s, then
// casts a 0.5 m ray ahead on the `layer` layers: whatever the ray meets
// (the target or anything in the way) loses 1 hit point and the bullet goes.
// A bullet lives at most 1 s after its first frame of flight and goes in its
// first frame after its target is gone.

#include "engine/core/behaviour.h"
#include "engine/data/fields.h"
#include "engine/physics/layer_mask.h"
#include "game/game.h"

namespace ff {
class PhysicsWorld;
}

namespace game {

class bulletctr : public Behaviour {
public:
    static constexpr float kStartHeight = 1.5f;
    static constexpr float kRayLength = 0.5f;
    static constexpr int kDamage = 1;
    static constexpr float kLatestRemoval = 1.0f;  // seconds, asked each frame without a hit
    static constexpr float kFinalRemoval = 2.0f;   // seconds, asked each frame in any case

    LayerMask layer;        // layers the hit test sees
    Ref<GameObject> g;      // the target, set by the soldier that fired
    bool hited = false;     // the last hit test met something; the bullet is done
    bool enemarmy = false;  // set on the template; nothing reads it

    GameObject* look() const { return bg.get(); }

    static void fields(FieldList<bulletctr>& f);

protected:
    void start() override;
    void update() override;

private:
    Ref<GameObject> bg;                    // the visual variant kept
    ff::PhysicsWorld* physics_ = nullptr;  // the world's, found when it first runs
};

}  // namespace game
