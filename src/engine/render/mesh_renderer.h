#pragma once
// MeshRenderer: draws a built-in mesh with a shared material at its object's
// transform. Joins the Renderer while enabled and active.
//
// Scene files: { "type": "MeshRenderer", "mesh": "cube", "material": "materials/ground" }
// (material null or absent: the default light grey).

#include "engine/core/component.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

#include <memory>

namespace ff {

class MeshRenderer : public Component {
public:
    PrimitiveMesh mesh = PrimitiveMesh::Cube;
    std::shared_ptr<Material> material;  // shared; nullptr draws with Material::default_material()

    // The material this renderer draws with (never null).
    const Material& drawn_material() const { return material ? *material : *Material::default_material(); }

    static void fields(FieldList<MeshRenderer>& f);

protected:
    void on_enable() override;
    void on_disable() override;

private:
    friend class Renderer;
    size_t render_slot_ = 0;  // its place in the Renderer's list while it is in it
};

}  // namespace ff
