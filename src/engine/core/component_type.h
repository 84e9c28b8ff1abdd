#pragma once
// The registry of component types by name: how scene files create them and
// how engine messages find the methods a behaviour answers.
//
// The data module fills it (data/reflection.h: register_component<T>), adding
// the field table used by scene loading, the dump and the inspector.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace ff {

class Component;

struct ComponentType {
    // An answer to an engine message or a button click, with one text argument
    // (empty when the caller has none).
    using Method = std::function<void(Component&, const std::string&)>;

    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    std::map<std::string, Method, std::less<>> methods;
    std::shared_ptr<const void> fields;  // owned by the data module's reflection

    const Method* method(std::string_view method_name) const;
};

namespace component_types {
// Adds (or returns the existing) entry for a C++ type under a name.
ComponentType& add(std::string name, std::type_index type,
                   std::function<std::unique_ptr<Component>()> create);
const ComponentType* find(std::string_view name);
const ComponentType* of(std::type_index type);
std::vector<const ComponentType*> all();  // by name
}  // namespace component_types

}  // namespace ff
