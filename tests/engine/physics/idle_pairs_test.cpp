// The physics skips steps of Bullet's contact algorithm for pushed pairs that
// are out of its reach with an empty manifold. A run of a busy scene must go
// bit for bit as one where every such step runs: the same events in the same
// order, the same contact points and relative velocities, the same poses and
// velocities after every step. The same holds for a world whose room for
// Bullet's manifolds and contact algorithms runs out (Bullet then takes them
// from the heap).

#include "contact_log.h"
#include "engine/physics/query_shapes.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <sstream>

using namespace ff;
using fftest::ContactJournal;
using fftest::ContactLog;

namespace {

std::ostream& operator<<(std::ostream& o, glm::vec3 v) { return o << v.x << "," << v.y << "," << v.z; }

// The scene's moving parts, written out after each frame (hexadecimal floats,
// so that any difference in the last bit shows).
struct Played {
    std::vector<std::string> lines;
    uint64_t skipped = 0;
    int most_manifolds = 0;
};

Played play(bool skip, int pool = physics_detail::contact_pool_size) {
    set_physics_settings(PhysicsSettings{});
    physics_detail::skip_idle_pairs = skip;
    const int pool_before = physics_detail::contact_pool_size;
    physics_detail::contact_pool_size = pool;
    physics_detail::most_manifolds = 0;
    const uint64_t skips_before = physics_detail::idle_pair_skips;
    ContactJournal journal;
    Played run;
    {
        World w;
        PhysicsWorld& p = w.system<PhysicsWorld>();
        p.set_layers_collide(3, 1, false);  // layer-3 walls let layer-1 bodies through
        p.set_layers_collide(2, 2, false);
        auto make = [&](const char* name, glm::vec3 at, int layer) -> GameObject& {
            GameObject& go = w.create(name);
            go.transform().set_position(at);
            go.set_layer(layer);
            go.add_component<ContactLog>().journal = &journal;
            return go;
        };
        make("ground", {0, -0.5f, 0}, 0).add_component<BoxCollider>().size = {60, 1, 60};
        // A body hovering 5 cm above the ground, as the commander does, with a
        // trigger on a child and a capsule that turns with it.
        GameObject& walker = make("walker", {-10, 0, 0}, 1);
        auto& body_shape = walker.add_component<CapsuleCollider>();
        body_shape.radius = 0.4f;
        body_shape.height = 1.9f;
        body_shape.center = {0, 1.0f, 0};
        Rigidbody& walker_rb = walker.add_component<Rigidbody>();
        walker_rb.mass = 70;
        GameObject& aura = make("aura", {0, 0, 0}, 1);
        aura.transform().set_parent(&walker.transform(), false);
        auto& aura_zone = aura.add_component<SphereCollider>();
        aura_zone.radius = 1.2f;
        aura_zone.is_trigger = true;
        // Falling bodies that come to rest on the ground (points in their manifolds).
        std::vector<Rigidbody*> bodies{&walker_rb};
        for (int i = 0; i < 3; ++i) {
            GameObject& b = make(("ball" + std::to_string(i)).c_str(), {-4.0f + 4.0f * i, 1.5f + i, 3}, 1);
            b.add_component<SphereCollider>().radius = 0.5f;
            Rigidbody& rb = b.add_component<Rigidbody>();
            rb.use_gravity = true;
            rb.velocity = {1.5f - i, 0, -0.5f * i};
            bodies.push_back(&rb);
        }
        // A tumbling crate sliding above the ground into a post, then away.
        GameObject& crate = make("crate", {6, 0.6f, -2}, 2);
        crate.add_component<BoxCollider>().size = {1, 1, 1};
        Rigidbody& crate_rb = crate.add_component<Rigidbody>();
        crate_rb.freeze_rotation = false;
        crate_rb.velocity = {0, 0, 3};
        bodies.push_back(&crate_rb);
        make("post", {6.3f, 1, 0}, 0).add_component<BoxCollider>().size = {0.5f, 2, 0.5f};
        // Walls the walker runs into; one on a layer it passes through.
        make("wall", {0, 1, -4}, 0).add_component<BoxCollider>().size = {30, 2, 0.5f};
        make("ghost wall", {-10, 1, -2.5f}, 3).add_component<BoxCollider>().size = {6, 2, 0.5f};
        // Bodiless soldiers moved by their transforms, and a kinematic cart.
        std::vector<GameObject*> soldiers;
        for (int i = 0; i < 4; ++i) {
            GameObject& s = make(("soldier" + std::to_string(i)).c_str(), {-12.0f + 3.0f * i, 0, -1}, 2);
            auto& cap = s.add_component<CapsuleCollider>();
            cap.radius = 0.35f;
            cap.height = 1.8f;
            cap.center = {0, 0.9f, 0};
            soldiers.push_back(&s);
        }
        GameObject& cart = make("cart", {0, 0.5f, 1}, 2);
        cart.add_component<BoxCollider>().size = {1.5f, 1, 1};
        cart.add_component<Rigidbody>().is_kinematic = true;
        GameObject& zone = make("zone", {-6, 1, -2}, 4);
        auto& zone_box = zone.add_component<BoxCollider>();
        zone_box.size = {3, 2, 3};
        zone_box.is_trigger = true;

        for (int f = 0; f < 420; ++f) {
            // The walker is steered as the player steers the commander: a
            // new flat velocity each frame, round a loop through everything.
            const float a = 0.02f * static_cast<float>(f);
            walker_rb.velocity = glm::vec3(std::cos(a) * 6, 0, -std::sin(1.7f * a) * 9);
            for (size_t i = 0; i < soldiers.size(); ++i) {
                const float t = 0.03f * static_cast<float>(f) + static_cast<float>(i);
                soldiers[i]->transform().set_position(
                    {-12.0f + 3.0f * i + 2 * std::sin(t), 0, -1 + std::cos(t)});
            }
            cart.transform().set_position({-8 + 0.04f * static_cast<float>(f % 300), 0.5f, 1});
            if (f == 150) crate_rb.velocity = {0, 0, -3};
            if (f == 260) {
                w.destroy(*soldiers.back());
                soldiers.pop_back();
            }
            w.step(1.0f / 60.0f);
            for (std::string& l : journal.lines) run.lines.push_back(std::to_string(f) + " " + l);
            journal.lines.clear();
            std::ostringstream line;
            line << std::hexfloat << f;
            for (const Rigidbody* rb : bodies) {
                const glm::quat q = rb->transform().rotation();
                line << " | " << rb->game_object().name() << " " << rb->transform().position() << " q" << q.w
                     << "," << q.x << "," << q.y << "," << q.z << " v" << rb->velocity << " w"
                     << rb->angular_velocity;
            }
            run.lines.push_back(line.str());
        }
        for (const Rigidbody* rb : bodies) {
            const ContactLog& log = *rb->game_object().get_component<ContactLog>();
            for (size_t i = 0; i < log.collisions.size(); ++i) {
                const Collision& c = log.collisions[i];
                std::ostringstream line;
                line << std::hexfloat << rb->game_object().name() << " hit " << log.hit_names[i] << " v"
                     << c.relative_velocity;
                for (int k = 0; k < c.contact_count; ++k) {
                    const ContactPoint& cp = c.contact_points[static_cast<size_t>(k)];
                    line << " p" << cp.point << " n" << cp.normal << " s" << cp.separation;
                }
                run.lines.push_back(line.str());
            }
        }
    }
    run.skipped = physics_detail::idle_pair_skips - skips_before;
    run.most_manifolds = physics_detail::most_manifolds;
    physics_detail::skip_idle_pairs = true;
    physics_detail::contact_pool_size = pool_before;
    return run;
}

TEST(PhysicsIdlePairs, ARunGoesBitForBitAsOneThatRunsEveryContactStep) {
    const Played skipping = play(true);
    const Played every = play(false);
    EXPECT_GT(skipping.skipped, 400u);  // the hovering walker over the ground, at least
    EXPECT_EQ(every.skipped, 0u);
    // The run meets what it is made to meet.
    auto has = [&](const std::string& part) {
        for (const std::string& l : skipping.lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has("hit wall<-walker"));
    EXPECT_TRUE(has("hit walker<-soldier"));
    EXPECT_TRUE(has("hit post<-crate"));
    EXPECT_TRUE(has("hit ground<-ball0"));
    EXPECT_TRUE(has("enter zone<-"));
    EXPECT_TRUE(has("aura<-"));
    EXPECT_FALSE(has("ghost wall<-walker"));
    ASSERT_EQ(skipping.lines.size(), every.lines.size());
    for (size_t i = 0; i < skipping.lines.size(); ++i)
        ASSERT_EQ(skipping.lines[i], every.lines[i]) << "line " << i;
}

TEST(PhysicsIdlePairs, ManifoldsBeyondTheReservedRoomChangeNothing) {
    const Played roomy = play(true, 4096);
    const Played cramped = play(true, 1);
    EXPECT_GE(cramped.most_manifolds, 5);  // the walker, the balls and the crate on the ground at once
    ASSERT_EQ(roomy.lines.size(), cramped.lines.size());
    for (size_t i = 0; i < roomy.lines.size(); ++i)
        ASSERT_EQ(roomy.lines[i], cramped.lines[i]) << "line " << i;
}

}  // namespace
