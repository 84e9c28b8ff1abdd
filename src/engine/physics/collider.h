#pragma once
// Colliders: the solid or trigger shapes of scene objects.
//
// A collider takes part in physics while it is enabled and its object is
// active: it joins its world's PhysicsWorld in on_enable and leaves in
// on_disable, so a disabled, inactive or destroyed collider touches nothing,
// is seen by no query and fires no event (not even an exit). Its layer is its
// object's layer. Units are metres; the shape sits at `center` in the object's
// local space and is scaled by the transform's lossy scale (boxes per axis,
// spheres by the largest axis, capsules along and across their axis).
//
// A collider moves with its transform. Its body is the Rigidbody on its own
// object or the nearest ancestor (attached_rigidbody); a collider without one
// is static scenery that may still be moved by its transform. Fields may be
// changed at any time; the change is taken up at the next physics step or
// query. They are ColliderFields: they read and assign as their values, and
// every write is counted, so the physics compares colliders' fields only after
// one was written.

#include "engine/core/component.h"

#include <cstdint>
#include <glm/glm.hpp>

namespace ff {

template <class T> class FieldList;
class PhysicsWorld;
class Rigidbody;

enum class ColliderShape { Box, Sphere, Capsule, Mesh };

namespace physics_detail {
// Writes to any collider's fields so far in this run (main thread only).
inline uint64_t collider_field_writes = 0;
}  // namespace physics_detail

// A collider's field: reads as its value; assigning counts a write.
template <class T> class ColliderField {
public:
    ColliderField() = default;
    ColliderField(const T& v) : v_(v) {}
    ColliderField(const ColliderField&) = default;
    ColliderField& operator=(const ColliderField& other) { return *this = other.v_; }
    ColliderField& operator=(const T& v) {
        v_ = v;
        ++physics_detail::collider_field_writes;
        return *this;
    }
    operator const T&() const { return v_; }
    const T& get() const { return v_; }
    friend bool operator==(const ColliderField& a, const ColliderField& b) { return a.v_ == b.v_; }
    friend bool operator==(const ColliderField& a, const T& b) { return a.v_ == b; }

private:
    T v_{};
};

// A capsule's long axis, in the object's local space.
enum class Axis { X = 0, Y = 1, Z = 2 };

class Collider : public Component {
public:
    ~Collider() override;

    ColliderField<bool> is_trigger = false;          // a trigger reports enter/exit and never pushes
    ColliderField<glm::vec3> center = glm::vec3(0);  // shape centre in the object's local space

    virtual ColliderShape shape() const = 0;
    int layer() const;                      // the object's layer
    Rigidbody* attached_rigidbody() const;  // live body on this object or an ancestor
    // Collider creation order in this run: events and overlap results use it.
    uint64_t creation_order() const { return serial_; }

protected:
    Collider();
    void on_enable() override;
    void on_disable() override;

private:
    friend class PhysicsWorld;
    uint64_t serial_;
    int slot_ = -1;                    // index in the PhysicsWorld while it takes part
    PhysicsWorld* physics_ = nullptr;  // set while it takes part
};

class BoxCollider final : public Collider {
public:
    ColliderField<glm::vec3> size = glm::vec3(1);  // edge lengths before scaling
    ColliderShape shape() const override { return ColliderShape::Box; }
    static void fields(FieldList<BoxCollider>& f);
};

class SphereCollider final : public Collider {
public:
    ColliderField<float> radius = 0.5f;
    ColliderShape shape() const override { return ColliderShape::Sphere; }
    static void fields(FieldList<SphereCollider>& f);
};

// A cylinder with hemispherical ends; `height` is the whole length, ends
// included (never less than 2 × radius).
class CapsuleCollider final : public Collider {
public:
    ColliderField<float> radius = 0.5f;
    ColliderField<float> height = 2.0f;
    ColliderField<Axis> direction = Axis::Y;
    ColliderShape shape() const override { return ColliderShape::Capsule; }
    static void fields(FieldList<CapsuleCollider>& f);
};

// A mesh's collider, approximated by the box of the mesh's bounds: `size` and
// `center` (the engine has no mesh geometry on the physics side; see
// docs/physics.md). It behaves exactly like a BoxCollider.
class MeshCollider final : public Collider {
public:
    ColliderField<glm::vec3> size = glm::vec3(1);
    ColliderShape shape() const override { return ColliderShape::Mesh; }
    static void fields(FieldList<MeshCollider>& f);
};

}  // namespace ff
