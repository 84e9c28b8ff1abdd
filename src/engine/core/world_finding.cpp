// The World's finding (by name, path, tag and type) and messages.

#include "engine/core/component_type.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

#include <algorithm>

namespace ff {

// ===== Finding =============================================================

GameObject* World::find(std::string_view name) const {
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

const World::TagList& World::tagged(std::string_view tag) const {
    auto found = tagged_.find(tag);
    if (found == tagged_.end()) {
        found = tagged_.emplace(std::string(tag), TagList{}).first;
        for (GameObject* go : objects_)
            if (go->tag() == tag) found->second.all.push_back(go);
    }
    TagList& list = found->second;
    if (!list.seen_valid) {
        list.seen.clear();
        for (GameObject* go : list.all)  // holds only objects with the tag
            if (go->active_in_hierarchy() && !go->dying_) list.seen.push_back(go);
        list.seen_valid = true;
    }
    return list;
}

void World::tag_changed(GameObject& go, const std::string& from, const std::string& to) {
    // Both lists are in creation order: the object's place is found by its number.
    auto place = [&go](std::vector<GameObject*>& all) {
        return std::lower_bound(all.begin(), all.end(), go.creation(),
                                [](const GameObject* e, uint64_t c) { return e->creation() < c; });
    };
    if (auto list = tagged_.find(from); list != tagged_.end()) {
        std::vector<GameObject*>& all = list->second.all;
        if (auto at = place(all); at != all.end() && *at == &go) all.erase(at);
        list->second.seen_valid = false;
    }
    if (auto list = tagged_.find(to); list != tagged_.end()) {
        std::vector<GameObject*>& all = list->second.all;
        all.insert(place(all), &go);
        list->second.seen_valid = false;
    }
}

void World::activity_changed(const GameObject& go) {
    if (auto list = tagged_.find(go.tag()); list != tagged_.end()) list->second.seen_valid = false;
}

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
    for (size_t i = 0; i < go.components().size(); ++i) {
        Component* c = go.components()[i].get();
        const ComponentType* t = c->type();
        const ComponentType::Method* m = t ? t->method(method) : nullptr;
        if (!m || c->destroyed_) continue;
        answered = true;
        invoke(*c, t->name.c_str(), [&] { (*m)(*c, arg); });
    }
    if (!answered)
        log::warning("message " + std::string(method) + ": nothing on " + go.path() + " answers it");
    return answered;
}

}  // namespace ff
