#pragma once
// The position, rotation and scale of a scene object, and its place in the
// object tree. Every GameObject has exactly one, as its first component.
//
// Units: metres, unit quaternions, Euler angles in degrees applied z, then x,
// then y (a yaw of +90 turns forward from +z to +x). Y is up; forward is +z.
// World values are derived from the parent chain. The world matrix, its
// inverse and the world rotation are kept between calls and worked out again
// when this transform or an ancestor has changed since (every change moves a
// process-wide clock, and each transform keeps the clock's reading at its last
// change), so a change of a parent is seen at once by its children. Writing a
// local value (directly or through a world setter) the very bits it already
// holds is no change: the clock stays, and nobody is told, as everything
// derived from the values is as it was.
//
// A watcher (the physics) can ask for change notices: a watched transform,
// and every ancestor of one, lists itself in the watcher's TransformNotices at
// its first change after the watcher last took the list (a change of its local
// values or parent, an owed pose, or note_change), so the watcher looks only
// at what changed instead of at everything it watches.
//
// A transform can be owed a pose: an animator in a run that draws nothing
// works out its parts' poses only when something looks. Every read or write
// of a transform (and so of any child's world values) first has an owed pose
// written, so callers never see the difference.

#include "engine/core/component.h"

#include <cstdint>
#include <cstring>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

namespace ff {

class Transform;

// The transforms (watched ones and ancestors of watched ones) changed since
// their watcher last took the list; each is listed once.
class TransformNotices {
public:
    TransformNotices() = default;
    TransformNotices(const TransformNotices&) = delete;
    TransformNotices& operator=(const TransformNotices&) = delete;
    // Moves the listed transforms into `out` (cleared first) and empties the list.
    void take(std::vector<Transform*>& out);
    bool empty() const { return listed_.empty(); }

private:
    friend class Transform;
    std::vector<Transform*> listed_;
};

// Whoever owes transforms a pose (an animator): settle_pose writes it and
// takes itself off those transforms.
class PoseDebtor {
public:
    virtual void settle_pose() = 0;

protected:
    ~PoseDebtor() = default;
};

class Transform : public Component {
public:
    ~Transform() override;

    // --- Tree -------------------------------------------------------------
    Transform* parent() const { return parent_; }
    int child_count() const { return static_cast<int>(children_.size()); }
    Transform& child(int index) const;  // 0 <= index < child_count()
    const std::vector<Transform*>& children() const { return children_; }
    int sibling_index() const;
    void set_sibling_index(int index);  // clamped to the sibling range
    // Re-parents (nullptr makes a root). With keep_world the world position,
    // rotation and (approximately) scale stay as they were.
    void set_parent(Transform* parent, bool keep_world = true);
    bool is_child_of(const Transform& other) const;  // true for itself too
    Transform* find(std::string_view path) const;    // "a/b/c" by child names
    Transform& root();

    // --- Local space --------------------------------------------------------
    glm::vec3 local_position() const {
        settle();
        return local_position_;
    }
    void set_local_position(glm::vec3 p) {
        settle();
        write(local_position_, p);
    }
    glm::quat local_rotation() const {
        settle();
        return local_rotation_;
    }
    void set_local_rotation(glm::quat q) {
        settle();
        write(local_rotation_, glm::normalize(q));
    }
    glm::vec3 local_euler_angles() const;
    void set_local_euler_angles(glm::vec3 degrees);
    glm::vec3 local_scale() const {
        settle();
        return local_scale_;
    }
    void set_local_scale(glm::vec3 s) {
        settle();
        write(local_scale_, s);
    }

    // --- Owed poses (for animators) -------------------------------------------
    // `debtor` owes this transform its local values until it settles; a pose
    // owed by another is settled first, so poses land in the order owed.
    void owe_pose(PoseDebtor& debtor) {
        if (debtor_ == &debtor) return;
        settle();
        debtor_ = &debtor;
        notice();
    }
    // `debtor` owes nothing any more (it wrote its pose or will never).
    void forget_pose(const PoseDebtor& debtor) {
        if (debtor_ == &debtor) debtor_ = nullptr;
    }
    PoseDebtor* pose_debtor() const { return debtor_; }
    // --- Change clock -----------------------------------------------------------
    // The clock's reading now; it moves on at every change of any transform's
    // local values or parent.
    static uint64_t pose_clock() { return clock_; }
    // True when this transform's world values may differ from when the clock
    // read `reading`: it or an ancestor changed since, or is owed a pose.
    bool moved_since(uint64_t reading) const {
        for (const Transform* t = this; t; t = t->parent_)
            if (t->stamp_ > reading || t->debtor_) return true;
        return false;
    }
    // True when this transform's own local values and parent are as they were
    // when the clock read `reading` (its ancestors may have moved since), and
    // no pose is owed to it. Its place among its siblings is not covered.
    bool unchanged_since(uint64_t reading) const { return stamp_ <= reading && !debtor_; }

