/*
 * Hands each blob's address to its world's Renderer on enable and takes it out on disable; the
 * Renderer stores a plain pointer, so both hooks must stay paired.
 */
#include "engine/render/shadow_blob.h"

#include "engine/core/world.h"
#include "engine/data/reflection.h"
#include "engine/render/renderer.h"

namespace ff {

void ShadowBlob::fields(FieldList<ShadowBlob>& f) {
    f.field("radius", &ShadowBlob::radius)
        .field("opacity", &ShadowBlob::opacity)
        .field("ground_height", &ShadowBlob::ground_height);
}

void ShadowBlob::on_enable() { world().system<Renderer>().add(*this); }
void ShadowBlob::on_disable() { world().system<Renderer>().remove(*this); }

}  // namespace ff
