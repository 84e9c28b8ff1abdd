#include "engine/physics/query_grid.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace ff::physics_detail {

namespace {
constexpr float kInf = std::numeric_limits<float>::infinity();

// Calls fn(layer) for every layer set in `bits`.
template <class F> void each_layer(uint32_t bits, F&& fn) {
    while (bits) {
        fn(std::countr_zero(bits));
        bits &= bits - 1;
    }
}

float bounding_radius(const WorldShape& s) {
    switch (s.kind) {
        case ShapeKind::Sphere:
            return s.radius;
        case ShapeKind::Capsule:
            return glm::length(s.half_segment) + s.radius;
        case ShapeKind::Box:
            return glm::length(s.half_extents);
    }
    return 0;
}
}  // namespace

inline QueryGrid::Entry QueryGrid::entry(const QueryItem& it, int slot) const {
    return Entry{it.shape.center,
                 bounding_radius(it.shape),
                 static_cast<uint32_t>(rank_[static_cast<size_t>(slot)]),
                 slot,
                 static_cast<uint8_t>(it.layer),
                 it.shape.kind == ShapeKind::Sphere,
                 it.trigger};
}

size_t QueryGrid::cell_of(const Entry& e) const {
    const int x = std::clamp(static_cast<int>((e.center.x - origin_.x) / cell_), 0, width_ - 1);
    const int z = std::clamp(static_cast<int>((e.center.z - origin_.y) / cell_), 0, depth_ - 1);
    return (static_cast<size_t>(block_[static_cast<size_t>(e.layer)]) * depth_ + z) * width_ + x;
}

namespace {
bool finite_bounds(const QueryItem& it) {
    return std::isfinite(it.lo.x + it.lo.y + it.lo.z + it.hi.x + it.hi.y + it.hi.z);
}
}  // namespace

void QueryGrid::take_bounds(const QueryItem& it) {
    lo_ = glm::min(lo_, it.lo);
    hi_ = glm::max(hi_, it.hi);
}

void QueryGrid::build(const std::vector<QueryItem>& items, const std::vector<int>& order) {
    ++changes_;
    by_rank_ = order;
    rank_.assign(items.size(), 0);
    for (size_t r = 0; r < order.size(); ++r) rank_[static_cast<size_t>(order[r])] = static_cast<int>(r);
    found_.assign((order.size() + 63) / 64, 0);
    // Room for every item, grown only: writing by index keeps the pass one
    // tight loop, and no build clears or fills memory it does not use.
    if (entries_.size() < items.size()) {
        entries_.resize(items.size());
        sorted_.resize(items.size());
        oversized_.resize(items.size());
    }
    size_t listed = 0, wide_count = 0;
    block_.fill(-1);
    layers_ = oversized_layers_ = 0;
    reach_.fill(0);
    box_.fill(glm::vec4(kInf, kInf, -kInf, -kInf));
    pos_.resize(items.size());
    empty_ = true;
    lo_ = glm::vec3(kInf);
    hi_ = glm::vec3(-kInf);
    glm::vec2 cmin(kInf), cmax(-kInf);
    // First pass: which colliders are listed, how far they reach, where their centres lie.
    for (size_t i = 0; i < items.size(); ++i) {
        const QueryItem& it = items[i];
        if (!it.collider) continue;
        empty_ = false;
        const bool finite = finite_bounds(it);
        if (finite) take_bounds(it);  // a collider sent to infinity stays findable but bounds nothing
        const Entry e = entry(it, static_cast<int>(i));
        const float half = e.bound;
        if (!finite || !(half <= kCellSize)) {  // wide (or not finite): checked by every query
            pos_[i] = ~static_cast<int32_t>(wide_count);
            oversized_[wide_count++] = e;
            oversized_layers_ |= 1u << it.layer;
            continue;
        }
        entries_[listed++] = e;
        layers_ |= 1u << it.layer;
        reach_[static_cast<size_t>(it.layer)] = std::max(reach_[static_cast<size_t>(it.layer)], half);
        const glm::vec2 c(e.center.x, e.center.z);
        cmin = glm::min(cmin, c);
        cmax = glm::max(cmax, c);
        glm::vec4& box = box_[static_cast<size_t>(it.layer)];
        box = glm::vec4(glm::min(glm::vec2(box), c), glm::max(glm::vec2(box.z, box.w), c));
    }
    listed_ = listed;
    wide_ = wide_count;
    width_ = depth_ = 0;
    if (listed == 0) return;
    cell_ = kCellSize;
    for (;;) {
        origin_ = cmin - glm::vec2(cell_);  // a cell of room on every side
        width_ = static_cast<int>((cmax.x - cmin.x) / cell_) + 3;
        depth_ = static_cast<int>((cmax.y - cmin.y) / cell_) + 3;
        if (static_cast<long long>(width_) * depth_ <= kMaxCells) break;
        cell_ *= 2;  // a scattered world: coarser cells rather than a huge grid
    }
    int blocks = 0;
    each_layer(layers_, [&](int layer) { block_[static_cast<size_t>(layer)] = blocks++; });
    const size_t cells = static_cast<size_t>(blocks) * static_cast<size_t>(width_ * depth_);
    // Counting sort of the entries by cell.
    start_.assign(cells + 1, 0);
    const Entry* const first = entries_.data();
    const Entry* const last = first + listed;
    for (const Entry* e = first; e != last; ++e) ++start_[cell_of(*e) + 1];
    for (size_t c = 0; c < cells; ++c) start_[c + 1] += start_[c];
    cursor_.assign(start_.begin(), start_.end() - 1);
    slot_cell_.resize(items.size());
    for (const Entry* e = first; e != last; ++e) {
        const size_t cell = cell_of(*e);
        const uint32_t at = cursor_[cell]++;
        sorted_[at] = *e;
        pos_[static_cast<size_t>(e->slot)] = static_cast<int32_t>(at);
        slot_cell_[static_cast<size_t>(e->slot)] = static_cast<uint32_t>(cell);
    }
    entries_.swap(sorted_);
}

