#pragma once
// ShadowBlob: a soft dark disc on the ground under its object, so that units
// read as standing on the field. Drawn at the object's x and z, at height
// `ground_height`, darkest at the centre and fading out to `radius`. Joins the
// Renderer while enabled and active.
//
// Scene files: { "type": "ShadowBlob", "radius": 0.7 }

#include "engine/core/component.h"
#include "engine/data/fields.h"

namespace ff {

class ShadowBlob : public Component {
public:
    float radius = 0.6f;         // metres
    float opacity = 0.35f;       // darkness at the centre, 0..1
    float ground_height = 0.0f;  // world y of the ground it lies on

    static void fields(FieldList<ShadowBlob>& f);

protected:
    void on_enable() override;
    void on_disable() override;
};

}  // namespace ff
