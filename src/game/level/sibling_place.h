#pragma once
// The sibling index of a transform that something reads every frame (a coin's
// slot in its stack, an enemy's standing point): the place found the last time
// is looked at first, so a tree that did not change costs one look instead of
// a search of the parent's children. The answer is always the sibling index.

#include "engine/core/transform.h"
#include "game/game.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace game {

// `hint` keeps the place found last time (any value to begin with).
inline int sibling_place(const Transform& t, size_t& hint) {
    const Transform* parent = t.parent();
    if (!parent) return t.sibling_index();
    const std::vector<Transform*>& row = parent->children();
    if (hint >= row.size() || row[hint] != &t)
        hint = static_cast<size_t>(std::find(row.begin(), row.end(), &t) - row.begin());
    return static_cast<int>(hint);
}

}  // namespace game
