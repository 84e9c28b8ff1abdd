// The World's finding (by name, path, tag and type) and messages.

#include "engine/core/component_type.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

#include <algorithm>

namespace ff {

// ===== Finding =============================================================

GameObject* World::find(std::string_view name) const {
    // In a path such as "a/b/c" the head "a" must name an active root and the rest, "b/c", is
    // looked up from its transform. A root without that descendant does not end the search, so
    // several roots may share a name.
    if (const size_t slash = name.find('/'); slash != std::string_view::npos) {
        const std::string_view head = name.substr(0, slash);
        for (GameObject* r : roots_)
            if (r->active_in_hierarchy() && r->name() == head)
                if (Transform* t = r->transform().find(name.substr(slash + 1));
                    t && t->game_object().active_in_hierarchy())
                    return &t->game_object();
        return nullptr;
    }
    for (GameObject* go : objects_)
        if (go->active_in_hierarchy() && !go->dying_ && go->name() == name) return go;
    return nullptr;
}

namespace {
// The place of `go` in a list in creation order.
std::vector<GameObject*>::iterator place_of(std::vector<GameObject*>& list, const GameObject& go) {
    // Binary search by creation number, so the list must be sorted by it. For an absent object
    // this is the place to insert it, which is why callers compare the pointer before they erase.
    return std::lower_bound(list.begin(), list.end(), go.creation(),
                            [](const GameObject* e, uint64_t c) { return e->creation() < c; });
}
}  // namespace

const World::TagList& World::tagged(std::string_view tag) const {
    auto found = tagged_.find(tag);
    if (found == tagged_.end()) {
        // A tag that nothing carries gets an entry too: from then on tag_changed keeps it current,
        // and objects_ is not walked for it again.
        found = tagged_.emplace(std::string(tag), TagList{}).first;
        for (GameObject* go : objects_)
            if (go->tag() == tag) found->second.all.push_back(go);
    }
    TagList& list = found->second;
    if (!list.seen_made) {
        for (GameObject* go : list.all)
            if (go->active_in_hierarchy() && !go->dying_) list.seen.push_back(go);
        list.seen_made = true;
    }
    return list;
}

void World::reseat(TagList& list, GameObject& go) {
    // Nothing to maintain yet: the first search builds the seen list from the state objects have
    // by then.
    if (!list.seen_made) return;
    // Reads the flags as they stand, so call this after they change. A repeated call does nothing.
    const bool seen = go.active_in_hierarchy_ && !go.dying_;
    const auto at = place_of(list.seen, go);
    const bool there = at != list.seen.end() && *at == &go;
    if (seen && !there) list.seen.insert(at, &go);
    else if (!seen && there) list.seen.erase(at);
}

void World::tag_changed(GameObject& go, const std::string& from, const std::string& to) {
    // A tag not searched for yet has no entry and is skipped on either side, since tagged()
    // gathers its objects when first asked. The old place is found by creation number, not by tag,
    // so it does not matter whether the object already carries the new one.
    if (auto list = tagged_.find(from); list != tagged_.end()) {
        TagList& l = list->second;
        if (auto at = place_of(l.all, go); at != l.all.end() && *at == &go) l.all.erase(at);
        if (auto at = place_of(l.seen, go); at != l.seen.end() && *at == &go) l.seen.erase(at);
    }
    if (auto list = tagged_.find(to); list != tagged_.end()) {
        TagList& l = list->second;
        l.all.insert(place_of(l.all, go), &go);
        reseat(l, go);
    }
}

void World::activity_changed(GameObject& go) {
    if (auto list = tagged_.find(go.tag()); list != tagged_.end()) reseat(list->second, go);
}

// Returns a copy, so a caller may destroy or retag objects while looping over it.
std::vector<GameObject*> World::find_all_with_tag(std::string_view tag) const { return tagged(tag).seen; }

GameObject* World::find_with_tag(std::string_view tag) const {
    const std::vector<GameObject*>& seen = tagged(tag).seen;
    return seen.empty() ? nullptr : seen.front();
}

// ===== Messages ============================================================

bool World::send_message(std::string_view object_name, std::string_view method, const std::string& arg) {
    GameObject* go = find(object_name);
    if (!go) {
        log::warning("message " + std::string(method) + ": no active object named '" +
                     std::string(object_name) + "'");
        return false;
    }
    return send_message(*go, method, arg);
}

bool World::send_message(GameObject& go, std::string_view method, const std::string& arg) {
    const Walk walk(*this);  // a receiver may not free the object under this loop
    bool answered = false;
    // Goes by index and asks for the size each time, because a receiver may add components and so
    // move the array.
    for (size_t i = 0; i < go.components().size(); ++i) {
        Component* c = go.components()[i].get();
        const ComponentType* t = c->type();
        const ComponentType::Method* m = t ? t->method(method) : nullptr;
        if (!m || c->destroyed_) continue;
        answered = true;
        // invoke catches what a receiver throws, so the remaining components still get the message
        // and it counts as answered.
        invoke(*c, t->name.c_str(), [&] { (*m)(*c, arg); });
    }
    if (!answered)
        log::warning("message " + std::string(method) + ": nothing on " + go.path() + " answers it");
    return answered;
}

}  // namespace ff
