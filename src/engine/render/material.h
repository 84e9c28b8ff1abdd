#pragma once
// Material: a shared surface look. Every MeshRenderer that names the same
// material draws with it, so changing `color` recolours all of them at once
// (the ground's random colour works this way).
//
// Materials are assets: a data file names one by path, "materials/ground",
// which loads assets/materials/ground.json once and shares it:
//   { "color": [0.35, 0.62, 0.3, 1], "unlit": false }
// Both fields are optional (white, lit). Code makes them with Material::create
// and may register one under a path for data files to find.

#include "engine/core/template.h"
#include "engine/data/fields.h"

#include <glm/glm.hpp>
#include <memory>
#include <string>

namespace ff {

class Material : public Asset {
public:
    glm::vec4 color{1, 1, 1, 1};  // straight RGBA, 0..1; alpha < 1 draws see-through
    bool unlit = false;           // true: the colour as is, no light or shade

    // A new material; with a path it is also registered for data files
    // ("materials/red" then loads this very object).
    static std::shared_ptr<Material> create(glm::vec4 color, const std::string& path = {});
    // The light grey material of renderers that name none (shared).
    static const std::shared_ptr<Material>& default_material();

    static void fields(FieldList<Material>& f);
};

// Reads assets/<path>.json as a material. Throws DataError naming the file,
// the field and what was expected. Registered by register_render_types().
std::shared_ptr<Material> load_material_file(const std::string& path);

}  // namespace ff