bool QueryGrid::move(const std::vector<QueryItem>& items, int slot) {
    ++changes_;
    const QueryItem& it = items[static_cast<size_t>(slot)];
    const int32_t at = pos_[static_cast<size_t>(slot)];
    const bool finite = finite_bounds(it);
    // Only the centre and the bound change: the rank, layer, kind and
    // trigger flag are those of the build.
    const glm::vec3 center = it.shape.center;
    const float bound = bounding_radius(it.shape);
    const bool wide = !finite || !(bound <= kCellSize);
    if (at < 0) {  // a wide one stays in the short list while it stays wide
        if (!wide) return false;
        Entry& e = oversized_[static_cast<size_t>(~at)];
        e.center = center;
        e.bound = bound;
        if (finite) take_bounds(it);
        return true;
    }
    if (wide) return false;
    // It moves within the grid from the cell it is listed in to the cell of
    // its centre: the entry is handed on from cell to cell, each cell on the
    // way giving up one place at its end (or start), so every cell stays one
    // run. Order within a cell does not matter to a query.
    const float fx = (center.x - origin_.x) / cell_, fz = (center.z - origin_.y) / cell_;
    if (!(fx >= 0 && fz >= 0 && fx < static_cast<float>(width_) && fz < static_cast<float>(depth_)))
        return false;
    // cell_of(e), from the quotients just checked to lie within the grid.
    const size_t to =
        (static_cast<size_t>(block_[static_cast<size_t>(it.layer)]) * depth_ + static_cast<size_t>(fz)) *
            width_ +
        static_cast<size_t>(fx);
    size_t p = static_cast<size_t>(at);
    auto swap_to = [&](size_t q) {
        if (q == p) return;
        std::swap(entries_[p], entries_[q]);
        pos_[static_cast<size_t>(entries_[p].slot)] = static_cast<int32_t>(p);
        p = q;
    };
    const size_t from = slot_cell_[static_cast<size_t>(slot)];
    slot_cell_[static_cast<size_t>(slot)] = static_cast<uint32_t>(to);
    for (size_t c = from; c < to; ++c) {  // onwards: to the last place, which the next cell takes
        swap_to(start_[c + 1] - 1);
        --start_[c + 1];
    }
    for (size_t c = from; c > to; --c) {  // backwards: to the first place, which the cell before takes
        swap_to(start_[c]);
        ++start_[c];
    }
    Entry& e = entries_[p];
    e.center = center;
    e.bound = bound;
    pos_[static_cast<size_t>(slot)] = static_cast<int32_t>(p);
    take_bounds(it);
    const size_t layer = static_cast<size_t>(it.layer);
    reach_[layer] = std::max(reach_[layer], bound);
    glm::vec4& box = box_[layer];
    const glm::vec2 c(center.x, center.z);
    box = glm::vec4(glm::min(glm::vec2(box), c), glm::max(glm::vec2(box.z, box.w), c));
    return true;
}