    // --- Change notices -----------------------------------------------------------
    // From now on this transform and its ancestors list themselves in
    // `notices` when they change; `id` is the watcher's own number for this
    // transform (watch again to change it).
    void watch(TransformNotices& notices, int32_t id);
    void unwatch();
    int32_t watch_id() const { return watch_id_; }  // -1: not watched itself
    // Whether a transform below this one is watched.
    bool watched_below() const { return watched_below_ > 0; }
    bool watched() const { return notices_ != nullptr; }  // itself or below
    // Lists this transform as changed without changing it (for a change its
    // watcher looks at but that is not the transform's own, the object's layer).
    void note_change() { notice(); }

    // Writes an owed pose now (reads and writes do this themselves).
    void settle() const {
        if (debtor_) debtor_->settle_pose();
    }

    // --- World space --------------------------------------------------------
    glm::vec3 position() const {
        settle();
        return parent_ ? glm::vec3(parent_->world_matrix() * glm::vec4(local_position_, 1)) : local_position_;
    }
    void set_position(glm::vec3 p);
    glm::quat rotation() const;
    void set_rotation(glm::quat q);
    glm::vec3 euler_angles() const;
    void set_euler_angles(glm::vec3 degrees);
    glm::vec3 lossy_scale() const;
    glm::mat4 local_to_world() const { return world_matrix(); }
    glm::mat4 world_to_local() const;

    glm::vec3 forward() const;  // world +z of this object
    glm::vec3 right() const;    // world +x
    glm::vec3 up() const;       // world +y
    // Turns forward towards `target` with the world up as up.
    void look_at(glm::vec3 target, glm::vec3 world_up = {0, 1, 0});
    void translate(glm::vec3 world_delta) { set_position(position() + world_delta); }
    glm::vec3 transform_point(glm::vec3 local) const {
        return glm::vec3(world_matrix() * glm::vec4(local, 1));
    }
    glm::vec3 inverse_transform_point(glm::vec3 world) const;
    glm::vec3 transform_direction(glm::vec3 local) const;

private:
    friend class GameObject;
    friend class World;
    friend class TransformNotices;
    // The kept world matrix, brought up to date first (reads go through here,
    // without copying it).
    const glm::mat4& world_matrix() const {
        settle();
        if (world_at_ == 0 || moved_since(world_at_)) work_out_world();
        return world_;
    }
    void work_out_world() const;
    void detach_from_parent();
    void attach_watches();  // after getting a parent: its chain learns of the watches here
    void changed() {
        stamp_ = ++clock_;
        notice();
    }
    // Writes a local value. A write of the very value held (bit for bit, so
    // -0 is not 0) changes nothing that anyone derives from it: it is no change.
    template <class V> void write(V& held, const V& written) {
        if (std::memcmp(&held, &written, sizeof(V)) == 0) return;
        held = written;
        changed();
    }
    void notice() {
        if (notices_ && !listed_) {
            listed_ = true;
            notices_->listed_.push_back(this);
        }
    }
    int watch_count() const { return watched_below_ + (watch_id_ >= 0 ? 1 : 0); }
    void drop_if_unwatched();

    // Laid out in the order a pose look reads them (moved_since walks stamp,
    // parent and debtor up the chain, then the local values are read), so
    // that a look touches as few cache lines as it can.
    inline static uint64_t clock_ = 0;
    uint64_t stamp_ = ++clock_;  // the clock's reading at the last change
    Transform* parent_ = nullptr;
    PoseDebtor* debtor_ = nullptr;
    TransformNotices* notices_ = nullptr;  // set while it or a descendant is watched
    int32_t watch_id_ = -1;
    int32_t watched_below_ = 0;  // watched descendants
    bool listed_ = false;        // in notices_ now
    glm::vec3 local_position_{0};
    glm::quat local_rotation_{1, 0, 0, 0};
    glm::vec3 local_scale_{1};
    // The world matrix and its inverse as of the clock's reading beside them (0: none).
    mutable uint64_t world_at_ = 0, inverse_at_ = 0;
    mutable glm::mat4 world_{1}, inverse_{1};
    // The world rotation of a child as of the reading beside it (0: none),
    // kept like the matrix: the product it keeps is the one a fresh read makes.
    mutable uint64_t rotation_at_ = 0;
    mutable glm::quat rotation_{1, 0, 0, 0};
    std::vector<Transform*> children_;
};

// Euler angles (degrees, z then x then y) to a rotation and back.
glm::quat quat_from_euler(glm::vec3 degrees);
glm::vec3 euler_from_quat(glm::quat q);  // each angle in [0, 360)

}  // namespace ff
