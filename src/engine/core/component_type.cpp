/*
 * Holds the process-wide table of component types, which owns entries by name and also indexes
 * them by C++ type. add() fills both maps, and the lookups return null for an unknown key.
 */
#include "engine/core/component_type.h"

#include <unordered_map>

namespace ff {

const ComponentType::Method* ComponentType::method(std::string_view method_name) const {
    auto it = methods.find(method_name);
    return it == methods.end() ? nullptr : &it->second;
}

namespace component_types {
namespace {
struct Registry {
    std::map<std::string, std::unique_ptr<ComponentType>, std::less<>> by_name;
    std::unordered_map<std::type_index, ComponentType*> by_type;
};
// Built on first use, so it is ready even for a call made during static initialization.
Registry& registry() {
    static Registry r;
    return r;
}
}  // namespace

ComponentType& add(std::string name, std::type_index type,
                   std::function<std::unique_ptr<Component>()> create) {
    Registry& r = registry();
    // A type that is already registered keeps its first entry; the new name and factory are
    // ignored.
    if (auto it = r.by_type.find(type); it != r.by_type.end()) return *it->second;
    auto entry = std::make_unique<ComponentType>();
    entry->name = name;
    entry->type = type;
    entry->create = std::move(create);
    // Taken before the move below, which leaves `entry` null.
    ComponentType* raw = entry.get();
    r.by_name[std::move(name)] = std::move(entry);
    r.by_type[type] = raw;
    return *raw;
}

const ComponentType* find(std::string_view name) {
    Registry& r = registry();
    auto it = r.by_name.find(name);
    return it == r.by_name.end() ? nullptr : it->second.get();
}

const ComponentType* of(std::type_index type) {
    Registry& r = registry();
    auto it = r.by_type.find(type);
    return it == r.by_type.end() ? nullptr : it->second;
}

std::vector<const ComponentType*> all() {
    std::vector<const ComponentType*> out;
    for (auto& [n, t] : registry().by_name) out.push_back(t.get());
    return out;
}

}  // namespace component_types
}  // namespace ff