const QueryGrid::LayersBox& QueryGrid::layers_box(uint32_t layers) const {
    for (size_t i = 0; i < layers_boxes_.size(); ++i)
        if (layers_boxes_[i].layers == layers && layers_boxes_[i].at == changes_) {
            last_layers_box_ = i;
            return layers_boxes_[i];
        }
    LayersBox& b = layers_boxes_[next_layers_box_];
    last_layers_box_ = next_layers_box_;
    next_layers_box_ = (next_layers_box_ + 1) % layers_boxes_.size();
    b.layers = layers;
    b.at = changes_;
    b.box = glm::vec4(kInf, kInf, -kInf, -kInf);
    b.reach = 0;
    each_layer(layers, [&](int layer) {
        const glm::vec4& box = box_[static_cast<size_t>(layer)];
        b.box = glm::vec4(std::min(b.box.x, box.x), std::min(b.box.y, box.y), std::max(b.box.z, box.z),
                          std::max(b.box.w, box.w));
        b.reach = std::max(b.reach, reach_[static_cast<size_t>(layer)]);
    });
    return b;
}

template <class F> void QueryGrid::for_box(glm::vec3 lo, glm::vec3 hi, uint32_t layers, F&& fn) const {
    if (layers & oversized_layers_) fn(oversized_.data(), oversized_.data() + wide_, true);
    layers &= layers_;
    if (!layers) return;
    // Far from every layer at once (the per-layer test below then fails for
    // each: a larger reach and a wider box only let more through).
    if (layers & (layers - 1)) {
        const LayersBox& last = layers_boxes_[last_layers_box_];
        const LayersBox& all = last.layers == layers && last.at == changes_ ? last : layers_box(layers);
        if (outside(lo, hi, all.box, all.reach)) return;
    }
    each_layer(layers, [&](int layer) {
        // Cells whose centres a collider of this layer reaching into the box could have.
        const float reach = reach_[static_cast<size_t>(layer)];
        // Nothing of this layer near: done before any cell is read.
        if (outside(lo, hi, box_[static_cast<size_t>(layer)], reach)) return;
        const float x0f = std::floor((lo.x - reach - origin_.x) / cell_),
                    x1f = std::floor((hi.x + reach - origin_.x) / cell_);
        const float z0f = std::floor((lo.z - reach - origin_.y) / cell_),
                    z1f = std::floor((hi.z + reach - origin_.y) / cell_);
        if (!(x1f >= 0 && z1f >= 0 && x0f <= width_ - 1 && z0f <= depth_ - 1)) return;
        const int x0 = static_cast<int>(std::max(x0f, 0.0f)),
                  x1 = static_cast<int>(std::min(x1f, width_ - 1.0f));
        const int z0 = static_cast<int>(std::max(z0f, 0.0f)),
                  z1 = static_cast<int>(std::min(z1f, depth_ - 1.0f));
        const size_t block = static_cast<size_t>(block_[static_cast<size_t>(layer)]) * depth_;
        for (int z = z0; z <= z1; ++z) {
            const size_t row = (block + z) * width_;
            fn(entries_.data() + start_[row + x0], entries_.data() + start_[row + x1 + 1], false);
        }
    });
}

