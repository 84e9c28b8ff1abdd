#pragma once
// Field reflection: a component (or a plain record) declares its editable
// fields and the methods it answers once, and scene loading, the dump and the
// inspector all use that declaration.
//
//   class instantbox : public Behaviour {
//   public:
//       Ref<Text> numbertag;
//       int numbercointag = 0;
//       static void fields(FieldList<instantbox>& f) {
//           f.field("numbertag", &instantbox::numbertag)
//            .field("numbercointag", &instantbox::numbercointag)
//            .method("fightstart", &instantbox::fightstart);   // void() or void(const std::string&)
//       }
//   };
//   register_component<instantbox>("instantbox");   // once, at start-up
//
// A field's JSON form follows its C++ type (see FieldCodec below and
// docs/formats.md): numbers, strings, [x,y,z] vectors, rotations as Euler
// degrees [x,y,z], object references as paths within the same file ("Canvas/
// FightButton", null for none), templates by name, assets by path, arrays, and
// records that have their own `fields`. Object references are resolved after
// the whole file exists. Readers throw FieldError("expected ..."); the loader
// adds the file, object and field to the message.

#include "engine/core/component_type.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/template.h"
#include "engine/data/data_error.h"
#include "engine/data/fields.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

namespace ff {

using json = nlohmann::json;

// ===== Contexts ============================================================

// What a field reader may ask of the file being loaded.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    // Calls `assign` with the object at `path` (relative to the file's roots)
    // once the whole file exists; a path that names nothing is a DataError
    // naming `path`. `assign(nullptr)` is never called for a non-null path.
    virtual void defer_object(const std::string& path, std::function<void(GameObject&)> assign) = 0;
    // A template by name (assets/templates/<name>.json or Resources/<name>.json).
    virtual TemplateRef template_named(const std::string& name) = 0;
    // The fields being read, outermost first ("loot", "name"): for messages.
    // The names are those of the field tables, which outlive every load.
    std::vector<std::string_view> field_stack;
};

// What a field writer may ask of the dump being written.
class DumpContext {
public:
    virtual ~DumpContext() = default;
    virtual json object_ref(const GameObject* object) = 0;  // path, or null
    virtual json template_ref(const Template* tpl) = 0;     // name, or null
};

// ===== Assets ==============================================================
// Asset kinds (materials, clips, sprites, fonts) register a loader; loads are
// cached by path. Paths are relative to the assets folder, without extension
// where the loader adds one (a loader receives the full path it must open).
namespace assets {
using Loader = std::function<std::shared_ptr<Asset>(const std::string& path)>;
void register_loader(std::type_index type, std::string kind, Loader load);
// Cached; throws DataError("<kind> '<path>': <reason>").
std::shared_ptr<Asset> load(std::type_index type, const std::string& path);
template <class A> std::shared_ptr<A> load(const std::string& path) {
    return std::static_pointer_cast<A>(load(typeid(A), path));
}
template <class A>
void register_loader(std::string kind, std::function<std::shared_ptr<A>(const std::string&)> fn) {
    register_loader(typeid(A), std::move(kind),
                    [fn](const std::string& p) -> std::shared_ptr<Asset> { return fn(p); });
}
// Registers an asset made in code (e.g. a generated material) under a path.
void add(std::type_index type, const std::string& path, std::shared_ptr<Asset> asset);
void clear_cache();
}  // namespace assets

// ===== Field codecs ========================================================
// FieldCodec<V>::read(json, V&, LoadContext&) and ::write(const V&, DumpContext&).

// (FieldCodec is declared in engine/data/fields.h; a type without a codec is a
// compile error naming the type.)

template <class T> class FieldList;

template <class V>
concept HasFields = requires(FieldList<V>& f) {
    V::fields(f);
};

// Enumerations list their names once: template<> struct EnumNames<Channel> {
//   static constexpr std::array<std::pair<Channel, const char*>, 5> values{{...}}; };
// They read from a name or from the number.
template <class E> struct EnumNames;

