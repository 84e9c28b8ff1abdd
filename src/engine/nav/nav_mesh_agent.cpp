/*
 * Records what a behaviour asks of an agent and answers questions about its path, while
 * NavMeshWorld does the walking. Setting a destination only snaps the point and raises asked_;
 * target_ and goal_ go on describing the earlier path until the navigation step takes the request
 * up. The queries therefore compare destination_ with target_ to tell whether a new path is still
 * pending.
 */
#include "engine/nav/nav_mesh_agent.h"

#include "engine/core/world.h"
#include "engine/data/reflection.h"
#include "engine/nav/nav_mesh_world.h"

namespace ff {

void NavMeshAgent::fields(FieldList<NavMeshAgent>& f) {
    f.field("speed", &NavMeshAgent::speed)
        .field("acceleration", &NavMeshAgent::acceleration)
        .field("angular_speed", &NavMeshAgent::angular_speed)
        .field("stopping_distance", &NavMeshAgent::stopping_distance)
        .field("radius", &NavMeshAgent::radius)
        .field("height", &NavMeshAgent::height)
        .field("update_rotation", &NavMeshAgent::update_rotation)
        .field("is_stopped", &NavMeshAgent::is_stopped);
}

void NavMeshAgent::on_enable() { world().system<NavMeshWorld>().join(*this); }

void NavMeshAgent::on_disable() {
    if (nav_) nav_->leave(*this);
}

bool NavMeshAgent::set_destination(glm::vec3 point) {
    if (!nav_ || crowd_index_ < 0) return false;
    // The same point again needs no new search of the mesh.
    const bool known = (asked_ || goal_ != Goal::None) && point == requested_;
    if (!known) {
        glm::vec3 on_mesh;
        // Returns before any field is written, so a failed lookup leaves the old destination in
        // force.
        if (!nav_->nearest_point(point, on_mesh)) return false;
        requested_ = point;
        destination_ = on_mesh;
    }
    asked_ = true;
    return true;
}

bool NavMeshAgent::has_path() const {
    // Asking again for a place already reached is not a new path: the distance is 0, below
    // kSamePoint, and goal_ is still Arrived, so the answer stays false.
    if (asked_ && (goal_ == Goal::None || glm::distance(destination_, target_) >= kSamePoint)) return true;
    return goal_ == Goal::Walking;
}

float NavMeshAgent::remaining_distance() const {
    if (asked_ && (goal_ == Goal::None || glm::distance(destination_, target_) >= kSamePoint))
        return glm::distance(position_, destination_);  // no path yet for this destination
    switch (goal_) {
        case Goal::None:
            return 0;
        case Goal::Arrived:
        case Goal::Failed:
            return glm::distance(position_, target_);
        case Goal::Walking:
            // Measured only when somebody asks, then kept for further calls.
            if (!remaining_known_ && nav_) {
                remaining_ = nav_->path_length(*this);
                remaining_known_ = true;
            }
            return remaining_;
    }
    return 0;
}

bool NavMeshAgent::warp(glm::vec3 position) {
    if (!nav_ || crowd_index_ < 0) return false;
    const bool had_destination = goal_ != Goal::None || asked_;
    nav_->place(*this, position);
    if (crowd_index_ < 0) return false;
    // Goal::None with asked_ set reads as a pending path even when the destination equals target_.
    if (had_destination) goal_ = Goal::None, asked_ = true;  // a new path from the new place
    return true;
}

void NavMeshAgent::reset_path() {
    asked_ = false;
    // A request not yet taken up is gone once asked_ is cleared; the crowd has nothing to halt.
    if (goal_ == Goal::None) return;
    goal_ = Goal::None;
    if (nav_) nav_->halt(*this);
}

}  // namespace ff
