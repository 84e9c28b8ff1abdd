/*
 * Launches particles in play(), then only ages the burst in advance(), which queues each step in
 * owed_. Reading through particles() runs catch_up(), which applies that queue to the positions.
 * play() and stop() both empty the queue, so steps owed to one burst never move the next.
 */
#include "engine/render/particle_burst.h"

#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/data/reflection.h"
#include "engine/render/renderer.h"

#include <algorithm>

namespace ff {

void ParticleBurst::fields(FieldList<ParticleBurst>& f) {
    f.field("count", &ParticleBurst::count)
        .field("color", &ParticleBurst::color)
        .field("speed", &ParticleBurst::speed)
        .field("lifetime", &ParticleBurst::lifetime)
        .field("size", &ParticleBurst::size)
        .field("gravity", &ParticleBurst::gravity)
        .field("play_on_enable", &ParticleBurst::play_on_enable)
        .method("play", &ParticleBurst::play)
        .method("stop", &ParticleBurst::stop);
}

void ParticleBurst::on_enable() {
    world().system<Renderer>().add(*this);
    if (play_on_enable) play();
}

void ParticleBurst::on_disable() {
    stop();
    world().system<Renderer>().remove(*this);
}

void ParticleBurst::play() {
    // Effects draw from the Renderer's own generator: bursts never shift the
    // game's random sequence, and a seeded headless run stays reproducible.
    Random& rng = world().system<Renderer>().effect_random();
    const glm::vec3 origin = transform().position();
    particles_.resize(static_cast<size_t>(std::max(count, 0)));
    for (Particle& p : particles_) {
        glm::vec3 dir;
        // Draws again until the vector lies inside the unit ball, so directions do not bunch
        // towards the corners of the box. The lower bound keeps normalize() away from a length
        // near zero.
        do {
            dir = {rng.range(-1.0f, 1.0f), rng.range(-0.3f, 1.0f), rng.range(-1.0f, 1.0f)};
        } while (glm::dot(dir, dir) < 1e-4f || glm::dot(dir, dir) > 1.0f);
        p.position = origin;
        p.velocity = glm::normalize(dir) * speed * rng.range(0.5f, 1.0f);
    }
    owed_.clear();
    age_ = 0;
    // A count of zero or less gives an empty list, and then nothing plays.
    playing_ = !particles_.empty() && lifetime > 0;
}

void ParticleBurst::stop() {
    playing_ = false;
    particles_.clear();
    owed_.clear();
}

void ParticleBurst::advance(float dt) {
    if (!playing_ || dt <= 0) return;
    age_ += dt;
    if (age_ >= lifetime) {
        stop();
        return;
    }
    owed_.push_back({dt, gravity * dt});
}

void ParticleBurst::catch_up() const {
    for (const Step& s : owed_)
        for (Particle& p : particles_) {
            // Speed changes before position: from rest, with gravity 9.8 and a step of 0.1 s, a
            // particle reaches -0.98 m/s and drops 0.098 m.
            p.velocity.y -= s.fall;
            p.position += p.velocity * s.dt;
        }
    owed_.clear();
}

float ParticleBurst::current_size() const { return playing_ ? size * (1.0f - age_ / lifetime) : 0.0f; }

float ParticleBurst::current_alpha() const {
    // Opacity holds at color.a for the first third of the lifetime, since 1.5 * (1 - 1/3) = 1,
    // then falls evenly; at half time it is 0.75 of color.a.
    return playing_ ? color.a * std::clamp(1.5f * (1.0f - age_ / lifetime), 0.0f, 1.0f) : 0.0f;
}

}  // namespace ff
