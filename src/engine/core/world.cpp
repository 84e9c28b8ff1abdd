#include "engine/core/world.h"

#include "engine/core/component_type.h"
#include "engine/core/log.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace ff {

namespace {
constexpr double kTimeEpsilon = 1e-6;  // waits and delays end within a microsecond
World::Copier& copier() {
    static World::Copier c;
    return c;
}
}  // namespace

int detail::next_system_slot() {
    static int next = 0;
    return next++;
}

World::World() = default;

World::~World() {
    // Free everything without lifecycle callbacks that could reach a half-dead world.
    routines_.clear();
    behaviours_.clear();
    destroy_requests_.clear();
    dead_.clear();
    tagged_.clear();
    roots_.clear();
    const std::vector<GameObject*> objects = std::move(objects_);
    objects_.clear();
    for (GameObject* go : objects) delete go;  // in creation order
    systems_by_slot_.clear();
    for (auto& list : stepping_) list.clear();
    while (!systems_.empty()) systems_.pop_back();  // last made, first gone
}

// ===== Frame ===============================================================

void World::step(float real_dt) {
    ++time.frame_count_;
    const float unscaled = std::clamp(real_dt, 0.0f, time.maximum_delta_time);
    const float scale = std::max(time.time_scale, 0.0f);
    time.unscaled_delta_time_ = unscaled;
    time.delta_time_ = unscaled * scale;
    time.time_ += time.delta_time_;
    time.unscaled_time_ += unscaled;
    drop_idle_systems();

    {
        // Steps 1 to 6 walk the world's lists: nothing may free objects under them.
        const Walk walk(*this);
        const std::vector<System*>& input = stepping_[0];
        for (size_t i = 0; i < input.size(); ++i) input[i]->input_step();

        if (time.fixed_delta_time > 0) {
            time.fixed_accumulator_ += time.delta_time_;
            while (time.fixed_accumulator_ + kTimeEpsilon >= time.fixed_delta_time) {
                time.fixed_accumulator_ -= time.fixed_delta_time;
                fixed_step();
            }
        }
        frame_step();
        const std::vector<System*>& navigation = stepping_[2];
        for (size_t i = 0; i < navigation.size(); ++i) navigation[i]->navigation_step(time.delta_time_);
        routines_.step();
        const std::vector<System*>& animation = stepping_[3];
        for (size_t i = 0; i < animation.size(); ++i) animation[i]->animation_step(time.delta_time_);
    }
    end_of_frame();
    if (render_enabled)
        for (size_t i = 0; i < stepping_[4].size(); ++i) stepping_[4][i]->render_step();
}

void System::went_idle(Step step) {
    idle_ |= step;
    world_.systems_went_idle_ = true;
}

// Outside the step loops, which may see systems made under them join the lists.
void World::drop_idle_systems() {
    if (!systems_went_idle_) return;
    systems_went_idle_ = false;
    for (size_t k = 0; k < stepping_.size(); ++k) {
        const unsigned bit = 1u << k;
        std::erase_if(stepping_[k], [bit](const System* s) { return (s->idle_ & bit) != 0; });
    }
}

void World::run_frames(int frames, float real_dt) {
    for (int i = 0; i < frames; ++i) step(real_dt);
}

// A destroy of the behaviour's object was requested for this frame: it takes
// no more steps.
bool World::doomed(const Behaviour& b) const {
    if (!destroys_due_) return false;
    const GameObject& go = *b.owner_;
    return go.dying_ || go.destroy_at_due(time.time_);
}

void World::refresh_steps(Behaviour& b) {
    if (b.slot_ >= step_bits_.size() || behaviours_[b.slot_] != &b) return;
    set_steps(b.slot_, (b.started_ && b.live_ && !b.destroyed_) ? b.steps_ : 0);
}

void World::set_steps(size_t slot, unsigned char bits) {
    step_bits_[slot] = bits;
    const size_t word = slot >> 6;
    const uint64_t mask = uint64_t{1} << (slot & 63);
    for (size_t k = 0; k < step_sets_.size(); ++k) {
        uint64_t& w = step_sets_[k][word];
        w = (bits >> k) & 1 ? w | mask : w & ~mask;
    }
}

// Inline: the frame's passes call it once per behaviour they reach, and the
// call would cost about as much as the search.
[[gnu::always_inline]] inline size_t World::next_in(const std::vector<uint64_t>& set, size_t from) {
    size_t word = from >> 6;
    if (word >= set.size()) return SIZE_MAX;
    uint64_t bits = set[word] & (~uint64_t{0} << (from & 63));
    while (!bits) {
        if (++word >= set.size()) return SIZE_MAX;
        bits = set[word];
    }
    return (word << 6) + static_cast<size_t>(std::countr_zero(bits));
}

