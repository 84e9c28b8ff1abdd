/*
 * Moves values between JSON and the fields of C++ objects, and keeps loaded assets by type and
 * path. A field table finds the entry for each JSON key and calls its stored reader, which may
 * come back here for nested records or for assets. Errors gather context on the way out, as each
 * level puts its field name in front. Loaders must be registered before the first load of their
 * type; assets added by hand need none.
 */
#include "engine/data/reflection.h"

#include "engine/core/transform.h"
#include "engine/data/json_text.h"

#include <algorithm>
#include <unordered_map>

namespace ff {

namespace detail {

std::string short_json(const json& j) { return json_excerpt(j, 40); }

void field_error(const std::string& expected, const json& got) {
    throw FieldError("expected " + expected + ", got " + short_json(got));
}

}  // namespace detail

void FieldCodec<glm::quat>::read(const json& j, glm::quat& q, LoadContext& ctx) {
    glm::vec3 euler{0};
    try {
        // Read into a local first, so a bad element leaves `q` as it was.
        FieldCodec<glm::vec3>::read(j, euler, ctx);
    } catch (const FieldError&) {
        detail::field_error("Euler angles in degrees [x, y, z]", j);
    }
    q = quat_from_euler(euler);
}

json FieldCodec<glm::quat>::write(const glm::quat& q, DumpContext& ctx) {
    return FieldCodec<glm::vec3>::write(euler_from_quat(q), ctx);
}

// Goes by the keys in `j`, not by the table: a field the JSON omits keeps its present value.
// Fields read before a bad one stay changed.
void FieldTable::read_all(void* owner, const json& j, LoadContext& ctx,
                          std::initializer_list<std::string_view> skip) const {
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (std::find(skip.begin(), skip.end(), it.key()) != skip.end()) continue;
        const FieldInfo* f = find(it.key());
        if (!f) {
            std::string known;
            for (const FieldInfo& k : fields) known += (known.empty() ? "" : ", ") + k.name;
            throw FieldError("field " + it.key() +
                             ": no such field (fields: " + (known.empty() ? "none" : known) + ")");
        }
        read_one(*f, owner, it.value(), ctx);
    }
}

// Nested records build the message from inside out, such as "field loot: field name: expected a
// string, got 3".
void FieldTable::read_one(const FieldInfo& f, void* owner, const json& value, LoadContext& ctx) {
    ctx.field_stack.push_back(f.name);
    try {
        f.read(owner, value, ctx);
    } catch (const FieldError& e) {
        ctx.field_stack.pop_back();
        throw FieldError("field " + f.name + ": " + e.what());
    }
    ctx.field_stack.pop_back();
}

json FieldTable::write_all(const void* owner, DumpContext& ctx) const {
    json out = json::object();
    for (const FieldInfo& f : fields) out[f.name] = f.write(owner, ctx);
    return out;
}

namespace assets {
namespace {
struct Kind {
    std::string name;
    Loader load;
};
// The assets of one kind by path. There are a few kinds, found by a look
// along the list; a path is found by its hash.
using Cache = std::unordered_map<std::string, std::shared_ptr<Asset>>;
struct Registry {
    std::unordered_map<std::type_index, Kind> kinds;
    std::vector<std::pair<std::type_index, Cache>> caches;
    Cache& cache_of(std::type_index type) {
        for (auto& [kind, cache] : caches)
            if (kind == type) return cache;
        // Growing the vector may move the other caches, so a reference got earlier must not be
        // used after this.
        return caches.emplace_back(type, Cache{}).second;
    }
};
Registry& registry() {
    static Registry r;
    return r;
}
}  // namespace

void register_loader(std::type_index type, std::string kind, Loader load) {
    registry().kinds[type] = Kind{std::move(kind), std::move(load)};
}

std::shared_ptr<Asset> load(std::type_index type, const std::string& path) {
    Registry& r = registry();
    Cache& cache = r.cache_of(type);
    // Looked up before the loader, so an asset put in by `add` is found even when its type has
    // none.
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    auto kind = r.kinds.find(type);
    if (kind == r.kinds.end()) throw DataError("asset '" + path + "': no loader for its kind");
    std::shared_ptr<Asset> a;
    try {
        a = kind->second.load(path);
    } catch (const DataError&) {
        // A nested load's error already names its asset.
        throw;
    } catch (const std::exception& e) {
        throw DataError(kind->second.name + " '" + path + "': " + e.what());
    }
    if (!a) throw DataError(kind->second.name + " '" + path + "': could not be loaded");
    a->path = path;
    r.cache_of(type)[path] = a;  // found again: a loader may have loaded assets of a new kind
    return a;
}

// Replaces an asset cached under the same path; `asset` must not be null.
void add(std::type_index type, const std::string& path, std::shared_ptr<Asset> asset) {
    asset->path = path;
    registry().cache_of(type)[path] = std::move(asset);
}

// Loaders stay registered, and assets still held elsewhere live on.
void clear_cache() { registry().caches.clear(); }

}  // namespace assets
}  // namespace ff
