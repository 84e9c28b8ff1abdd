/*
 * Places objects in a parent and child tree and converts between local and world space. Position,
 * rotation and scale are stored relative to the parent; world values are worked out through the
 * parent chain, and the matrix, its inverse and the rotation are kept with a clock stamp that
 * tells whether they are still current. Watched transforms are counted in all their ancestors, so
 * every change of parent has to move those counts along with the subtree.
 */
#include "engine/core/transform.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

namespace ff {

namespace {
constexpr float kDeg = 3.14159265358979f / 180.0f;

// fmod keeps the sign of its input, so -90 first stays -90 and then becomes 270.
float wrap360(float a) {
    a = std::fmod(a, 360.0f);
    if (a < 0) a += 360.0f;
    if (a >= 360.0f - 1e-4f || a < 1e-4f) a = 0;  // no -0, no 359.9999
    return a;
}
}  // namespace

glm::quat quat_from_euler(glm::vec3 d) {
    const glm::quat qx = glm::angleAxis(d.x * kDeg, glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(d.y * kDeg, glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(d.z * kDeg, glm::vec3(0, 0, 1));
    return qy * qx * qz;  // z first, then x, then y
}

glm::vec3 euler_from_quat(glm::quat q) {
    // Inverse of R = Ry * Rx * Rz: m[2][1] (row 1, col 2 in glm's column-major) = -sin(x).
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // Rounding can push the sine slightly past 1, where asin would return NaN.
    const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
    const float x = std::asin(sx);
    float y, z;
    // The limit is reached at about 89.2 degrees of pitch, where y and z turn about nearly the
    // same axis. Angles of (90, 30, 10) come back as about (90, 20, 0): the same orientation, but
    // not the same numbers.
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {  // gimbal lock: put everything into y
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {wrap360(x / kDeg), wrap360(y / kDeg), wrap360(z / kDeg)};
}

void TransformNotices::take(std::vector<Transform*>& out) {
    // The swap hands over the list and keeps the caller's old storage for the next round. Clearing
    // the flags below lets the same transforms be listed again.
    out.swap(listed_);
    listed_.clear();
    for (Transform* t : out) t->listed_ = false;
}

Transform::~Transform() {
    // The list holds plain pointers, so a listed transform has to leave it before it is freed.
    if (listed_) std::erase(notices_->listed_, this);
}

void Transform::watch(TransformNotices& notices, int32_t id) {
    const bool was = watch_id_ >= 0;
    watch_id_ = id;
    notices_ = &notices;
    // A transform that is already watched only gets a new id, because its ancestors have counted
    // it. Ids are zero or more; a negative watch_id_ means unwatched.
    if (was) return;
    for (Transform* t = parent_; t; t = t->parent_) {
        ++t->watched_below_;
        t->notices_ = &notices;
    }
}

void Transform::unwatch() {
    if (watch_id_ < 0) return;
    watch_id_ = -1;
    drop_if_unwatched();
    for (Transform* t = parent_; t; t = t->parent_) {
        --t->watched_below_;
        t->drop_if_unwatched();
    }
}

void Transform::drop_if_unwatched() {
    if (watch_count() > 0 || !notices_) return;
    if (listed_) std::erase(notices_->listed_, this);
    listed_ = false;
    notices_ = nullptr;
}

// Adds this subtree's watches to the new ancestors, the counterpart of the subtraction in
// detach_from_parent. It must run after parent_ is set.
void Transform::attach_watches() {
    const int n = watch_count();
    if (n == 0) return;
    for (Transform* t = parent_; t; t = t->parent_) {
        t->watched_below_ += n;
        t->notices_ = notices_;
    }
}

Transform& Transform::child(int index) const { return *children_.at(static_cast<size_t>(index)); }

int Transform::sibling_index() const {
    if (!parent_) {
        const auto& roots = game_object().world().roots();
        auto it = std::find(roots.begin(), roots.end(), &game_object());
        return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
    }
    const auto& list = parent_->children_;
    return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void Transform::set_sibling_index(int index) {
    if (!parent_) return;  // root order is creation order
    auto& list = parent_->children_;
    list.erase(std::find(list.begin(), list.end(), this));
    // The list is one shorter here, so its size is the last place: in A, B, C, moving A to 2 or to
    // 9 gives B, C, A.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
}

// A transform counts as a child of itself, so set_parent also refuses to make an object its own
// parent.
bool Transform::is_child_of(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

Transform* Transform::find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        // The first child with a matching name wins, and there is no going back to try a second
        // one of that name. An empty path returns this transform.
        for (Transform* c : at->children_)
            if (c->game_object().name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(at);
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

void Transform::detach_from_parent() {
    if (!parent_) return;
    auto& list = parent_->children_;
    list.erase(std::find(list.begin(), list.end(), this));
    // The counts are taken off while parent_ still leads to the old ancestors. The transform is
    // not put among the roots here; set_parent does that.
    if (const int n = watch_count(); n > 0)
        for (Transform* t = parent_; t; t = t->parent_) {
            t->watched_below_ -= n;
            t->drop_if_unwatched();
        }
    parent_ = nullptr;
    changed();
}

void Transform::set_parent(Transform* parent, bool keep_world) {
    if (parent == parent_) return;
    if (parent && parent->is_child_of(*this)) {
        log::warning("set_parent: " + game_object().path() + " cannot become a child of its own descendant");
        return;
    }
    settle();
    // The world pose is read before any link changes, since afterwards it would be worked out from
    // the new parent.
    const glm::vec3 wp = position();
    const glm::quat wr = rotation();
    const glm::vec3 ws = lossy_scale();
    GameObject& go = game_object();
    World& world = go.world();
    const bool was_root = parent_ == nullptr;
    detach_from_parent();
    if (was_root) world.roots_.erase(std::find(world.roots_.begin(), world.roots_.end(), &go));
    parent_ = parent;
    attach_watches();
    changed();
    if (parent) parent->children_.push_back(this);
    else world.roots_.push_back(&go);
    if (keep_world) {
        set_position(wp);
        set_rotation(wr);
        // World scale is the product down the chain, so the local part is a division: world 2
        // under a parent of 4 gives 0.5. An axis where the parent's scale is 0 takes the world
        // scale unchanged.
        const glm::vec3 ps = parent ? parent->lossy_scale() : glm::vec3(1);
        local_scale_ = glm::vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                                 ps.z != 0 ? ws.z / ps.z : ws.z);
        changed();
    }
    // Activity comes last, so callbacks run by it see the object in its new place with its final
    // pose.
    go.refresh_active(parent ? parent->game_object().active_in_hierarchy() : true);
}

glm::vec3 Transform::local_euler_angles() const { return euler_from_quat(local_rotation()); }
void Transform::set_local_euler_angles(glm::vec3 d) {
    settle();
    write(local_rotation_, quat_from_euler(d));
}

void Transform::work_out_world() const {
    // Read from right to left: a point is scaled, then rotated, then moved, and only then goes
    // through the parent's matrix.
    glm::mat4 m = glm::translate(glm::mat4(1), local_position_) * glm::mat4_cast(local_rotation_) *
                  glm::scale(glm::mat4(1), local_scale_);
    world_ = parent_ ? parent_->world_matrix() * m : m;
    world_at_ = clock_;
}

glm::mat4 Transform::world_to_local() const {
    settle();
    // A stamp of 0 means that no inverse has been worked out yet.
    if (inverse_at_ != 0 && !moved_since(inverse_at_)) return inverse_;
    inverse_ = glm::inverse(local_to_world());
    inverse_at_ = clock_;
    return inverse_;
}

void Transform::set_position(glm::vec3 p) {
    settle();
    // The parent's scale and rotation count too: under an unrotated parent at x 10 with scale 2,
    // world x 14 is stored as 2.
    write(local_position_, parent_ ? parent_->inverse_transform_point(p) : p);
}

glm::quat Transform::rotation() const {
    settle();
    if (!parent_) return local_rotation_;
    if (rotation_at_ == 0 || moved_since(rotation_at_)) {
        rotation_ = parent_->rotation() * local_rotation_;
        rotation_at_ = clock_;
    }
    return rotation_;
}

void Transform::set_rotation(glm::quat q) {
    settle();
    q = glm::normalize(q);
    // World rotation is parent times local, so the parent's inverse goes on the left. Normalizing
    // again keeps rounding errors from building up.
    write(local_rotation_, parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * q) : q);
}

glm::vec3 Transform::euler_angles() const { return euler_from_quat(rotation()); }
void Transform::set_euler_angles(glm::vec3 d) { set_rotation(quat_from_euler(d)); }

glm::vec3 Transform::lossy_scale() const {
    settle();
    // Scales are multiplied axis by axis without regard to rotation, so the result is approximate
    // under a rotated, unevenly scaled parent.
    return parent_ ? parent_->lossy_scale() * local_scale_ : local_scale_;
}

glm::vec3 Transform::forward() const { return rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Transform::right() const { return rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Transform::up() const { return rotation() * glm::vec3(0, 1, 0); }

void Transform::look_at(glm::vec3 target, glm::vec3 world_up) {
    const glm::vec3 dir = target - position();
    if (glm::length(dir) < 1e-6f) return;
    const glm::vec3 f = glm::normalize(dir);
    glm::vec3 r = glm::cross(world_up, f);
    // When the up vector is parallel to the view direction their cross product vanishes, so the
    // world z axis stands in for it.
    if (glm::length(r) < 1e-6f) r = glm::cross(glm::vec3(0, 0, 1), f);  // looking straight up/down
    r = glm::normalize(r);
    const glm::vec3 u = glm::cross(f, r);
    // The columns are the images of the x, y and z axes, so forward() then points at the target.
    set_rotation(glm::quat_cast(glm::mat3(r, u, f)));
}

glm::vec3 Transform::inverse_transform_point(glm::vec3 world) const {
    return glm::vec3(world_to_local() * glm::vec4(world, 1));
}

// Only rotation is applied, so the length stays the same whatever the scale, and position plays no
// part.
glm::vec3 Transform::transform_direction(glm::vec3 local) const { return rotation() * local; }

}  // namespace ff
