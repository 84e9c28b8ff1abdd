/*
 * Provides materials made from a colour, one shared default, and materials read from JSON files.
 * Reading goes through the field table described by fields(), with a load context that rejects
 * object and template references.
 */
#include "engine/render/material.h"

#include "engine/data/asset_root.h"
#include "engine/data/reflection.h"
#include "engine/data/scene_file.h"

namespace ff {

namespace {
// A material file holds no object or template references.
class PlainLoadContext : public LoadContext {
public:
    void defer_object(const std::string& path, std::function<void(GameObject&)>) override {
        throw FieldError("a material cannot refer to object '" + path + "'");
    }
    TemplateRef template_named(const std::string& name) override {
        throw FieldError("a material cannot refer to template '" + name + "'");
    }
};
}  // namespace

std::shared_ptr<Material> Material::create(glm::vec4 color, const std::string& path) {
    auto m = std::make_shared<Material>();
    m->color = color;
    // Only a material with a path is registered as an asset.
    if (!path.empty()) assets::add(typeid(Material), path, m);
    return m;
}

const std::shared_ptr<Material>& Material::default_material() {
    // Built on the first call and then shared, so changing it affects everyone who uses it.
    static const std::shared_ptr<Material> m = [] {
        auto d = std::make_shared<Material>();
        d->color = {0.8f, 0.8f, 0.8f, 1};
        d->path = "materials/builtin/default";
        return d;
    }();
    return m;
}

void Material::fields(FieldList<Material>& f) {
    f.field("color", &Material::color).field("unlit", &Material::unlit);
}

std::shared_ptr<Material> load_material_file(const std::string& path) {
    // The path comes without its extension, and errors show it with ".json" added.
    const std::string file = path + ".json";
    const json doc = read_json_file(asset_root() / file);
    if (!doc.is_object()) throw DataError(file + ": expected an object with color and unlit");
    auto m = std::make_shared<Material>();
    PlainLoadContext ctx;
    // A FieldError does not say which file it came from, so it is rethrown with the name in front.
    try {
        field_table<Material>().read_all(m.get(), doc, ctx);
    } catch (const FieldError& e) {
        throw DataError(file + ": " + e.what());
    }
    return m;
}

}  // namespace ff
