#pragma once
// The World: one running game. It owns the scene's objects, the game time,
// the timed routines and the engine systems, and runs the frame:
//
//   1 input            systems' input_step
//   2 physics          while the scaled time holds a fixed step: fixed_update
//                      of every live behaviour, then the systems' physics_step
//                      (which also deliver contact events)
//   3 frame step       start of every behaviour not yet started, then update,
//                      then late_update, in creation order
//   4 navigation       systems' navigation_step
//   5 routines         resume those whose wait is over
//   6 animation        systems' animation_step
//   7 end of frame     due destroys (on_disable, on_destroy, free); then a
//                      requested scene load (its objects wake, systems'
//                      scene_loaded, then the scene-loaded listeners)
//   8 render           systems' render_step (only when rendering is on)
//
// Main thread only. Objects are never freed before step 7, so pointers taken
// during a frame stay valid until its end; keep `Ref`s across frames.

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/routine_scheduler.h"
#include "engine/core/system.h"
#include "engine/core/template.h"
#include "engine/core/time.h"

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace ff {

// Where scenes come from: a build list of scene files, filled by the data
// module. `load` creates the scene's objects in `world` or throws DataError.
class SceneSource {
public:
    virtual ~SceneSource() = default;
    virtual int count() const = 0;
    virtual std::string name(int build_index) const = 0;
    virtual void load(World& world, int build_index) = 0;
};

namespace detail {
// A small number per system type, handed out on the type's first lookup, so
// that a world finds its system of a type by index rather than by hashing the
// type's name.
int next_system_slot();
template <class S> size_t system_slot() {
    static const size_t slot = static_cast<size_t>(next_system_slot());
    return slot;
}
}  // namespace detail

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // ===== Frame ===========================================================
    // Runs one frame of `real_dt` seconds of real time (capped by
    // time.maximum_delta_time, then scaled by time.time_scale).
    void step(float real_dt);
    // Runs `frames` frames of `real_dt` each.
    void run_frames(int frames, float real_dt = 1.0f / 60.0f);
    bool render_enabled = false;
    Time time;

    // ===== Objects =========================================================
    // A new active root object (or child of `parent`) with only a transform.
    GameObject& create(std::string name, Transform* parent = nullptr);
    // A copy of the template at a world position and rotation; its
    // components are awake and enabled when this returns.
    GameObject& instantiate(const Template& tpl, glm::vec3 position, glm::quat rotation,
                            Transform* parent = nullptr);
    GameObject& instantiate(const Template& tpl, Transform* parent = nullptr);
    // A copy of a live object tree (needs the data module's copier).
    GameObject& instantiate(const GameObject& original, glm::vec3 position, glm::quat rotation,
                            Transform* parent = nullptr);
    // Destroys the object and its children at the end of this frame, or
    // after `delay` seconds of game time. The earliest request wins.
    void destroy(GameObject& object, float delay = 0);
    void destroy(GameObject* object, float delay = 0) {
        if (object) destroy(*object, delay);
    }
    // Removes one component at the end of this frame (never the transform).
    void destroy(Component& component);
    // Keeps a root object (and its tree) alive through scene loads.
    void dont_destroy_on_load(GameObject& object);

    // Creation batch: while one is open, new components wait; closing the
    // outermost batch wakes and enables them in creation order. Scene loads
    // and instantiate use it so that a whole file exists before any awake.
    // A Batch opens one for its scope and closes it however the scope ends:
    //
    //   { World::Batch batch(world); ...create objects... }   // they wake here
    class Batch {
    public:
        explicit Batch(World& world) : world_(world) { world_.begin_batch(); }
        ~Batch() { world_.end_batch(); }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        World& world_;
    };
    void begin_batch();
    void end_batch();
    // Frees, at once and without callbacks, a tree made in the open batch
    // whose components have not woken (a file that failed half-way). While
    // the world walks its behaviours a tree with woken components is refused
    // (std::logic_error): destroy it instead.
    void discard(GameObject& object);

    const std::vector<GameObject*>& roots() const { return roots_; }
    // Every object, roots and children, in creation order.
    const std::vector<GameObject*>& objects() const { return objects_; }

    // ===== Finding =========================================================
    GameObject* find(std::string_view name) const;  // active object by name, or "a/b/c" path
    std::vector<GameObject*> find_all_with_tag(std::string_view tag) const;  // active only
    GameObject* find_with_tag(std::string_view tag) const;
    template <class T> std::vector<T*> find_objects_of_type() const;  // enabled components on active objects
    template <class T> T* find_object_of_type() const;

    // ===== Messages ========================================================
    // Calls `method` with `arg` on every component of the active object named
    // `object_name` that answers it. False (with a warning) when no object or
    // no component answers.
    bool send_message(std::string_view object_name, std::string_view method, const std::string& arg = {});
    // Calls `method` on the components of `object` that answer it.
    bool send_message(GameObject& object, std::string_view method, const std::string& arg = {});

    // ===== Scenes ==========================================================
    void set_scene_source(std::shared_ptr<SceneSource> source) { scenes_ = std::move(source); }
    SceneSource* scene_source() const { return scenes_.get(); }
    // Loads a scene at the end of this frame (the last request wins).
    void load_scene(int build_index);
    // Loads now: for start-up and tests. Throws what the scene source throws.
    // Refused (std::logic_error) while the world walks its behaviours (from a
    // step, a routine, an awake or a message): those use load_scene.
    void load_scene_now(int build_index);
    // True while the world walks its behaviours: during step() up to the end
    // of the frame, while components wake, and while a message is delivered.
    bool walking() const { return walking_ > 0; }
    int scene_index() const { return scene_index_; }
    const std::string& scene_name() const { return scene_name_; }
    // Called after each scene load with the scene's name and build index
    // while `owner` lives.
    using SceneLoaded = std::function<void(const std::string& name, int build_index)>;
    void on_scene_loaded(Ref<Object> owner, SceneLoaded listener);

    // ===== Systems =========================================================
    template <class S> S& system();
    template <class S> S* find_system() const;

    // ===== Live-object copying (set by the data module) ====================
    using Copier = std::function<std::shared_ptr<const Template>(const GameObject&)>;
    static void set_copier(Copier copier);

    // ===== Callbacks =======================================================
    // Runs `fn` as callback `what` of behaviour `b`: an exception is caught
    // and logged once per behaviour and callback with the object's path (a
    // later behaviour in the same slot is a new one).
    template <class F> void invoke(Component& b, const char* what, F&& fn);

    // Number of live behaviours (for tests and the inspector).
    size_t behaviour_count() const;

private:
    friend class GameObject;
    friend class Component;
    friend class Behaviour;
    friend class Transform;
    friend class RoutineScheduler;
    friend class System;

    // Marks a walk over the world's lists for its scope (nests).
    struct Walk {
        explicit Walk(World& w) : world(w) { ++world.walking_; }
        ~Walk() { --world.walking_; }
        Walk(const Walk&) = delete;
        Walk& operator=(const Walk&) = delete;
        World& world;
    };

    // Lifecycle plumbing used by GameObject and Component.
    void register_object(GameObject& go);
    void component_added(Component& c);
    void make_live(Component& c);
    void make_unlive(Component& c);
    void report_exception(Component& c, const char* what, const char* message);

    RoutineId start_routine(Behaviour& owner, Routine routine) {
        return routines_.start(owner, std::move(routine));
    }
    void stop_routine(RoutineId id) { routines_.stop(id); }
    void stop_routines_of(const Behaviour& b) { routines_.stop_all_of(b); }
    void refuse_while_walking(const char* call, const char* instead) const;
    void prune_reported();

    bool doomed(const Behaviour& b) const;
    void refresh_steps(Behaviour& b);
    void fixed_step();
    void frame_step();
    void end_of_frame();
    void remove_component(Component& c);
    void destroy_tree(GameObject& go);
    void sweep();
    void sweep_behaviours();
    void unload_scene();
    // The objects with one tag, in creation order: all of them (any state),
    // and those of them a search sees (active, not going). Both are kept up to
    // date object by object as objects are made, retagged, activated,
    // deactivated and destroyed; `seen` is made from `all` on the first search.
    struct TagList {
        std::vector<GameObject*> all;
        std::vector<GameObject*> seen;
        bool seen_made = false;
    };
    // The list of `tag`, made on its first search.
    const TagList& tagged(std::string_view tag) const;
    // `go`'s tag goes from `from` to `to`: it moves between the two lists.
    void tag_changed(GameObject& go, const std::string& from, const std::string& to);
    // `go` may have come into or gone out of sight of tag searches (made,
    // activated, deactivated, going): its place in its tag's seen list follows.
    void activity_changed(GameObject& go);
    static void reseat(TagList& list, GameObject& go);

    std::vector<GameObject*> roots_;
    // Every object, in creation order; the sweep and the destructor free them.
    std::vector<GameObject*> objects_;
    // The sweep's lists, kept so that it does not allocate each time.
    std::vector<size_t> places_scratch_;
    std::vector<GameObject*> freed_scratch_;
    // Per tag searched for so far: the objects with that tag, in creation
    // order (a tag search reads these, not every object). Kept up to date by
    // create, sweep and tag changes.
    mutable std::map<std::string, TagList, std::less<>> tagged_;
    std::vector<Behaviour*> behaviours_;  // creation order; the destroyed swept at end of frame
    // Per behaviour (same index): the steps it takes now, i.e. its class's
    // steps while started and live, else 0.
    std::vector<unsigned char> step_bits_;
    // The same as one bit set per step (update, late update, fixed update:
    // bit k of step_bits_), so that a pass skips 64 idle behaviours a word.
    std::array<std::vector<uint64_t>, 3> step_sets_;
    void set_steps(size_t slot, unsigned char bits);
    // The first index at or after `from` in `set`, or past the end.
    static size_t next_in(const std::vector<uint64_t>& set, size_t from);
    std::vector<Behaviour*> start_queue_;
    std::vector<Component*> wake_queue_;  // components waiting for their batch to close
    int batch_depth_ = 0;
    std::vector<size_t> batch_starts_;  // wake-queue length at each open batch
    std::vector<Component*> doomed_components_;
    // Objects with a destroy requested that are not yet going (some may be by
    // now: the sweep drops those), so that the end of frame need not walk
    // every object.
    std::vector<GameObject*> destroy_requests_;
    // Objects gone through destroy_tree since the last sweep.
    std::vector<GameObject*> dead_;
    uint64_t created_ = 0;               // objects made so far (creation order)
    size_t first_destroyed_ = SIZE_MAX;  // lowest slot of a behaviour destroyed since the last sweep
    // Game time of the earliest delayed destroy that may still be pending
    // (infinity when none): the end of frame looks for due objects only then.
    double next_timed_destroy_ = std::numeric_limits<double>::infinity();
    bool destroys_due_ = false;

    RoutineScheduler routines_{*this};
    int walking_ = 0;

    std::shared_ptr<SceneSource> scenes_;
    int scene_index_ = -1;
    int pending_scene_ = -1;
    std::string scene_name_;
    std::vector<std::pair<Ref<Object>, SceneLoaded>> scene_listeners_;

    std::vector<std::unique_ptr<System>> systems_;  // in the order made
    std::vector<System*> systems_by_slot_;          // at detail::system_slot<S>() (null: none)
    // Per step (bit k of System::Step): the systems that may do something in
    // it, in the order made. A system joins every list when made and leaves a
    // list at the start of the frame after its default of that step ran.
    std::array<std::vector<System*>, System::kSteps> stepping_;
    bool systems_went_idle_ = false;  // a system's default step ran since the lists were last looked through
    void drop_idle_systems();

    // (behaviour, callback) already logged; entries of freed behaviours are pruned.
    std::vector<std::pair<Ref<Object>, const char*>> reported_;
};

