/*
 * Opens mesh and material to data files, and keeps the Renderer's list in step with the enabled
 * state through paired add and remove calls.
 */
#include "engine/render/mesh_renderer.h"

#include "engine/core/world.h"
#include "engine/data/reflection.h"
#include "engine/render/renderer.h"

namespace ff {

void MeshRenderer::fields(FieldList<MeshRenderer>& f) {
    f.field("mesh", &MeshRenderer::mesh).field("material", &MeshRenderer::material);
}

void MeshRenderer::on_enable() { world().system<Renderer>().add(*this); }
void MeshRenderer::on_disable() { world().system<Renderer>().remove(*this); }

}  // namespace ff