namespace detail {
[[noreturn]] void field_error(const std::string& expected, const json& got);
std::string short_json(const json& j);
}  // namespace detail

template <> struct FieldCodec<bool> {
    static void read(const json& j, bool& v, LoadContext&) {
        if (!j.is_boolean()) detail::field_error("true or false", j);
        v = j.get<bool>();
    }
    static json write(bool v, DumpContext&) { return v; }
};

namespace detail {
// Whether the JSON number `j` fits in V without changing (a float beyond
// float's range, or an integer beyond V's, would not).
template <class V> bool fits(const json& j) {
    if constexpr (std::is_floating_point_v<V>) {
        const double d = j.get<double>();
        return std::isfinite(d) && std::abs(d) <= static_cast<double>(std::numeric_limits<V>::max());
    } else if (j.is_number_unsigned()) {
        return j.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<V>::max());
    } else {
        const std::int64_t n = j.get<std::int64_t>();
        return std::cmp_greater_equal(n, std::numeric_limits<V>::min()) &&
               std::cmp_less_equal(n, std::numeric_limits<V>::max());
    }
}
}  // namespace detail

template <class V> struct FieldCodec<V, std::enable_if_t<std::is_integral_v<V> && !std::is_same_v<V, bool>>> {
    static void read(const json& j, V& v, LoadContext&) {
        if (!j.is_number_integer()) detail::field_error("an integer", j);
        // Beyond the field's bits a number would be read as another one (4294967298 as 2).
        if (!detail::fits<V>(j))
            detail::field_error(std::string("a ") + std::to_string(8 * sizeof(V)) + "-bit " +
                                    (std::is_signed_v<V> ? "integer" : "unsigned integer"),
                                j);
        v = j.get<V>();
    }
    static json write(V v, DumpContext&) { return v; }
};

template <class V> struct FieldCodec<V, std::enable_if_t<std::is_floating_point_v<V>>> {
    static void read(const json& j, V& v, LoadContext&) {
        if (!j.is_number() || !detail::fits<V>(j)) detail::field_error("a number", j);
        v = j.get<V>();
    }
    static json write(V v, DumpContext&) { return v; }
};

template <> struct FieldCodec<std::string> {
    static void read(const json& j, std::string& v, LoadContext&) {
        if (!j.is_string()) detail::field_error("a string", j);
        v = j.get_ref<const std::string&>();
    }
    static json write(const std::string& v, DumpContext&) { return v; }
};

template <int N> struct VecCodec {
    using V = glm::vec<N, float, glm::defaultp>;
    static void read(const json& j, V& v, LoadContext&) {
        if (!j.is_array() || j.size() != N)
            detail::field_error("an array of " + std::to_string(N) + " numbers", j);
        for (int i = 0; i < N; ++i) {
            if (!j[i].is_number() || !detail::fits<float>(j[i]))
                detail::field_error("an array of " + std::to_string(N) + " numbers", j);
            v[i] = j[i].get<float>();
        }
    }
    static json write(const V& v, DumpContext&) {
        json a = json::array();
        for (int i = 0; i < N; ++i) a.push_back(v[i]);
        return a;
    }
};
template <> struct FieldCodec<glm::vec2> : VecCodec<2> {};
template <> struct FieldCodec<glm::vec3> : VecCodec<3> {};
template <> struct FieldCodec<glm::vec4> : VecCodec<4> {};  // also colours: [r, g, b, a] in 0..1

// Rotations: Euler degrees [x, y, z] (z, then x, then y).
template <> struct FieldCodec<glm::quat> {
    static void read(const json& j, glm::quat& q, LoadContext& ctx);
    static json write(const glm::quat& q, DumpContext&);
};

