#pragma once
// A System is an engine module's per-world part (physics, navigation,
// animation, audio, input, rendering). The World makes each on first use
// (World::system<S>()) and calls its steps at fixed points of the frame:
//
//   1 input_step       window events or the input script
//   2 physics_step     after the behaviours' fixed_update, once per fixed step;
//                      contact events are sent from here
//   3 (behaviours: start, update, late_update)
//   4 navigation_step  agents move by the scaled frame time
//   5 (timed routines)
//   6 animation_step   animators and effects advance
//   7 (end of frame: destroys, scene load; scene_loaded after a load)
//   8 render_step      windowed runs only

namespace ff {

class World;

class System {
public:
    explicit System(World& world) : world_(world) {}
    virtual ~System() = default;
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    // The defaults do nothing; the first time one runs, the world learns that
    // this system's class has nothing to do in that step and calls it no more.
    virtual void input_step() { went_idle(kInputStep); }
    virtual void physics_step(float /*fixed_dt*/) { went_idle(kPhysicsStep); }
    virtual void navigation_step(float /*dt*/) { went_idle(kNavigationStep); }
    virtual void animation_step(float /*dt*/) { went_idle(kAnimationStep); }
    virtual void render_step() { went_idle(kRenderStep); }
    // After a scene's objects are created and awake, before any of them starts.
    virtual void scene_loaded() {}

protected:
    World& world() const { return world_; }

private:
    friend class World;
    enum Step : unsigned char {
        kInputStep = 1,
        kPhysicsStep = 2,
        kNavigationStep = 4,
        kAnimationStep = 8,
        kRenderStep = 16,
    };
    static constexpr int kSteps = 5;
    // Notes the step as idle and tells the world it has a list to look through.
    void went_idle(Step step);
    World& world_;
    unsigned char idle_ = 0;  // the steps whose default ran
};

}  // namespace ff
