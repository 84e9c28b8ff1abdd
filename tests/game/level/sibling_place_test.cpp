// The kept sibling place (game/level/sibling_place.h) is the sibling index
// however the tree changed since the last look: siblings made, moved, gone,
// the object itself moved to another parent or to the roots.

#include "engine/core/world.h"
#include "game/level/sibling_place.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

using namespace ff;

TEST(SiblingPlace, AlwaysTheSiblingIndexWhateverChangedSince) {
    World w;
    std::mt19937 rng(5);
    auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
    std::vector<Transform*> parents;
    for (int i = 0; i < 3; ++i) parents.push_back(&w.create("parent").transform());
    std::vector<Ref<Transform>> kids;
    std::map<const Transform*, size_t> hints;  // one kept place per object, as each reader keeps its own
    for (int i = 0; i < 2000; ++i) {
        std::erase_if(kids, [](const Ref<Transform>& r) { return !r; });
        Transform* kid = kids.empty() ? nullptr : kids[pick(kids.size())].get();
        switch (pick(5)) {
            case 0:
                kids.emplace_back(w.create("kid", parents[pick(parents.size())]).transform());
                break;
            case 1:
                if (kid) kid->set_sibling_index(static_cast<int>(pick(8)));
                break;
            case 2:
                if (kid) kid->set_parent(pick(4) ? parents[pick(parents.size())] : nullptr);
                break;
            case 3:
                if (kid) w.destroy(kid->game_object());
                w.step(1.0f / 60);
                break;
            default:
                break;  // a look with nothing changed
        }
        for (const Ref<Transform>& r : kids)
            if (const Transform* t = r.get()) {
                auto [at, made] = hints.try_emplace(t, pick(4));  // any start value
                ASSERT_EQ(game::sibling_place(*t, at->second), t->sibling_index()) << "step " << i;
            }
    }
}