// ===== Template members ====================================================

template <class T> std::vector<T*> World::find_objects_of_type() const {
    std::vector<T*> out;
    for (GameObject* go : objects_) {
        if (!go->active_in_hierarchy()) continue;
        for (auto& c : go->components())
            if (auto* t = dynamic_cast<T*>(c.get()); t && c->enabled()) out.push_back(t);
    }
    return out;
}

template <class T> T* World::find_object_of_type() const {
    for (GameObject* go : objects_) {
        if (!go->active_in_hierarchy()) continue;
        for (auto& c : go->components())
            if (auto* t = dynamic_cast<T*>(c.get()); t && c->enabled()) return t;
    }
    return nullptr;
}

template <class S> S& World::system() {
    if (auto* s = find_system<S>()) return *s;
    auto owned = std::make_unique<S>(*this);
    S& ref = *owned;
    const size_t slot = detail::system_slot<std::remove_cv_t<S>>();
    if (slot >= systems_by_slot_.size()) systems_by_slot_.resize(slot + 1, nullptr);
    systems_by_slot_[slot] = owned.get();
    for (auto& list : stepping_) list.push_back(owned.get());
    systems_.push_back(std::move(owned));
    return ref;
}

template <class S> S* World::find_system() const {
    const size_t slot = detail::system_slot<std::remove_cv_t<S>>();
    return slot < systems_by_slot_.size() ? static_cast<S*>(systems_by_slot_[slot]) : nullptr;
}

template <class F> void World::invoke(Component& b, const char* what, F&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        report_exception(b, what, e.what());
    } catch (...) {
        report_exception(b, what, "unknown exception");
    }
}

}  // namespace ff
