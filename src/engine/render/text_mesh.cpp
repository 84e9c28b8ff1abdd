/*
 * Names the label's serialized fields and keeps the label in its world's Renderer between enable
 * and disable; the Renderer stores a plain pointer, so both hooks must stay paired.
 */
#include "engine/render/text_mesh.h"

#include "engine/core/world.h"
#include "engine/data/reflection.h"
#include "engine/render/renderer.h"

namespace ff {

void TextMesh::fields(FieldList<TextMesh>& f) {
    f.field("text", &TextMesh::text)
        .field("size", &TextMesh::size)
        .field("color", &TextMesh::color)
        .field("alignment", &TextMesh::alignment)
        .field("face_camera", &TextMesh::face_camera);
}

void TextMesh::on_enable() { world().system<Renderer>().add(*this); }
void TextMesh::on_disable() { world().system<Renderer>().remove(*this); }

}  // namespace ff
