/*
 * Connects a component to its owner, its world and its registered type. Enabling takes effect at
 * once only on an awoken component in an active hierarchy; otherwise just the flag changes.
 */
#include "engine/core/component.h"

#include "engine/core/component_type.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace ff {

Component::~Component() = default;

World& Component::world() const { return owner_->world(); }

bool Component::is_active_and_enabled() const { return enabled_ && owner_ && owner_->active_in_hierarchy(); }

void Component::set_enabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (!awoken_ || destroyed_ || !owner_->active_in_hierarchy()) return;
    if (on && !live_) world().make_live(*this);
    if (!on && live_) world().make_unlive(*this);
}

// typeid on the object gives its most derived class, even when called through a base.
const ComponentType* Component::type() const { return component_types::of(typeid(*this)); }

std::string Component::describe() const {
    const ComponentType* t = type();
    return (owner_ ? owner_->path() : std::string("?")) + " (" +
           (t ? t->name : std::string(typeid(*this).name())) + ")";
}

}  // namespace ff