void World::fixed_step() {
    time.in_fixed_step = true;
    // Bits are read afresh at each index: a behaviour enabled or disabled by an
    // earlier one in the pass is seen, as in a walk of the whole list.
    const std::vector<uint64_t>& fixed = step_sets_[2];
    for (size_t n = behaviours_.size(), i = next_in(fixed, 0); i < n; i = next_in(fixed, i + 1)) {
        Behaviour* b = behaviours_[i];
        if (!doomed(*b)) invoke(*b, "fixed_update", [b] { b->fixed_update(); });
    }
    const std::vector<System*>& physics = stepping_[1];
    for (size_t i = 0; i < physics.size(); ++i) physics[i]->physics_step(time.fixed_delta_time);
    time.in_fixed_step = false;
}

void World::frame_step() {
    const double now = time.time_;
    std::vector<Behaviour*> starting;
    starting.swap(start_queue_);
    for (Behaviour* b : starting) {
        b->start_queued_ = false;
        if (b->started_ || !b->live_) continue;  // queued again when it next goes live
        const GameObject& go = b->game_object();
        if (go.destroy_requested() && go.destroy_at_due(now)) continue;
        b->started_ = true;
        refresh_steps(*b);
        invoke(*b, "start", [b] { b->start(); });
    }
    if (start_queue_.empty()) start_queue_.swap(starting), start_queue_.clear();
    const size_t n = behaviours_.size();
    const std::vector<uint64_t>& updating = step_sets_[0];
    for (size_t i = next_in(updating, 0); i < n; i = next_in(updating, i + 1)) {
        Behaviour* b = behaviours_[i];
        if (!doomed(*b)) invoke(*b, "update", [b] { b->update(); });
    }
    const std::vector<uint64_t>& late = step_sets_[1];
    for (size_t i = next_in(late, 0); i < n; i = next_in(late, i + 1)) {
        Behaviour* b = behaviours_[i];
        if (!doomed(*b)) invoke(*b, "late_update", [b] { b->late_update(); });
    }
}

size_t World::behaviour_count() const {
    return static_cast<size_t>(std::count_if(behaviours_.begin(), behaviours_.end(),
                                             [](Behaviour* b) { return b && !b->destroyed_; }));
}

// ===== Objects =============================================================

GameObject& World::create(std::string name, Transform* parent) {
    auto owned = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
    GameObject& go = *owned;
    go.creation_ = ++created_;
    objects_.push_back(&go);
    owned.release();  // freed by the sweep or the world's end
    if (parent) {
        go.transform_->parent_ = parent;
        go.transform_->changed();
        parent->children_.push_back(go.transform_);
        go.active_in_hierarchy_ = parent->game_object().active_in_hierarchy();
    } else {
        roots_.push_back(&go);
        go.active_in_hierarchy_ = true;
    }
    if (auto list = tagged_.find(go.tag()); list != tagged_.end()) {
        list->second.all.push_back(&go);  // the newest object: last in creation order
        reseat(list->second, go);
    }
    return go;
}

void World::begin_batch() {
    ++batch_depth_;
    batch_starts_.push_back(wake_queue_.size());
}

void World::end_batch() {
    if (batch_depth_ == 0) return;
    --batch_depth_;
    const size_t start = std::min(batch_starts_.back(), wake_queue_.size());
    batch_starts_.pop_back();
    if (batch_depth_ > 0) return;  // the outermost batch wakes everything
    // This batch's components only: a batch opened by an awake below (a
    // template copied while the scene wakes) wakes its own copy, not the rest.
    std::vector<Component*> waking(wake_queue_.begin() + static_cast<std::ptrdiff_t>(start),
                                   wake_queue_.end());
    wake_queue_.resize(start);
    const Walk walk(*this);
    for (Component* c : waking) {
        if (c->destroyed_ || c->awoken_ || !c->owner_->active_in_hierarchy()) continue;
        c->awoken_ = true;
        invoke(*c, "awake", [c] { c->awake(); });
    }
    for (Component* c : waking)
        if (c->awoken_ && !c->destroyed_ && c->enabled_ && !c->live_ && c->owner_->active_in_hierarchy())
            make_live(*c);
}

