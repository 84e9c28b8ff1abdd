#pragma once
// A Component is one part of a scene object: its transform, a collider, a
// behaviour. The object owns its components; others keep `Ref`s to them.
//
// Lifecycle hooks run on the main thread, in this order for each component:
//   awake      once, when the component exists on an object that is (or
//              first becomes) active in the hierarchy; for a loading scene or a
//              template copy, only after every object of the file exists
//   on_enable  each time it becomes enabled and active in the hierarchy
//   on_disable each time it stops being so (also before on_destroy)
//   on_destroy once, when its object (or the component) is destroyed
// Engine components (colliders, agents, sources) use the same hooks to join
// and leave their systems.

#include "engine/core/object.h"

#include <string>

namespace ff {

class Behaviour;
class GameObject;
class Transform;
class World;
struct ComponentType;

class Component : public Object {
public:
    ~Component() override;

    GameObject& game_object() const { return *owner_; }
    Transform& transform() const { return *transform_; }
    World& world() const;

    // Enabled by the user; the hooks see enabled && active in hierarchy.
    bool enabled() const { return enabled_; }
    void set_enabled(bool on);
    bool is_active_and_enabled() const;

    // The registered type of this component (nullptr for unregistered types).
    const ComponentType* type() const;
    // "Parent/Child/Object (TypeName)": for messages.
    std::string describe() const;

    template <class T> T* get_component() const;

protected:
    Component() = default;
    virtual void awake() {}
    virtual void on_enable() {}
    virtual void on_disable() {}
    virtual void on_destroy() {}

private:
    friend class Behaviour;
    friend class GameObject;
    friend class World;
    friend class RoutineScheduler;
    // This component as a Behaviour, or nullptr: what dynamic_cast would
    // say, kept by Behaviour so the world's lifecycle steps need not ask.
    Behaviour* behaviour() const { return behaviour_; }
    GameObject* owner_ = nullptr;
    Transform* transform_ = nullptr;  // the owner's, kept here so that reading it needs no call
    bool enabled_ = true;
    bool awoken_ = false;
    bool live_ = false;       // on_enable ran and on_disable has not yet
    bool destroyed_ = false;  // on_destroy ran
    Behaviour* behaviour_ = nullptr;
};

}  // namespace ff
