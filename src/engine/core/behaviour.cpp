#include "engine/core/behaviour.h"

#include "engine/core/world.h"

namespace ff {

Behaviour::Behaviour() { behaviour_ = this; }

// From here on the object is no Behaviour (as dynamic_cast would say).
Behaviour::~Behaviour() { behaviour_ = nullptr; }

RoutineId Behaviour::start_routine(Routine routine) {
    return world().start_routine(*this, std::move(routine));
}

void Behaviour::stop_routine(RoutineId id) { world().stop_routine(id); }

void Behaviour::skip_step(unsigned char step) {
    steps_ &= static_cast<unsigned char>(~step);
    world().refresh_steps(*this);
}

void Behaviour::stop_all_routines() { world().stop_routines_of(*this); }

}  // namespace ff
