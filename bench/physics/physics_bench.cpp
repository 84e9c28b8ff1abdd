// Physics costs at the game's scale: a battlefield of 40 × 80 m with 300
// moving colliders (100 dynamic bodies moved by velocity, 100 kinematic bodies
// and 100 bodiless colliders moved by their transforms, as path-finding agents
// move units) and 20 trigger zones.
//
//   BM_StepWithProjectiles  one physics step with its events, then the 200 ray
//                           casts (0.5 m, on the unit layers) of 200 flying
//                           projectiles; counters: trigger and collision
//                           events, and projectiles that hit a unit, per step
//   BM_OverlapSpheres       1,000 overlap spheres of radius 8.5 (one pose sync first,
//                           as the first query of a frame does)
//   BM_SyncTransforms       that sync alone with nothing changed since (it visits no collider)

#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_settings.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>

using namespace ff;

namespace {
constexpr float kStep = 0.02f;
constexpr float kHalfWidth = 20, kHalfLength = 40;
constexpr int kPlayer = 8, kEnemy = 9, kZones = 10;

class EnterCounter : public Behaviour {
public:
    int* events = nullptr;
    void on_trigger_enter(Collider&) override { ++*events; }
    void on_trigger_exit(Collider&) override { ++*events; }
    void on_collision_enter(Collision&) override { ++*events; }
};

struct Battlefield {
    World world;
    std::mt19937 rng{7};
    std::vector<GameObject*> dynamic_units, moved_units;
    std::vector<glm::vec3> headings;
    int events = 0;

    float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
    glm::vec3 somewhere() {
        return {uniform(-kHalfWidth, kHalfWidth), 0.5f, uniform(-kHalfLength, kHalfLength)};
    }

    Battlefield() {
        set_physics_settings(PhysicsSettings{});
        for (int i = 0; i < 20; ++i) {
            GameObject& z = world.create("zone");
            z.set_layer(kZones);
            z.transform().set_position(somewhere());
            auto& box = z.add_component<BoxCollider>();
            box.size = {4, 2, 4};
            box.is_trigger = true;
            z.add_component<EnterCounter>().events = &events;
        }
        for (int i = 0; i < 300; ++i) {
            GameObject& u = world.create("unit");
            u.set_layer(i % 2 ? kEnemy : kPlayer);
            u.transform().set_position(somewhere());
            u.add_component<EnterCounter>().events = &events;
            if (i < 100) {
                auto& c = u.add_component<CapsuleCollider>();
                c.radius = 0.4f;
                c.height = 1.8f;
                auto& rb = u.add_component<Rigidbody>();
                rb.velocity = {uniform(-4, 4), 0, uniform(-4, 4)};
                dynamic_units.push_back(&u);
            } else {
                if (i < 200) {
                    u.add_component<SphereCollider>().radius = 0.5f;
                    u.add_component<Rigidbody>().is_kinematic = true;
                } else {
                    u.add_component<BoxCollider>().size = {1.2f, 1, 1.2f};
                }
                moved_units.push_back(&u);
                headings.push_back({uniform(-3, 3), 0, uniform(-3, 3)});
            }
        }
        world.system<PhysicsWorld>().physics_step(kStep);  // first contacts out of the way
    }

    // What path-finding would do between steps: move the carried units, and
    // turn everything back at the edges of the field.
    void move_units() {
        for (size_t i = 0; i < moved_units.size(); ++i) {
            Transform& t = moved_units[i]->transform();
            glm::vec3 p = t.position() + headings[i] * kStep;
            if (std::abs(p.x) > kHalfWidth) headings[i].x = -headings[i].x;
            if (std::abs(p.z) > kHalfLength) headings[i].z = -headings[i].z;
            t.set_position(p);
        }
        for (GameObject* u : dynamic_units) {
            auto* rb = u->get_component<Rigidbody>();
            const glm::vec3 p = u->transform().position();
            if (std::abs(p.x) > kHalfWidth) rb->velocity.x = -std::copysign(std::abs(rb->velocity.x), p.x);
            if (std::abs(p.z) > kHalfLength) rb->velocity.z = -std::copysign(std::abs(rb->velocity.z), p.z);
            rb->velocity.y = 0;
        }
    }
};

void BM_StepWithProjectiles(benchmark::State& state) {
    Battlefield field;
    PhysicsWorld& physics = field.world.system<PhysicsWorld>();
    const LayerMask units = LayerMask::of(kPlayer) | LayerMask::of(kEnemy);
    // Each projectile flies 0.5 m a step along its aim, casting a ray over that
    // stretch; one that hits a unit or leaves the field is fired again elsewhere.
    std::vector<glm::vec3> shots(200), aims(200);
    auto fire = [&](size_t i) {
        shots[i] = field.somewhere() + glm::vec3(0, 0.5f, 0);
        aims[i] = glm::normalize(glm::vec3(field.uniform(-1, 1), 0, field.uniform(-1, 1)));
    };
    for (size_t i = 0; i < shots.size(); ++i) fire(i);
    const int events_before = field.events;
    std::int64_t hits = 0, steps = 0;
    for (auto _ : state) {
        field.move_units();
        physics.physics_step(kStep);
        for (size_t i = 0; i < shots.size(); ++i) {
            const bool hit = physics.raycast(shots[i], aims[i], 0.5f, units).has_value();
            hits += hit;
            shots[i] += aims[i] * 0.5f;
            if (hit || std::abs(shots[i].x) > kHalfWidth || std::abs(shots[i].z) > kHalfLength) fire(i);
        }
        ++steps;
    }
    // Means over the timed steps only: events of the set-up step are left out.
    const double n = steps > 0 ? static_cast<double>(steps) : 1.0;
    state.counters["events/step"] = static_cast<double>(field.events - events_before) / n;
    state.counters["hits/step"] = static_cast<double>(hits) / n;
}
BENCHMARK(BM_StepWithProjectiles)->Unit(benchmark::kMicrosecond);

void BM_OverlapSpheres(benchmark::State& state) {
    Battlefield field;
    PhysicsWorld& physics = field.world.system<PhysicsWorld>();
    const LayerMask targets = LayerMask::of(kPlayer);
    std::vector<glm::vec3> centres(1000);
    for (glm::vec3& c : centres) c = field.somewhere();
    std::vector<Collider*> found;
    size_t total = 0;
    for (auto _ : state) {
        physics.sync_transforms();
        for (const glm::vec3& c : centres) {
            physics.overlap_sphere(c, 8.5f, targets, found);
            total += found.size();
        }
    }
    state.counters["found/query"] =
        benchmark::Counter(static_cast<double>(total) / 1000, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_OverlapSpheres)->Unit(benchmark::kMicrosecond);

void BM_SyncTransforms(benchmark::State& state) {
    Battlefield field;
    PhysicsWorld& physics = field.world.system<PhysicsWorld>();
    for (auto _ : state) physics.sync_transforms();
}
BENCHMARK(BM_SyncTransforms)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
