#pragma once
// Registers the physics component types for scene and template files:
// "BoxCollider", "SphereCollider", "CapsuleCollider", "MeshCollider" and
// "Rigidbody", with the fields named in docs/physics.md. Call once at start-up
// (the app) or in a test fixture; calling again is harmless.

namespace ff {

void register_physics_types();

}  // namespace ff
