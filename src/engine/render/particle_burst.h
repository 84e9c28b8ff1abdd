#pragma once
// ParticleBurst: a one-shot spray of small glowing squares for deaths,
// impacts and wins. It plays when it becomes enabled and active (so an effect
// object that waits hidden inside a unit bursts when it is shown), or on
// play(). The particles fly out from the object's position at that moment in
// random directions (upwards more than down), fall under `gravity`, shrink
// and fade over `lifetime` seconds of game time, and are gone. The state
// advances in the animation step, so it runs (and can be tested) headless;
// a time scale of 0 freezes it. The age and the end of a burst follow each
// step; the particles themselves move only when someone reads them (drawing,
// a test), by the same steps in the same order, so a headless run that never
// draws does not move them at all.
//
// Scene files: { "type": "ParticleBurst", "count": 30, "color": [1, 0.6, 0.1, 1] }

#include "engine/core/component.h"
#include "engine/data/fields.h"

#include <glm/glm.hpp>
#include <vector>

namespace ff {

class ParticleBurst : public Component {
public:
    int count = 24;  // particles per burst
    glm::vec4 color{1.0f, 0.75f, 0.2f, 1.0f};
    float speed = 4.0f;     // metres per second at the start (each 50 .. 100 % of it)
    float lifetime = 0.8f;  // seconds of game time
    float size = 0.18f;     // edge of a particle at the start, metres
    float gravity = 9.8f;   // downward acceleration, metres per second squared
    bool play_on_enable = true;

    struct Particle {
        glm::vec3 position;
        glm::vec3 velocity;
    };

    // Starts a new burst at the object's current position (replacing one in flight).
    void play();
    void stop();
    bool playing() const { return playing_; }
    float age() const { return age_; }  // seconds since the burst began
    const std::vector<Particle>& particles() const {
        if (!owed_.empty()) catch_up();
        return particles_;
    }
    // Edge and opacity of every particle now (both shrink to 0 over the lifetime).
    float current_size() const;
    float current_alpha() const;

    // Moves the particles on by `dt` seconds (the Renderer's animation step).
    void advance(float dt);

    static void fields(FieldList<ParticleBurst>& f);

protected:
    void on_enable() override;
    void on_disable() override;

private:
    // One step the particles are owed: its time and its change of speed.
    struct Step {
        float dt;
        float fall;  // gravity × dt, as it was then
    };
    void catch_up() const;  // takes the owed steps, oldest first

    mutable std::vector<Particle> particles_;
    mutable std::vector<Step> owed_;
    float age_ = 0;
    bool playing_ = false;
};

}  // namespace ff
