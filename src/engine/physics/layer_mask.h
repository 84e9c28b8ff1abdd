#pragma once
// Layers and layer masks.
//
// Every scene object is on one of 32 layers (GameObject::layer, 0..31); its
// colliders are on that layer. A LayerMask is a set of layers, one bit each:
// queries see only colliders on the mask's layers. Layer names come from the
// project's physics settings (assets/settings/physics.json, see
// physics_settings.h and docs/physics.md).
//
// In data files a mask is either an integer (the bits, e.g. 768 for layers 8
// and 9) or an array of layer names and/or numbers (["Player", "Army", 12]).

#include "engine/data/fields.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace ff {

struct LayerMask {
    uint32_t bits = 0;

    static constexpr LayerMask all() { return {0xffffffffu}; }
    static constexpr LayerMask none() { return {0}; }
    // One layer; a number outside 0..31 gives the empty mask.
    static constexpr LayerMask of(int layer) { return {layer >= 0 && layer < 32 ? 1u << layer : 0u}; }
    // The layers named in the project settings. Throws DataError naming the
    // first unknown name (a misspelt layer is a mistake to fix, not to skip).
    static LayerMask from_names(std::initializer_list<std::string_view> names);

    constexpr bool contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer) & 1u; }
    constexpr bool empty() const { return bits == 0; }
    constexpr LayerMask operator|(LayerMask o) const { return {bits | o.bits}; }
    constexpr LayerMask operator&(LayerMask o) const { return {bits & o.bits}; }
    constexpr LayerMask operator~() const { return {~bits}; }
    constexpr bool operator==(const LayerMask&) const = default;
};

// The layer of a name in the project settings, or -1.
int layer_from_name(std::string_view name);
// The name of a layer ("" when unnamed or out of range).
std::string layer_to_name(int layer);

// Data-file form of a mask (see the top of this file). Names are looked up in
// the project settings when the file loads.
template <> struct FieldCodec<LayerMask> {
    static void read(const json& j, LayerMask& m, LoadContext&);
    static json write(const LayerMask& m, DumpContext&);
};

}  // namespace ff