void World::refuse_while_walking(const char* call, const char* instead) const {
    if (walking_ > 0)
        throw std::logic_error(std::string(call) + ": refused while the world walks its behaviours; use " +
                               instead);
}

void World::discard(GameObject& go) {
    if (walking_ > 0) {
        // A tree made in the open batch has no woken component and nothing walks it yet.
        const std::function<bool(const GameObject&)> woken = [&](const GameObject& g) {
            for (const auto& c : g.components())
                if (c->awoken_) return true;
            for (const Transform* child : g.transform().children())
                if (woken(child->game_object())) return true;
            return false;
        };
        if (woken(go)) refuse_while_walking("discard", "destroy, which frees it at the end of the frame");
    }
    destroy_tree(go);
    sweep();
}

void World::component_added(Component& c) {
    if (auto* b = c.behaviour()) {
        b->slot_ = static_cast<uint32_t>(behaviours_.size());
        behaviours_.push_back(b);
        step_bits_.push_back(0);
        for (auto& set : step_sets_) set.resize((step_bits_.size() + 63) / 64);
    }
    if (batch_depth_ > 0) {
        wake_queue_.push_back(&c);
        return;
    }
    if (!c.owner_->active_in_hierarchy()) return;  // wakes when first activated
    c.awoken_ = true;
    invoke(c, "awake", [&c] { c.awake(); });
    if (c.enabled_ && !c.live_ && !c.destroyed_ && c.owner_->active_in_hierarchy()) make_live(c);
}

void World::make_live(Component& c) {
    c.live_ = true;
    auto* b = c.behaviour();
    if (b) refresh_steps(*b);
    invoke(c, "on_enable", [&c] { c.on_enable(); });
    if (b && !b->started_ && !b->start_queued_) {
        b->start_queued_ = true;
        start_queue_.push_back(b);
    }
}

void World::make_unlive(Component& c) {
    c.live_ = false;
    if (auto* b = c.behaviour()) refresh_steps(*b);
    invoke(c, "on_disable", [&c] { c.on_disable(); });
}

GameObject& World::instantiate(const Template& tpl, glm::vec3 position, glm::quat rotation,
                               Transform* parent) {
    const Batch batch(*this);
    GameObject& go = tpl.create(*this, parent);
    go.transform().set_position(position);
    go.transform().set_rotation(rotation);
    return go;
}

GameObject& World::instantiate(const Template& tpl, Transform* parent) {
    const Batch batch(*this);
    return tpl.create(*this, parent);
}

void World::set_copier(Copier c) { copier() = std::move(c); }

GameObject& World::instantiate(const GameObject& original, glm::vec3 position, glm::quat rotation,
                               Transform* parent) {
    if (!copier()) throw std::logic_error("instantiate of a live object needs the data module");
    const std::shared_ptr<const Template> tpl = copier()(original);
    return instantiate(*tpl, position, rotation, parent);
}

void World::destroy(GameObject& go, float delay) {
    const double at = time.time_ + std::max(delay, 0.0f);
    if (go.destroy_at_ < 0) destroy_requests_.push_back(&go);
    if (go.destroy_at_ < 0 || at < go.destroy_at_) go.destroy_at_ = at;
    if (delay > 0) next_timed_destroy_ = std::min(next_timed_destroy_, go.destroy_at_);
    else destroys_due_ = true;
}

void World::destroy(Component& c) {
    if (dynamic_cast<Transform*>(&c)) {
        log::warning("destroy: the transform of " + c.game_object().path() + " cannot be removed");
        return;
    }
    doomed_components_.push_back(&c);
}

void World::dont_destroy_on_load(GameObject& go) {
    GameObject* root = &go.transform().root().game_object();
    root->persistent_ = true;
}

// ===== Exceptions ==========================================================

void World::report_exception(Component& c, const char* what, const char* message) {
    const Ref<Object> who(c);
    for (const auto& [seen, callback] : reported_)
        if (seen == who && callback == what) return;
    reported_.emplace_back(who, what);
    log::error("exception in " + c.describe() + " " + what + ": " + message);
}

void World::prune_reported() {
    std::erase_if(reported_, [](const auto& entry) { return !entry.first; });
}

// ===== End of frame ========================================================

