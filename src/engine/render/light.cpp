/*
 * Adds a light to its world's Renderer while it is enabled, and names the fields that a scene file
 * can set.
 */
#include "engine/render/light.h"

#include "engine/core/world.h"
#include "engine/data/reflection.h"
#include "engine/render/renderer.h"

namespace ff {

void Light::fields(FieldList<Light>& f) {
    f.field("color", &Light::color).field("intensity", &Light::intensity).field("ambient", &Light::ambient);
}

void Light::on_enable() { world().system<Renderer>().add(*this); }
void Light::on_disable() { world().system<Renderer>().remove(*this); }

}  // namespace ff