QueryGrid::RayResult QueryGrid::raycast(std::vector<QueryItem>& items, glm::vec3 origin, glm::vec3 dir,
                                        float max_distance, LayerMask mask, bool triggers) {
    RayResult best;
    if (empty_ || !(mask.bits & (layers_ | oversized_layers_))) return best;
    if (++stamp_ == 0) {  // wrapped: forget every old stamp
        for (QueryItem& it : items) it.stamp = 0;
        stamp_ = 1;
    }
    // The part of the ray inside the bounds of everything.
    float t0 = 0, t1 = max_distance;
    for (int a = 0; a < 3; ++a) {
        if (dir[a] == 0) {
            if (origin[a] < lo_[a] || origin[a] > hi_[a]) return best;
            continue;
        }
        float ta = (lo_[a] - origin[a]) / dir[a], tb = (hi_[a] - origin[a]) / dir[a];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
    }
    if (!(t0 <= t1) || !std::isfinite(t1)) return best;  // misses everything (or nothing is finite)

    float reach = max_distance;
    auto test = [&](const Entry* begin, const Entry* end, bool any_layer) {
        for (const Entry* e = begin; e != end; ++e) {
            if ((any_layer && !mask.contains(e->layer)) || (e->trigger && !triggers)) continue;
            // The ray (as far as it still matters) against the bounding sphere first.
            const glm::vec3 oc = e->center - origin;
            const float along = std::clamp(glm::dot(oc, dir), 0.0f, reach);
            const glm::vec3 off = oc - dir * along;
            if (glm::dot(off, off) > e->bound * e->bound) continue;
            QueryItem& it = items[static_cast<size_t>(e->slot)];
            if (it.stamp == stamp_) continue;  // seen in an earlier stretch
            it.stamp = stamp_;
            const auto h = ray_hit(it.shape, origin, dir, reach);
            if (!h) continue;
            if (best.slot < 0 || h->distance < best.hit.distance ||
                (h->distance == best.hit.distance &&
                 e->rank < static_cast<uint32_t>(rank_[static_cast<size_t>(best.slot)]))) {
                best.slot = e->slot;
                best.hit = *h;
                reach = h->distance;
            }
        }
    };
    // Stretches of one cell's length, nearest first, until a hit lies before the next one.
    for (float t = t0;;) {
        const float t_end = std::min(t + cell_, t1);
        const glm::vec3 a = origin + dir * t, b = origin + dir * t_end;
        for_box(glm::min(a, b), glm::max(a, b), mask.bits, test);
        if (t_end >= t1 || (best.slot >= 0 && best.hit.distance <= t_end)) break;
        t = t_end;
    }
    return best;
}

void QueryGrid::overlap_sphere(const std::vector<QueryItem>& items, glm::vec3 center, float radius,
                               LayerMask mask, bool triggers, std::vector<Collider*>& out) {
    if (empty_) return;
    const glm::vec3 lo = center - glm::vec3(radius), hi = center + glm::vec3(radius);
    // Found colliders set their rank's bit; reading the bits back gives
    // creation order without sorting. Each collider is listed once.
    size_t first = found_.size(), last = 0;
    for_box(lo, hi, mask.bits, [&](const Entry* begin, const Entry* end, bool any_layer) {
        for (const Entry* e = begin; e != end; ++e) {
            const glm::vec3 d = e->center - center;
            const float r = radius + e->bound;
            if (glm::dot(d, d) > r * r || (e->trigger && !triggers) ||
                (any_layer && !mask.contains(e->layer)))
                continue;
            if (e->sphere || sphere_touches(items[static_cast<size_t>(e->slot)].shape, center, radius)) {
                const size_t word = e->rank >> 6;
                found_[word] |= uint64_t{1} << (e->rank & 63);
                first = std::min(first, word);
                last = std::max(last, word);
            }
        }
    });
    for (size_t w = first; w <= last && w < found_.size(); ++w) {
        for (uint64_t bits = found_[w]; bits; bits &= bits - 1) {
            const size_t rank = w * 64 + static_cast<size_t>(std::countr_zero(bits));
            out.push_back(items[static_cast<size_t>(by_rank_[rank])].collider);
        }
        found_[w] = 0;
    }
}

}  // namespace ff::physics_detail
