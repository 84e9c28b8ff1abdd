#pragma once
// Registers the render module's component types (MeshRenderer, ShadowBlob,
// Camera, Light, ParticleBurst, TextMesh) and the material asset loader
// ("materials/<name>" paths read assets/materials/<name>.json). Idempotent.

namespace ff {

void register_render_types();

}  // namespace ff
