/*
 * Turns JSON text into checked PhysicsSettings and keeps one project-wide copy. Text goes through
 * parse_json and then SettingsReader, which throws DataError at the first bad field, so a caller
 * gets complete settings or none. The project copy is filled by the first physics_settings() call,
 * or earlier by set_physics_settings().
 */
#include "engine/physics/physics_settings.h"

#include "engine/data/json_text.h"

#include "engine/core/log.h"
#include "engine/data/asset_root.h"
#include "engine/data/data_error.h"
#include "engine/data/reflection.h"

#include <fstream>
#include <optional>
#include <sstream>

namespace ff {

PhysicsSettings::PhysicsSettings() {
    layer_names[0] = "Default";
    // Sets all 32 bits in each row, so a layer also collides with itself until its bit is cleared.
    collision_masks.fill(0xffffffffu);
}

int PhysicsSettings::layer(std::string_view name) const {
    // Unnamed layers are stored as "", so without this test an empty name would match the first of
    // them, layer 1 in the defaults.
    if (name.empty()) return -1;
    for (int i = 0; i < kLayerCount; ++i)
        if (layer_names[static_cast<size_t>(i)] == name) return i;
    return -1;
}

bool PhysicsSettings::collide(int a, int b) const {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return false;
    // The range test comes first because a shift by a negative count or by 32 is undefined. With
    // row 9 at 0xfffffdff, collide(9, 9) shifts bit 9 down and gives false.
    return (collision_masks[static_cast<size_t>(a)] >> b) & 1u;
}

void PhysicsSettings::set_collide(int a, int b, bool on) {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return;
    auto& ma = collision_masks[static_cast<size_t>(a)];
    auto& mb = collision_masks[static_cast<size_t>(b)];
    // Both rows change together, so collide(a, b) and collide(b, a) agree: switching off 8 and 9
    // clears bit 9 of row 8 and bit 8 of row 9. When a equals b, both writes hit the same bit.
    if (on) {
        ma |= 1u << b;
        mb |= 1u << a;
    } else {
        ma &= ~(1u << b);
        mb &= ~(1u << a);
    }
}

namespace {
class SettingsReader {
public:
    explicit SettingsReader(const std::string& file) : file_(file) {}

    PhysicsSettings read(const json& j) {
        if (!j.is_object())
            throw DataError(file_ +
                            ": expected an object of settings (keys: layers, ignore_collisions, gravity)");
        // A misspelt key is an error here; otherwise its setting would silently keep the default.
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it.key() != "layers" && it.key() != "ignore_collisions" && it.key() != "gravity")
                throw DataError(file_ + ": unknown key \"" + it.key() +
                                "\" (keys: layers, ignore_collisions, gravity)");
        PhysicsSettings s;
        // Names are read before the pairs that may use them, whatever the order of the keys in the
        // file.
        if (auto it = j.find("layers"); it != j.end()) read_layers(*it, s);
        if (auto it = j.find("ignore_collisions"); it != j.end()) read_ignored(*it, s);
        if (auto it = j.find("gravity"); it != j.end()) {
            if (!it->is_array() || it->size() != 3 || !(*it)[0].is_number() || !(*it)[1].is_number() ||
                !(*it)[2].is_number())
                fail("gravity", "expected an array of 3 numbers (m/s²)", *it);
            s.gravity = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
        }
        return s;
    }

private:
    // Being noreturn lets layer_of end in a call to this without returning a value.
    [[noreturn]] void fail(const std::string& field, const std::string& expected, const json& got) const {
        throw DataError(file_ + ": field " + field + ": " + expected + ", got " + detail::short_json(got));
    }

    // An empty object is accepted and leaves all 32 layers unnamed, layer 0 included.
    void read_layers(const json& j, PhysicsSettings& s) const {
        if (!j.is_object()) fail("layers", "expected an object of layer names to numbers 0..31", j);
        s.layer_names.fill("");  // the file's names replace the default "Default"
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string field = "layers." + it.key();
            if (it.key().empty()) fail("layers", "expected layer names that are not empty", j);
            const json& v = it.value();
            // The range is tested before the value becomes an index, so -1 cannot turn into a huge
            // size_t.
            if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() >= kLayerCount)
                fail(field, "expected an integer 0..31", v);
            // A name already in place means that another key took this number: with "Player" and
            // "Coin" both at 8, the second one visited throws.
            std::string& name = s.layer_names[v.get<size_t>()];
            if (!name.empty())
                throw DataError(file_ + ": field " + field + ": layer " + std::to_string(v.get<int>()) +
                                " is already named \"" + name + "\"");
            name = it.key();
        }
    }

    // A name must be one that s holds by now, so "Default" fails if the file's "layers" leaves it
    // out. A number needs no name.
    int layer_of(const json& v, const PhysicsSettings& s, const std::string& field) const {
        if (v.is_string()) {
            const int layer = s.layer(v.get<std::string>());
            if (layer < 0) fail(field, "expected a layer named under \"layers\"", v);
            return layer;
        }
        if (v.is_number_integer() && v.get<long long>() >= 0 && v.get<long long>() < kLayerCount)
            return v.get<int>();
        fail(field, "expected a layer name or an integer 0..31", v);
    }

    void read_ignored(const json& j, PhysicsSettings& s) const {
        if (!j.is_array()) fail("ignore_collisions", "expected an array of [layer, layer] pairs", j);
        for (size_t i = 0; i < j.size(); ++i) {
            const std::string field = "ignore_collisions[" + std::to_string(i) + "]";
            const json& pair = j[i];
            if (!pair.is_array() || pair.size() != 2) fail(field, "expected a pair [layer, layer]", pair);
            const int a = layer_of(pair[0], s, field + "[0]");
            const int b = layer_of(pair[1], s, field + "[1]");
            // Pairs only clear bits, so a repeated or reversed pair changes nothing more.
            s.set_collide(a, b, false);
        }
    }

    std::string file_;
};

// Empty until the settings are loaded or set. As a local static it is built on first use, whatever
// the order in which other globals start.
std::optional<PhysicsSettings>& project_settings() {
    static std::optional<PhysicsSettings> settings;
    return settings;
}
}  // namespace

PhysicsSettings parse_physics_settings(std::string_view text, const std::string& file) {
    std::string why;
    const std::optional<json> j = parse_json(text, why);
    if (!j) throw DataError(file + ": " + why);
    return SettingsReader(file).read(*j);
}

PhysicsSettings load_physics_settings(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw DataError(file.string() + ": cannot be read");
    std::stringstream text;
    text << in.rdbuf();
    return parse_physics_settings(text.str(), file.string());
}

std::filesystem::path physics_settings_file() { return asset_root() / "settings" / "physics.json"; }

// The reference points into the stored copy, so a later set_physics_settings() changes what its
// holders read.
const PhysicsSettings& physics_settings() {
    std::optional<PhysicsSettings>& s = project_settings();
    if (!s) {
        const std::filesystem::path file = physics_settings_file();
        if (std::filesystem::exists(file)) {
            // If this throws, s stays empty and the next call reads the file again.
            s = load_physics_settings(file);
        } else {
            log::warning("physics: no " + file.string() +
                         "; layer 0 is \"Default\" and every layer collides");
            // Storing the defaults keeps later calls from looking for the file and warning again.
            s = PhysicsSettings{};
        }
    }
    return *s;
}

void set_physics_settings(const PhysicsSettings& settings) { project_settings() = settings; }

}  // namespace ff
