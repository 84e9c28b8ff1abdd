/*
 * Converts layer masks between bits, layer names and JSON. Names are resolved through
 * physics_settings() at the moment of the call, so a mask keeps only bit numbers afterwards.
 * Reading takes an integer or an array, while writing prefers names and falls back to the integer.
 */
#include "engine/physics/layer_mask.h"

#include "engine/data/reflection.h"
#include "engine/physics/physics_settings.h"

namespace ff {

LayerMask LayerMask::from_names(std::initializer_list<std::string_view> names) {
    LayerMask m;
    for (std::string_view name : names) {
        const int layer = layer_from_name(name);
        if (layer < 0)
            throw DataError("layer mask: no layer named \"" + std::string(name) + "\" in " +
                            physics_settings_file().string());
        m.bits |= 1u << layer;
    }
    return m;
}

int layer_from_name(std::string_view name) { return physics_settings().layer(name); }

std::string layer_to_name(int layer) {
    if (layer < 0 || layer >= kLayerCount) return {};
    return physics_settings().layer_names[static_cast<size_t>(layer)];
}

void FieldCodec<LayerMask>::read(const json& j, LayerMask& m, LoadContext&) {
    if (j.is_number_integer()) {
        const long long v = j.get<long long>();
        // Signed and unsigned spellings both pass: -2147483648 and 2147483648 each give bit 31
        // alone. The check precedes the cast, which would silently drop higher bits.
        if (v < -2147483648LL || v > 4294967295LL) detail::field_error("a mask of 32 bits", j);
        m.bits = static_cast<uint32_t>(v);  // -1 is every layer
        return;
    }
    if (!j.is_array()) detail::field_error("a layer mask: an integer or an array of layer names", j);
    // Collected aside, so an entry that throws leaves `m` unchanged.
    LayerMask out;
    for (size_t i = 0; i < j.size(); ++i) {
        const json& e = j[i];
        // Stays -1 for an unknown name, a number out of range or another JSON type, so one check
        // below rejects them all.
        int layer = -1;
        if (e.is_string()) layer = layer_from_name(e.get<std::string>());
        else if (e.is_number_integer() && e.get<long long>() >= 0 && e.get<long long>() < kLayerCount)
            layer = e.get<int>();
        if (layer < 0)
            throw FieldError("[" + std::to_string(i) + "]: expected a layer name of " +
                             physics_settings_file().filename().string() + " or a number 0..31, got " +
                             detail::short_json(e));
        // Duplicates are harmless: [8, 9, 8] gives 256 | 512 = 768.
        out.bits |= 1u << layer;
    }
    m = out;
}

json FieldCodec<LayerMask>::write(const LayerMask& m, DumpContext&) {
    json names = json::array();
    for (int layer = 0; layer < kLayerCount; ++layer) {
        if (!m.contains(layer)) continue;
        const std::string name = layer_to_name(layer);
        if (name.empty()) return m.bits;  // a layer without a name: the number says it all
        names.push_back(name);
    }
    // An empty mask becomes [], which read() turns back into no bits.
    return names;
}

}  // namespace ff
