/*
 * Binds the type names that scene files use to the component classes, so "type": "MeshRenderer"
 * finds its class; changing a string here breaks the files that use it.
 */
#include "engine/render/render_types.h"

#include "engine/data/reflection.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_burst.h"
#include "engine/render/shadow_blob.h"
#include "engine/render/text_mesh.h"

namespace ff {

void register_render_types() {
    register_component<MeshRenderer>("MeshRenderer");
    register_component<ShadowBlob>("ShadowBlob");
    register_component<Camera>("Camera");
    register_component<Light>("Light");
    register_component<ParticleBurst>("ParticleBurst");
    register_component<TextMesh>("TextMesh");
    // Hands over the function without calling it, so no material file is read here.
    assets::register_loader<Material>("material", load_material_file);
}

}  // namespace ff
