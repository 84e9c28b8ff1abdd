#pragma once
// A scene object: a name, a tag, a layer, an active flag, a transform and
// further components. Its World owns it; destroy it through World::destroy.

#include "engine/core/component.h"
#include "engine/core/transform.h"

#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace ff {

class World;

class GameObject : public Object {
public:
    ~GameObject() override;

    World& world() const { return *world_; }
    Transform& transform() const { return *transform_; }

    const std::string& name() const { return name_; }
    void set_name(std::string name) {
        name_ = std::move(name);
        ++names_changed_;
    }
    const std::string& tag() const { return tag_; }
    void set_tag(std::string tag);
    // How many times any object's name or tag was changed so far: whoever reads
    // a name or tag every frame can tell from an unchanged count that none changed.
    static uint64_t names_changed() { return names_changed_; }
    int layer() const { return layer_; }
    void set_layer(int layer);  // 0..31; out of range is clamped with a warning

    bool active_self() const { return active_self_; }
    bool active_in_hierarchy() const { return active_in_hierarchy_; }
    // Activation runs awake (first time) and on_enable on this subtree's
    // components; deactivation runs on_disable and ends their timed routines.
    void set_active(bool on);

    // True between World::destroy's request becoming due and the free.
    bool is_being_destroyed() const { return dying_; }
    // True once a destroy (immediate or delayed) has been requested.
    bool destroy_requested() const { return destroy_at_ >= 0; }
    // True when a requested destroy falls due by game time `now`.
    bool destroy_at_due(double now) const { return destroy_at_ >= 0 && destroy_at_ <= now + 1e-6; }

    // Place in the world's creation order (later objects have larger numbers).
    uint64_t creation() const { return creation_; }

    // "Root/Child/This" by names.
    std::string path() const;

    // --- Components ---------------------------------------------------------
    // Adds a component; it wakes and enables at once when the object is active
    // (or, inside a scene load or template copy, when the copy is complete).
    template <class T, class... Args> T& add_component(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    Component& add_component(std::unique_ptr<Component> c) { return attach(std::move(c)); }

    template <class T> T* get_component() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> get_components() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // This object first, then its descendants depth first.
    template <class T> T* get_component_in_children(bool include_inactive = false) const;
    template <class T> std::vector<T*> get_components_in_children(bool include_inactive = false) const;
    template <class T> T* get_component_in_parent() const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class World;
    friend class Component;
    friend class Transform;
    GameObject(World& world, std::string name);
    Component& attach(std::unique_ptr<Component> c);
    void refresh_active(bool parent_active);

    inline static uint64_t names_changed_ = 0;
    World* world_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool active_self_ = true;
    bool active_in_hierarchy_ = false;  // set once the object joins the world
    bool persistent_ = false;
    bool dying_ = false;
    double destroy_at_ = -1;  // game time of a requested destroy, or -1
    uint64_t creation_ = 0;   // place in the world's creation order
    Transform* transform_;
    std::vector<std::unique_ptr<Component>> components_;
};

// --- Templates of Component / GameObject that need both types ----------------

template <class T> T* Component::get_component() const { return owner_->get_component<T>(); }

template <class T> T* GameObject::get_component_in_children(bool include_inactive) const {
    if (!include_inactive && !active_in_hierarchy_) return nullptr;
    if (auto* t = get_component<T>()) return t;
    for (Transform* c : transform_->children())
        if (auto* t = c->game_object().get_component_in_children<T>(include_inactive)) return t;
    return nullptr;
}

template <class T> std::vector<T*> GameObject::get_components_in_children(bool include_inactive) const {
    std::vector<T*> out;
    if (!include_inactive && !active_in_hierarchy_) return out;
    for (T* t : get_components<T>()) out.push_back(t);
    for (Transform* c : transform_->children())
        for (T* t : c->game_object().get_components_in_children<T>(include_inactive)) out.push_back(t);
    return out;
}

template <class T> T* GameObject::get_component_in_parent() const {
    for (const Transform* t = transform_; t; t = t->parent())
        if (auto* c = t->game_object().get_component<T>()) return c;
    return nullptr;
}

}  // namespace ff