void World::end_of_frame() {
    if (!doomed_components_.empty()) {
        std::vector<Component*> doomed;
        doomed.swap(doomed_components_);
        for (Component* c : doomed) remove_component(*c);
    }
    // Objects are looked through only when a destroy may be due, and swept
    // only when one was.
    if (destroys_due_ || next_timed_destroy_ <= time.time_ + kTimeEpsilon) {
        destroys_due_ = false;
        next_timed_destroy_ = std::numeric_limits<double>::infinity();
        std::vector<GameObject*> due;
        for (GameObject* go : destroy_requests_) {
            if (go->destroy_at_due(time.time_)) due.push_back(go);
            else next_timed_destroy_ = std::min(next_timed_destroy_, go->destroy_at_);
        }
        // In creation order, as a walk of every object would find them.
        std::sort(due.begin(), due.end(),
                  [](const GameObject* a, const GameObject* b) { return a->creation_ < b->creation_; });
        for (GameObject* go : due)
            if (!go->dying_) destroy_tree(*go);
        if (!due.empty()) sweep();
    }
    if (pending_scene_ >= 0) {
        const int index = pending_scene_;
        pending_scene_ = -1;
        load_scene_now(index);
    }
}

void World::remove_component(Component& c) {
    if (c.destroyed_) return;
    if (c.live_) make_unlive(c);
    c.destroyed_ = true;
    if (c.awoken_) invoke(c, "on_destroy", [&c] { c.on_destroy(); });
    if (auto* b = c.behaviour()) {
        stop_routines_of(*b);
        refresh_steps(*b);
        first_destroyed_ = std::min<size_t>(first_destroyed_, b->slot_);
    }
    sweep_behaviours();
    std::erase(start_queue_, &c);
    std::erase(wake_queue_, &c);
    auto& list = c.owner_->components_;
    list.erase(std::find_if(list.begin(), list.end(), [&c](auto& p) { return p.get() == &c; }));
    prune_reported();
}

// Runs the lifecycle ends of a tree (parents before children) and detaches
// it; memory is freed by sweep().
void World::destroy_tree(GameObject& go) {
    go.dying_ = true;
    activity_changed(go);
    dead_.push_back(&go);
    for (size_t i = 0; i < go.components_.size(); ++i) {
        Component& c = *go.components_[i];
        if (c.live_ && &c != go.transform_) make_unlive(c);
    }
    for (size_t i = 0; i < go.components_.size(); ++i) {
        Component& c = *go.components_[i];
        if (c.destroyed_) continue;
        c.destroyed_ = true;
        if (c.awoken_ && &c != go.transform_) invoke(c, "on_destroy", [&c] { c.on_destroy(); });
        if (auto* b = c.behaviour()) {
            stop_routines_of(*b);
            refresh_steps(*b);
            first_destroyed_ = std::min<size_t>(first_destroyed_, b->slot_);
        }
    }
    go.active_in_hierarchy_ = false;
    for (size_t i = 0; i < go.transform_->children_.size(); ++i)
        if (!go.transform_->children_[i]->game_object().dying_)
            destroy_tree(go.transform_->children_[i]->game_object());
    if (Transform* p = go.transform_->parent_; p && !p->game_object().dying_)
        go.transform_->detach_from_parent();
}

// Drops destroyed behaviours from the list, keeping the order and the slots;
// those before the first destroyed one stay where they are.
void World::sweep_behaviours() {
    const size_t start = std::min(first_destroyed_, behaviours_.size());
    first_destroyed_ = SIZE_MAX;
    if (start == behaviours_.size()) return;
    size_t out = start;
    for (size_t i = start; i < behaviours_.size(); ++i) {
        Behaviour* b = behaviours_[i];
        if (b->destroyed_) continue;
        b->slot_ = static_cast<uint32_t>(out);
        behaviours_[out] = b;
        step_bits_[out] = step_bits_[i];
        ++out;
    }
    behaviours_.resize(out);
    step_bits_.resize(out);
    for (auto& set : step_sets_) {
        set.resize((out + 63) / 64);
        if (const size_t word = start >> 6; word < set.size()) {  // clear from `start` on
            set[word] &= (uint64_t{1} << (start & 63)) - 1;
            std::fill(set.begin() + static_cast<std::ptrdiff_t>(word) + 1, set.end(), 0);
        }
    }
    // The words from `start` on are clear: only the bits that are set are written.
    for (size_t i = start; i < out; ++i)
        if (const unsigned char bits = step_bits_[i])
            for (size_t k = 0; k < step_sets_.size(); ++k)
                if ((bits >> k) & 1) step_sets_[k][i >> 6] |= uint64_t{1} << (i & 63);
}

