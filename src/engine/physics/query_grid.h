#pragma once
// Internal to the physics module: the index that ray casts and overlap
// spheres search.
//
// A loose grid on the ground plane (x, z): each collider is listed once, in
// the cell of its centre, in a block of cells per layer, so a query walks only
// the layers of its mask and reads each row of cells as one run of entries. A
// query widens its box, per layer, by the largest bounding radius of a
// collider listed on it, which finds every collider reaching into the box; height is left to the exact
// test, the battlefield being flat. Colliders wider than a cell (the ground)
// sit in a short list that every query checks. Each layer also keeps the box
// of its colliders' centres, so a query far from every collider of its layers
// is over before it looks at a cell. A collider that moved within the grid
// (or a wide one that stayed wide) is moved in place, handed from cell to
// cell; other changes build the index anew: O(colliders), no allocation once the arrays have grown. The
// grid reaches a cell beyond the centres on every side, so colliders at the
// edge can move a little without a new build.

#include "engine/physics/layer_mask.h"
#include "engine/physics/query_shapes.h"

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

namespace ff {
class Collider;
}

namespace ff::physics_detail {

struct QueryItem {
    Collider* collider = nullptr;  // nullptr: no collider in this slot
    uint64_t serial = 0;
    int layer = 0;
    bool trigger = false;
    WorldShape shape;
    glm::vec3 lo{0}, hi{0};  // world bounds of the shape
    uint32_t stamp = 0;      // last ray cast that tested it
};

// The bounds of a world shape.
inline void shape_bounds(const WorldShape& s, glm::vec3& lo, glm::vec3& hi) {
    glm::vec3 half(0);
    switch (s.kind) {
        case ShapeKind::Box:
            for (int i = 0; i < 3; ++i) half += glm::abs(s.axes[i]) * s.half_extents[i];
            break;
        case ShapeKind::Sphere:
            half = glm::vec3(s.radius);
            break;
        case ShapeKind::Capsule:
            half = glm::abs(s.half_segment) + glm::vec3(s.radius);
            break;
    }
    lo = s.center - half;
    hi = s.center + half;
}

class QueryGrid {
public:
    static constexpr float kCellSize = 4.0f;  // metres (doubled while the grid would exceed kMaxCells)

    // Rebuilds the index over `items` (indexed by slot); `order` lists the
    // slots of live colliders in creation order.
    void build(const std::vector<QueryItem>& items, const std::vector<int>& order);
    // Takes up a new shape of the collider in `slot` (same layer and trigger
    // flag as at the build) in place; false when the index must be built anew.
    bool move(const std::vector<QueryItem>& items, int slot);

    struct RayResult {
        int slot = -1;
        RayShapeHit hit{0, glm::vec3(0)};
    };
    RayResult raycast(std::vector<QueryItem>& items, glm::vec3 origin, glm::vec3 dir, float max_distance,
                      LayerMask mask, bool triggers);
    // True when no collider on `layers` can reach into the box [lo, hi], by
    // the tests a search makes first (each layer's centres and reach), so a
    // search would find nothing; false when one might, or when that is not
    // known without working out the box of several layers (the search does).
    // No call: a caller's fast path stays one leaf.
    bool far_from(glm::vec3 lo, glm::vec3 hi, uint32_t layers) const {
        if (layers & oversized_layers_) return false;
        layers &= layers_;
        if (!layers) return true;
        if (layers & (layers - 1)) {
            const LayersBox& last = layers_boxes_[last_layers_box_];
            if (last.layers != layers || last.at != changes_) return false;
            return outside(lo, hi, last.box, last.reach);
        }
        const size_t layer = static_cast<size_t>(std::countr_zero(layers));
        return outside(lo, hi, box_[layer], reach_[layer]);
    }
    // Appends the collider of every touching item, in creation order.
    void overlap_sphere(const std::vector<QueryItem>& items, glm::vec3 center, float radius, LayerMask mask,
                        bool triggers, std::vector<Collider*>& out);

private:
    static constexpr int kMaxCells = 1 << 14;  // per layer

    // A listed collider as queries first meet it: a bounding sphere (exact
    // for sphere colliders, which then need no second look).
    struct Entry {
        glm::vec3 center;
        float bound;    // radius of the bounding sphere
        uint32_t rank;  // place in creation order
        int slot;
        uint8_t layer;
        bool sphere;
        bool trigger;
    };
    // Calls fn(begin, end, any_layer) for runs of entries that hold every
    // listed collider on `layers` that may reach into the box [lo, hi]; a run
    // is of one of those layers, except the oversized run (any_layer true),
    // which the caller filters by layer. The caller's loop over a run stays
    // one tight loop.
    template <class F> void for_box(glm::vec3 lo, glm::vec3 hi, uint32_t layers, F&& fn) const;
    // The box of the listed centres of several layers at once and their
    // largest reach, kept per set of layers until the index next changes: a
    // search far from all of them ends with one test instead of one a layer.
    struct LayersBox {
        uint32_t layers = 0;
        uint64_t at = 0;  // changes_ when worked out (0: never)
        glm::vec4 box{0};
        float reach = 0;
    };
    const LayersBox& layers_box(uint32_t layers) const;
    // Whether the box [lo, hi] widened by `reach` misses the centres' box
    // (x, z lows then x, z highs).
    static bool outside(glm::vec3 lo, glm::vec3 hi, const glm::vec4& box, float reach) {
        return lo.x - reach > box.z || hi.x + reach < box.x || lo.z - reach > box.w || hi.z + reach < box.y;
    }
    Entry entry(const QueryItem& it, int slot) const;
    size_t cell_of(const Entry& e) const;
    void take_bounds(const QueryItem& it);  // widens lo_, hi_ to a finite item's bounds

    float cell_ = kCellSize;
    std::array<float, 32> reach_{};    // per layer: largest bounding radius of a listed collider
    std::array<glm::vec4, 32> box_{};  // per layer: x, z lows then x, z highs of listed centres
    glm::vec2 origin_{0};              // x, z of cell (0, 0)'s corner
    int width_ = 0, depth_ = 0;        // cells along x and z
    std::array<int, 32> block_{};      // per layer: its block of cells, or -1
    uint32_t layers_ = 0;              // layers with listed colliders
    uint32_t oversized_layers_ = 0;
    std::vector<uint32_t> start_;   // cell c: entries_[start_[c], start_[c + 1])
    std::vector<uint32_t> cursor_;  // build scratch
    // Entry arrays hold room for every item; the first listed_ / wide_ are in use.
    std::vector<Entry> entries_;
    std::vector<Entry> sorted_;  // build scratch
    std::vector<Entry> oversized_;
    size_t listed_ = 0, wide_ = 0;
    std::vector<int> by_rank_;         // slot of each rank
    std::vector<int> rank_;            // rank of each slot
    std::vector<int32_t> pos_;         // each listed slot's entry: i in entries_, ~i in oversized_
    std::vector<uint32_t> slot_cell_;  // the cell of each slot listed in entries_
    std::vector<uint64_t> found_;      // query scratch: one bit per rank, all clear between queries
    glm::vec3 lo_{0}, hi_{0};          // bounds of everything
    bool empty_ = true;
    uint32_t stamp_ = 0;
    uint64_t changes_ = 1;  // moves on at every build and move
    mutable std::array<LayersBox, 4> layers_boxes_{};
    mutable size_t next_layers_box_ = 0, last_layers_box_ = 0;
};

}  // namespace ff::physics_detail
