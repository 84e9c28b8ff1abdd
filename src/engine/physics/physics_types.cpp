/*
 * Ties the physics components to their JSON form. Each fields() list pairs a key with a member,
 * and register_physics_types() enters the types under the names that files use. Values held in a
 * ColliderField pass through the codec of the plain value inside.
 */
#include "engine/physics/physics_types.h"

#include "engine/data/reflection.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace ff {

// A collider field reads and writes as its value.
template <class V> struct FieldCodec<ColliderField<V>> {
    // Reads into a plain copy and assigns once at the end, so a codec that throws leaves the field
    // as it was.
    static void read(const json& j, ColliderField<V>& f, LoadContext& ctx) {
        V v = f;
        FieldCodec<V>::read(j, v, ctx);
        f = v;
    }
    static json write(const ColliderField<V>& f, DumpContext& ctx) {
        return FieldCodec<V>::write(f.get(), ctx);
    }
};

// The array's size is written out, so a further axis needs both a new pair and a larger count.
template <> struct EnumNames<Axis> {
    static constexpr std::array<std::pair<Axis, const char*>, 3> values{
        {{Axis::X, "X"}, {Axis::Y, "Y"}, {Axis::Z, "Z"}}};
};

// The Collider members are listed again for each shape, so a new shared field must be added to all
// four collider lists.
void BoxCollider::fields(FieldList<BoxCollider>& f) {
    f.field("is_trigger", &Collider::is_trigger)
        .field("center", &Collider::center)
        .field("size", &BoxCollider::size);
}

void SphereCollider::fields(FieldList<SphereCollider>& f) {
    f.field("is_trigger", &Collider::is_trigger)
        .field("center", &Collider::center)
        .field("radius", &SphereCollider::radius);
}

void CapsuleCollider::fields(FieldList<CapsuleCollider>& f) {
    f.field("is_trigger", &Collider::is_trigger)
        .field("center", &Collider::center)
        .field("radius", &CapsuleCollider::radius)
        .field("height", &CapsuleCollider::height)
        .field("direction", &CapsuleCollider::direction);
}

void MeshCollider::fields(FieldList<MeshCollider>& f) {
    f.field("is_trigger", &Collider::is_trigger)
        .field("center", &Collider::center)
        .field("size", &MeshCollider::size);
}

// The mass is not checked here: the physics world warns and uses 1 kg when it makes a Bullet body
// from a mass not above 0.
void Rigidbody::fields(FieldList<Rigidbody>& f) {
    f.field("velocity", &Rigidbody::velocity)
        .field("angular_velocity", &Rigidbody::angular_velocity)
        .field("mass", &Rigidbody::mass)
        .field("is_kinematic", &Rigidbody::is_kinematic)
        .field("use_gravity", &Rigidbody::use_gravity)
        .field("freeze_rotation", &Rigidbody::freeze_rotation);
}

void register_physics_types() {
    register_component<BoxCollider>("BoxCollider");
    register_component<SphereCollider>("SphereCollider");
    register_component<CapsuleCollider>("CapsuleCollider");
    register_component<MeshCollider>("MeshCollider");
    register_component<Rigidbody>("Rigidbody");
}

}  // namespace ff
