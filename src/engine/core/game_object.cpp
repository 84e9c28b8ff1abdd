/*
 * Keeps an object's active state, tag, layer and component list in step with its World. A change
 * of activity starts in set_active or in Transform::set_parent and goes through refresh_active,
 * which updates one object, then its components, then its children. An object is active in the
 * hierarchy when its own flag and its parent's state are both on.
 */
#include "engine/core/game_object.h"

#include "engine/core/log.h"
#include "engine/core/world.h"

#include <algorithm>

namespace ff {

GameObject::GameObject(World& world, std::string name) : world_(&world), name_(std::move(name)) {
    auto t = std::make_unique<Transform>();
    transform_ = t.get();
    transform_->owner_ = this;
    transform_->transform_ = transform_;
    transform_->awoken_ = true;
    transform_->live_ = true;
    components_.reserve(4);  // most objects have a few components: no regrowing at each
    components_.push_back(std::move(t));
}

GameObject::~GameObject() = default;

void GameObject::set_tag(std::string tag) {
    if (tag == tag_) return;
    // The world gets both the old and the new tag, so this runs while tag_ still holds the old one
    // and before the move empties `tag`.
    world_->tag_changed(*this, tag_, tag);
    tag_ = std::move(tag);
    ++names_changed_;
}

void GameObject::set_layer(int layer) {
    if (layer < 0 || layer > 31) {
        log::warning("object " + path() + ": layer " + std::to_string(layer) + " is outside 0..31");
        layer = std::clamp(layer, 0, 31);
    }
    if (layer != layer_) transform_->note_change();  // the physics looks at the layer again
    layer_ = layer;
}

void GameObject::set_active(bool on) {
    if (active_self_ == on) return;
    active_self_ = on;
    const Transform* p = transform_->parent();
    refresh_active(p ? p->game_object().active_in_hierarchy() : true);
}

void GameObject::refresh_active(bool parent_active) {
    const bool now = parent_active && active_self_;
    // An object switched on under an inactive parent stays inactive, so the walk ends here and no
    // callback runs.
    if (now == active_in_hierarchy_ || dying_) return;
    active_in_hierarchy_ = now;
    world_->activity_changed(*this);
    // Index loops: callbacks may add components or children.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component& c = *components_[i];
        if (c.destroyed_ || (world_->batch_depth_ > 0 && !c.awoken_)) continue;
        if (now) {
            if (!c.awoken_) {
                c.awoken_ = true;
                world_->invoke(c, "awake", [&] { c.awake(); });
            }
            // awake may have switched the object off again, so the field is read afresh before the
            // component goes live.
            if (c.enabled_ && !c.live_ && active_in_hierarchy_) world_->make_live(c);
        } else if (c.live_) {
            world_->make_unlive(c);
        }
        if (!now)
            if (auto* b = c.behaviour()) world_->stop_routines_of(*b);
    }
    for (size_t i = 0; i < transform_->children().size(); ++i)
        transform_->children()[i]->game_object().refresh_active(active_in_hierarchy_);
}

std::string GameObject::path() const {
    std::string p = name_;
    for (const Transform* t = transform_->parent(); t; t = t->parent()) p = t->game_object().name() + "/" + p;
    return p;
}

Component& GameObject::attach(std::unique_ptr<Component> c) {
    Component& ref = *c;
    // Owner and transform are set before component_added, so the world receives a component that
    // already knows its object.
    ref.owner_ = this;
    ref.transform_ = transform_;
    components_.push_back(std::move(c));
    world_->component_added(ref);
    return ref;
}

}  // namespace ff