namespace {
// Where the objects of `dead` (in creation order) stand in `list`, which is in
// creation order too: each is found by a binary search. Into `at`, ascending.
void places_of(const std::vector<GameObject*>& list, const std::vector<GameObject*>& dead,
               std::vector<size_t>& at) {
    at.clear();
    auto from = list.begin();
    for (GameObject* d : dead) {
        from = std::lower_bound(from, list.end(), d->creation(),
                                [](const GameObject* e, uint64_t c) { return e->creation() < c; });
        if (from == list.end()) break;
        if (*from == d) at.push_back(static_cast<size_t>(from - list.begin()));
    }
}

// Closes `list` up over the places `at` (ascending, each once): only the part
// of the list after the first one moves, a run between two places at a time.
void close_up(std::vector<GameObject*>& list, const std::vector<size_t>& at) {
    if (at.empty()) return;
    const auto base = list.begin();
    size_t out = at.front();
    for (size_t k = 0; k < at.size(); ++k) {
        const size_t from = at[k] + 1, to = k + 1 < at.size() ? at[k + 1] : list.size();
        std::copy(base + static_cast<std::ptrdiff_t>(from), base + static_cast<std::ptrdiff_t>(to),
                  base + static_cast<std::ptrdiff_t>(out));
        out += to - from;
    }
    list.resize(out);
}
}  // namespace

void World::sweep() {
    // Lists in creation order are searched for the objects that went rather
    // than read object by object.
    std::sort(dead_.begin(), dead_.end(),
              [](const GameObject* a, const GameObject* b) { return a->creation_ < b->creation_; });
    dead_.erase(std::unique(dead_.begin(), dead_.end()), dead_.end());
    auto dying = [](const GameObject* go) { return go->dying_; };
    // The dead that are in objects_ (all of them, normally), in creation
    // order: those are freed below.
    std::vector<GameObject*> gone;
    gone.swap(freed_scratch_);  // its room, kept from the last sweep
    gone.clear();
    if (!dead_.empty()) {
        std::erase_if(roots_, dying);  // roots are not in creation order (a child can become one)
        std::vector<size_t>& at = places_scratch_;
        places_of(objects_, dead_, at);
        for (size_t p : at) gone.push_back(objects_[p]);
        close_up(objects_, at);
        // The dead left the seen lists as they went (destroy_tree).
        for (auto& [tag, list] : tagged_) {
            places_of(list.all, dead_, at);
            close_up(list.all, at);
        }
        std::erase_if(destroy_requests_, dying);
    }
    sweep_behaviours();
    std::erase_if(start_queue_, [](const Behaviour* b) { return b->destroyed_; });
    std::erase_if(wake_queue_, [](const Component* c) { return c->destroyed_; });
    // Freed last (the sweeps above read the dead), in creation order.
    dead_.clear();
    for (GameObject* go : gone) delete go;
    gone.clear();
    gone.swap(freed_scratch_);
    prune_reported();
}

// ===== Scenes ==============================================================

void World::load_scene(int build_index) { pending_scene_ = build_index; }

void World::on_scene_loaded(Ref<Object> owner, SceneLoaded listener) {
    scene_listeners_.emplace_back(owner, std::move(listener));
}

void World::unload_scene() {
    const std::vector<GameObject*> roots = roots_;
    for (GameObject* r : roots)
        if (!r->persistent_ && !r->dying_) destroy_tree(*r);
    sweep();
    // Timed destroys of the old scene went with it; persistent ones stay due.
    next_timed_destroy_ = std::numeric_limits<double>::infinity();
    for (const GameObject* go : destroy_requests_)
        next_timed_destroy_ = std::min(next_timed_destroy_, go->destroy_at_);
}

void World::load_scene_now(int build_index) {
    refuse_while_walking("load_scene_now", "load_scene, which loads at the end of the frame");
    if (!scenes_) throw std::logic_error("no scene source is set");
    if (build_index < 0 || build_index >= scenes_->count())
        throw std::out_of_range("no scene with build index " + std::to_string(build_index));
    unload_scene();
    {
        const Batch batch(*this);  // the scene's objects wake when it closes, after the name is set
        scenes_->load(*this, build_index);
        scene_index_ = build_index;
        scene_name_ = scenes_->name(build_index);
    }
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->scene_loaded();
    std::erase_if(scene_listeners_, [](auto& l) { return !l.first; });
    const auto listeners = scene_listeners_;
    for (auto& [owner, fn] : listeners) {
        if (!owner) continue;
        try {
            fn(scene_name_, scene_index_);
        } catch (const std::exception& e) {
            log::error("exception in a scene-loaded listener: " + std::string(e.what()));
        }
    }
}

}  // namespace ff