template <class E> struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static void read(const json& j, E& v, LoadContext&) {
        if (j.is_number_integer()) {
            for (auto& [value, name] : EnumNames<E>::values)
                if (static_cast<long long>(value) == j.get<long long>()) {
                    v = value;
                    return;
                }
        } else if (j.is_string()) {
            for (auto& [value, name] : EnumNames<E>::values)
                if (j.get_ref<const std::string&>() == name) {
                    v = value;
                    return;
                }
        }
        std::string names;
        for (auto& [value, name] : EnumNames<E>::values)
            names += (names.empty() ? "" : ", ") + std::string(name);
        detail::field_error("one of " + names, j);
    }
    static json write(E v, DumpContext&) {
        for (auto& [value, name] : EnumNames<E>::values)
            if (value == v) return name;
        return static_cast<long long>(v);
    }
};

// References to objects of the same file: a path, or null. A Ref to a
// component type names the object; its first component of that type is used.
template <class T> struct FieldCodec<Ref<T>> {
    static void read(const json& j, Ref<T>& r, LoadContext& ctx) {
        if (j.is_null()) {
            r = nullptr;
            return;
        }
        if (!j.is_string()) detail::field_error("an object path or null", j);
        const std::string path = j.get<std::string>();
        ctx.defer_object(path, [&r, path](GameObject& go) {
            if constexpr (std::is_same_v<T, GameObject>) {
                r = Ref<T>(go);
            } else {
                T* c = go.get_component<T>();
                if (!c) throw FieldError("object '" + path + "' has no " + component_name());
                r = Ref<T>(c);
            }
        });
    }
    static json write(const Ref<T>& r, DumpContext& ctx) {
        if constexpr (std::is_same_v<T, GameObject>) return ctx.object_ref(r.get());
        else return ctx.object_ref(r ? &r->game_object() : nullptr);
    }
    static std::string component_name() {
        const ComponentType* t = component_types::of(typeid(T));
        return t ? t->name : std::string("such component");
    }
};

template <> struct FieldCodec<TemplateRef> {
    static void read(const json& j, TemplateRef& t, LoadContext& ctx) {
        if (j.is_null()) {
            t = nullptr;
            return;
        }
        if (!j.is_string()) detail::field_error("a template name or null", j);
        t = ctx.template_named(j.get_ref<const std::string&>());
    }
    static json write(const TemplateRef& t, DumpContext& ctx) { return ctx.template_ref(t.get()); }
};

// Assets by path; null for none.
template <class A> struct FieldCodec<std::shared_ptr<A>, std::enable_if_t<std::is_base_of_v<Asset, A>>> {
    static void read(const json& j, std::shared_ptr<A>& a, LoadContext&) {
        if (j.is_null()) {
            a = nullptr;
            return;
        }
        if (!j.is_string()) detail::field_error("an asset path or null", j);
        try {
            a = assets::load<A>(j.get_ref<const std::string&>());
        } catch (const DataError& e) {
            throw FieldError(e.what());
        }
    }
    static json write(const std::shared_ptr<A>& a, DumpContext&) { return a ? json(a->path) : json(nullptr); }
};

template <class V> struct FieldCodec<std::vector<V>> {
    static void read(const json& j, std::vector<V>& v, LoadContext& ctx) {
        if (!j.is_array()) detail::field_error("an array", j);
        v.clear();
        v.resize(j.size());  // sized first: deferred references keep their address
        for (size_t i = 0; i < j.size(); ++i) {
            try {
                FieldCodec<V>::read(j[i], v[i], ctx);
            } catch (const FieldError& e) {
                throw FieldError("[" + std::to_string(i) + "]: " + e.what());
            }
        }
    }
    static json write(const std::vector<V>& v, DumpContext& ctx) {
        json a = json::array();
        for (const V& x : v) a.push_back(FieldCodec<V>::write(x, ctx));
        return a;
    }
};

// ===== Field tables ========================================================

struct FieldInfo {
    std::string name;
    std::function<void(void* owner, const json&, LoadContext&)> read;
    std::function<json(const void* owner, DumpContext&)> write;
};

