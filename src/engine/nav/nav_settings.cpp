/*
 * Turns a JSON file into a NavSettings. load_nav_settings starts from the struct's defaults, lets
 * the field table overwrite them from the parsed object, then range-checks the merged result, so a
 * caller gets a complete value or an exception. Errors in those steps are FieldErrors that lack
 * the file name, and are rethrown as DataError with the path in front.
 */
#include "engine/nav/nav_settings.h"

#include "engine/data/asset_root.h"
#include "engine/data/json_text.h"
#include "engine/data/reflection.h"

#include <fstream>

namespace ff {

void NavSettings::fields(FieldList<NavSettings>& f) {
    f.field("agent_radius", &NavSettings::agent_radius)
        .field("agent_height", &NavSettings::agent_height)
        .field("agent_max_climb", &NavSettings::agent_max_climb)
        .field("agent_max_slope", &NavSettings::agent_max_slope)
        .field("cell_size", &NavSettings::cell_size)
        .field("cell_height", &NavSettings::cell_height)
        .field("region_min_size", &NavSettings::region_min_size)
        .field("region_merge_size", &NavSettings::region_merge_size)
        .field("edge_max_length", &NavSettings::edge_max_length)
        .field("edge_max_error", &NavSettings::edge_max_error)
        .field("verts_per_poly", &NavSettings::verts_per_poly)
        .field("detail_sample_distance", &NavSettings::detail_sample_distance)
        .field("detail_sample_max_error", &NavSettings::detail_sample_max_error)
        .field("crowd_capacity", &NavSettings::crowd_capacity);
}

namespace {
// Settings hold only numbers: a reference of any kind is a mistake in the file.
class NumbersOnly : public LoadContext {
public:
    // Throwing here ends the load: load_nav_settings catches the FieldError and adds the path.
    void defer_object(const std::string&, std::function<void(GameObject&)>) override {
        throw FieldError("expected a number, not an object reference");
    }
    TemplateRef template_named(const std::string&) override {
        throw FieldError("expected a number, not a template");
    }
};

void check_ranges(const NavSettings& s) {
    auto positive = [](float v, const char* key) {
        // Negated so that NaN, which fails every ordered comparison, is refused along with 0 and
        // negatives.
        if (!(v > 0)) throw FieldError(std::string("field ") + key + ": expected a number above 0");
    };
    positive(s.agent_radius, "agent_radius");
    positive(s.agent_height, "agent_height");
    positive(s.cell_size, "cell_size");
    positive(s.cell_height, "cell_height");
    if (s.agent_max_climb < 0) throw FieldError("field agent_max_climb: expected 0 or more");
    // The upper bound is exclusive: 89.9 passes, 90 throws.
    if (s.agent_max_slope < 0 || s.agent_max_slope >= 90)
        throw FieldError("field agent_max_slope: expected degrees in 0..90");
    if (s.verts_per_poly < 3 || s.verts_per_poly > 6)
        throw FieldError("field verts_per_poly: expected an integer in 3..6");
    if (s.crowd_capacity < 1) throw FieldError("field crowd_capacity: expected 1 or more");
}
}  // namespace

NavSettings load_nav_settings(const std::filesystem::path& file) {
    // The temporary stream only tests that the file opens; doing so before parsing gives an
    // unreadable file its own message.
    if (!std::ifstream(file)) throw DataError(file.string() + ": cannot be read");
    const json j = read_json_file(file);
    NavSettings s;
    try {
        if (!j.is_object()) throw FieldError("expected an object of settings");
        NumbersOnly ctx;
        field_table<NavSettings>().read_all(&s, j, ctx);
        // Must follow the read, since it judges the merged values, defaults included.
        check_ranges(s);
    } catch (const FieldError& e) {
        // For example, cell_size 0 in nav.json gives "nav.json: field cell_size: expected a number
        // above 0".
        throw DataError(file.string() + ": " + e.what());
    }
    return s;
}

std::filesystem::path nav_settings_file() { return asset_root() / "settings" / "navigation.json"; }

}  // namespace ff
