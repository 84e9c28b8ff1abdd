// The World's finding (by name, path, tag and type) and messages.

#include "engine/core/component_type.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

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

const std::vector<GameObject*>& World::tagged(std::string_view tag) const {
    if (auto list = tagged_.find(tag); list != tagged_.end()) return list->second;
    std::vector<GameObject*>& list = tagged_[std::string(tag)];
    for (GameObject* go : objects_)
        if (go->tag() == tag) list.push_back(go);
    return list;
}

void World::tag_changed(const std::string& from, const std::string& to) {
    if (auto list = tagged_.find(from); list != tagged_.end()) tagged_.erase(list);
    if (auto list = tagged_.find(to); list != tagged_.end()) tagged_.erase(list);
}

std::vector<GameObject*> World::find_all_with_tag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (GameObject* go : tagged(tag))  // holds only objects with the tag (a change drops the list)
        if (go->active_in_hierarchy() && !go->dying_) out.push_back(go);
    return out;
}

GameObject* World::find_with_tag(std::string_view tag) const {
    for (GameObject* go : tagged(tag))
        if (go->active_in_hierarchy() && !go->dying_) return go;
    return nullptr;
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