struct FieldTable {
    std::vector<FieldInfo> fields;
    const FieldInfo* find(std::string_view name) const {
        for (const FieldInfo& f : fields)
            if (f.name == name) return &f;
        return nullptr;
    }
    // Reads every member of a JSON object onto `owner`: an unknown key or a
    // bad value throws FieldError naming the field.
    // Keys listed in `skip` are left to the caller.
    void read_all(void* owner, const json& j, LoadContext& ctx,
                  std::initializer_list<std::string_view> skip = {}) const;
    // Reads one field as read_all does (the same message on a bad value).
    static void read_one(const FieldInfo& f, void* owner, const json& value, LoadContext& ctx);
    json write_all(const void* owner, DumpContext& ctx) const;
};

template <class T> class FieldList {
public:
    template <class V, class B>
    requires std::is_base_of_v<B, T> FieldList& field(const char* name, V B::*member) {
        table_->fields.push_back(FieldInfo{name,
                                           [member](void* o, const json& j, LoadContext& ctx) {
                                               FieldCodec<V>::read(j, static_cast<T*>(o)->*member, ctx);
                                           },
                                           [member](const void* o, DumpContext& ctx) {
                                               return FieldCodec<V>::write(static_cast<const T*>(o)->*member,
                                                                           ctx);
                                           }});
        return *this;
    }
    template <class B>
    requires std::is_base_of_v<B, T> FieldList& method(const char* name, void (B::*fn)()) {
        if (methods_)
            (*methods_)[name] = [fn](Component& c, const std::string&) { (static_cast<T&>(c).*fn)(); };
        return *this;
    }
    template <class B>
    requires std::is_base_of_v<B, T> FieldList& method(const char* name, void (B::*fn)(const std::string&)) {
        if (methods_)
            (*methods_)[name] = [fn](Component& c, const std::string& a) { (static_cast<T&>(c).*fn)(a); };
        return *this;
    }
    template <class B>
    requires std::is_base_of_v<B, T> FieldList& method(const char* name, void (B::*fn)(std::string)) {
        if (methods_)
            (*methods_)[name] = [fn](Component& c, const std::string& a) { (static_cast<T&>(c).*fn)(a); };
        return *this;
    }

    explicit FieldList(FieldTable& table, std::map<std::string, ComponentType::Method, std::less<>>* methods)
        : table_(&table), methods_(methods) {}

private:
    FieldTable* table_;
    std::map<std::string, ComponentType::Method, std::less<>>* methods_;
};

// The field table of a record or component type (built once).
template <class T> const FieldTable& field_table() {
    static const FieldTable table = [] {
        FieldTable t;
        std::map<std::string, ComponentType::Method, std::less<>> unused;
        FieldList<T> list(t, &unused);
        if constexpr (HasFields<T>) T::fields(list);
        return t;
    }();
    return table;
}

// Records (plain structs with `static void fields(FieldList<S>&)`) read from
// and write to JSON objects.
template <class S> struct FieldCodec<S, std::enable_if_t<HasFields<S> && !std::is_base_of_v<Component, S>>> {
    static void read(const json& j, S& s, LoadContext& ctx) {
        if (!j.is_object()) detail::field_error("an object", j);
        field_table<S>().read_all(&s, j, ctx);
    }
    static json write(const S& s, DumpContext& ctx) { return field_table<S>().write_all(&s, ctx); }
};

// Registers a component type for scene files and engine messages.
template <class T> ComponentType& register_component(const std::string& name) {
    ComponentType& type =
        component_types::add(name, typeid(T), [] { return std::unique_ptr<Component>(new T()); });
    auto table = std::make_shared<FieldTable>();
    FieldList<T> list(*table, &type.methods);
    if constexpr (HasFields<T>) T::fields(list);
    type.fields = table;
    return type;
}

// The field table of a registered component type, or nullptr.
inline const FieldTable* fields_of(const ComponentType& type) {
    return static_cast<const FieldTable*>(type.fields.get());
}

}  // namespace ff
