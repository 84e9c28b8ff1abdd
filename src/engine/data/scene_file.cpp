/*
 * Builds trees of game objects from JSON documents and writes live trees back to the same form.
 * FileLoader either walks parsed JSON, checking it as it goes, or follows a plan in which types
 * and fields are already looked up; PlanReader can make such a plan straight from text. References
 * between objects are only recorded while objects are created and are resolved once the whole tree
 * stands. PreparedDocument chooses the route, and templates, scenes and the object copier load
 * through it. Templates stay in caches for later copies.
 */
#include "engine/data/scene_file.h"

#include "engine/core/log.h"
#include "engine/data/asset_root.h"
#include "engine/data/json_quick.h"
#include "engine/data/json_text.h"

#include <deque>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <typeindex>
#include <unordered_map>

namespace ff {

namespace {

// ===== Paths inside a file ==================================================
// "Root/Child/Leaf"; "Name[2]" picks the third of same-named siblings;
// "#<slot>.<generation>" names a live object (used when copying live trees).

struct PathPart {
    // A view into the path being resolved, so a part must not outlive that string.
    std::string_view name;
    // Counts from 0 among the siblings of this name only; a segment without brackets means the
    // first of them.
    int index = 0;
};

// One segment of a path: "Name", or "Name[2]" (a bracket that holds no
// number leaves the segment whole as the name).
PathPart parse_segment(std::string_view seg) {
    // Starts as the whole segment with index 0, so a bracket that cannot be read needs no further
    // repair of the name.
    PathPart p{seg, 0};
    if (seg.size() > 2 && seg.back() == ']') {
        const size_t open = seg.rfind('[');
        if (open != std::string_view::npos) {
            try {
                // For "Leaf[2]" open is 4 and the size is 7, so one character from position 5,
                // "2", goes to stoi. The name is cut only after the number parsed: stoi throws on
                // "Leaf[a]" or on a number too large for int, and the name is then still whole.
                p.index = std::stoi(std::string(seg.substr(open + 1, seg.size() - open - 2)));
                p.name = seg.substr(0, open);
            } catch (...) {
                p.index = 0;
            }
        }
    }
    return p;
}

// The `part.index`-th of `candidates` named `part.name` (`object_of` gives a
// candidate's object).
template <class List, class Get>
GameObject* pick(const List& candidates, Get object_of, const PathPart& part) {
    int seen = 0;
    for (const auto& c : candidates) {
        GameObject* go = object_of(c);
        // The && stops at a different name, so seen counts namesakes only. Among A, B, A the part
        // "A[1]" passes over the first A and returns the third entry.
        if (go->name() == part.name && seen++ == part.index) return go;
    }
    return nullptr;
}

// Returns null when some segment has no match, and also for an empty path, since the loop then
// never runs. The paths that TreeDumper::object_ref writes are read here.
GameObject* resolve_path(const std::vector<GameObject*>& roots, const std::string& path) {
    if (!path.empty() && path[0] == '#') {
        unsigned slot = 0, gen = 0;
        if (std::sscanf(path.c_str(), "#%u.%u", &slot, &gen) != 2) return nullptr;
        // Both numbers have to agree with the slot table, and the range test comes first because
        // the slot is then used as an index. A slot that holds something other than a game object
        // gives null through the cast below.
        if (slot >= detail::slots().size() || detail::slots()[slot].generation != gen) return nullptr;
        return dynamic_cast<GameObject*>(detail::slots()[slot].object);
    }
    // Segment by segment, from the roots down through the children.
    std::string_view rest = path;
    // Null only until the first segment is found. "Tank/Gun[1]" looks for Tank among the roots,
    // then for the second Gun among Tank's children; after that first step at is the parent to
    // search.
    GameObject* at = nullptr;
    for (bool first = true; !rest.empty(); first = false) {
        const size_t slash = rest.find('/');
        const PathPart part = parse_segment(rest.substr(0, slash));
        // Without a further slash the rest becomes empty, which ends the loop after this segment.
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        at = first ? pick(
                         roots, [](GameObject* go) { return go; }, part)
                   : pick(
                         at->transform().children(), [](Transform* t) { return &t->game_object(); }, part);
        if (!at) return nullptr;
    }
    return at;
}

// The path segment of `go` among `siblings`, with an index when names repeat.
std::string segment(const GameObject& go, const std::vector<GameObject*>& siblings) {
    // The counterpart of parse_segment and pick: same counts all namesakes and mine is how many
    // stood before this object. For Wheel, Wheel, Lamp the second gives "Wheel[1]" and the last
    // plain "Lamp". Siblings must come in the order in which pick will see them.
    int same = 0, mine = 0;
    for (GameObject* s : siblings) {
        if (s->name() != go.name()) continue;
        if (s == &go) mine = same;
        ++same;
    }
    return same > 1 ? go.name() + "[" + std::to_string(mine) + "]" : go.name();
}

std::vector<GameObject*> children_of(const GameObject& go) {
    std::vector<GameObject*> out;
    for (Transform* c : go.transform().children()) out.push_back(&c->game_object());
    return out;
}

// ===== Loading ==============================================================

// ===== Plans ================================================================
// What a document says, sorted out once (from a document that has loaded
// whole, or straight from a file's text): the loader then skips the key
// dispatch and the look-ups of types and fields.

struct ComponentPlan {
    // Set from the registry by both plan makers, which go no further without a type, so
    // create_planned uses it without a test.
    const ComponentType* type = nullptr;
    std::shared_ptr<const void> table_owner;  // keeps the field readers alive
    bool disabled = false;
    // Both pointers are borrowed. The field belongs to the table that table_owner holds; the value
    // lies in the source document or in Plan::values, so one of those has to live as long as the
    // plan.
    std::vector<std::pair<const FieldInfo*, const json*>> fields;  // in the order of the document's keys
};

// An empty optional means the document did not give that member, and the new object or template
// copy then keeps what it has. That is different from a member written with a default value, which
// does replace a template's value.
struct ObjectPlan {
    std::optional<std::string> name;
    std::optional<std::string> from_template;  // the template's name
    std::optional<std::string> tag;
    std::optional<int> layer;
    std::optional<bool> active;
    std::optional<glm::vec3> position, scale;
    std::optional<glm::quat> rotation;
    const json* overrides = nullptr;
    std::vector<ComponentPlan> components;
    std::vector<ObjectPlan> children;
};

}  // namespace

struct PreparedDocument::Plan {
    std::vector<ObjectPlan> roots;
    // A deque because emplace_back leaves its earlier elements where they are. In a vector growth
    // would move them, and the pointers already stored in the plan would dangle. A plan made from
    // a parsed document leaves this empty and points into that document.
    std::deque<json> values;  // what a plan read from text points at (field values, overrides)
};

namespace {

// Objects may sit this many levels deep in a file; the loader recurses once per level.
constexpr int kMaxObjectDepth = 100;

// The members of an object description.
enum class ObjectKey {
    name,
    tag,
    layer,
    active,
    position,
    rotation,
    scale,
    components,
    children,
    from_template,
    overrides,
    // PlanReader uses these values as bit positions in an unsigned, here 0 to 11, so the list has
    // to stay shorter than the number of bits.
    unknown
};

// The length picks the candidates, so a key is compared with at most four names. The match is
// exact, and "Layer" is as unknown as a misspelling. A new key needs a case here, a slot in
// ObjectKeys, a place in ObjectPlan and handling in both loaders and in PlanReader.
ObjectKey object_key(std::string_view key) {
    switch (key.size()) {
        case 3:
            return key == "tag" ? ObjectKey::tag : ObjectKey::unknown;
        case 4:
            return key == "name" ? ObjectKey::name : ObjectKey::unknown;
        case 5:
            return key == "layer" ? ObjectKey::layer : key == "scale" ? ObjectKey::scale : ObjectKey::unknown;
        case 6:
            return key == "active" ? ObjectKey::active : ObjectKey::unknown;
        case 8:
            return key == "position"   ? ObjectKey::position
                   : key == "rotation" ? ObjectKey::rotation
                   : key == "children" ? ObjectKey::children
                   : key == "template" ? ObjectKey::from_template
                                       : ObjectKey::unknown;
        case 9:
            return key == "overrides" ? ObjectKey::overrides : ObjectKey::unknown;
        case 10:
            return key == "components" ? ObjectKey::components : ObjectKey::unknown;
        default:
            return ObjectKey::unknown;
    }
}

// Lists a loader fills and empties again, kept for the next loader: a
// template copied a thousand times would otherwise make them a thousand times.
template <class T> std::vector<std::vector<T>>& spare_lists() {
    // One store for each thread and element type, so taking and giving lists needs no lock.
    thread_local std::vector<std::vector<T>> spare;
    return spare;
}
template <class T> std::vector<T> take_list() {
    std::vector<std::vector<T>>& spare = spare_lists<T>();
    if (spare.empty()) return {};
    // What comes out is empty but still has its storage, because give_list cleared it before
    // keeping it.
    std::vector<T> list = std::move(spare.back());
    spare.pop_back();
    return list;
}
template <class T> void give_list(std::vector<T>&& list) {
    std::vector<std::vector<T>>& spare = spare_lists<T>();
    // A list without storage would save nobody an allocation, and the cap of 16 bounds what a deep
    // nest of loads can leave behind.
    if (list.capacity() == 0 || spare.size() >= 16) return;
    list.clear();
    spare.push_back(std::move(list));
}

// This is also the context that field readers call back into, to defer an object reference or to
// ask for a template. current_ and component_ tell those calls what is being filled in, so each
// step sets them before it reads fields. A loader serves one load, since the roots are moved out
// at its end.
class FileLoader : public LoadContext {
public:
    // `file` names the document in messages; it outlives the loader.
    FileLoader(World& world, const std::string& file)
        : world_(world), file_(file), roots_(take_list<GameObject*>()) {
        field_stack = take_list<std::string_view>();
    }
    ~FileLoader() override {
        // Returned even after a failed load; give_list clears whatever is left in it. After a
        // successful load the roots have moved to the caller, so there is normally no storage left
        // to give back for them.
        give_list(std::move(field_stack));
        give_list(std::move(roots_));
    }
    FileLoader(const FileLoader&) = delete;
    FileLoader& operator=(const FileLoader&) = delete;

    std::vector<GameObject*> load(const json& doc, Transform* parent) {
        // The order matters: reading a missing key of a const JSON object with [] is not allowed,
        // so contains has to answer first.
        if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array())
            fail("", "expected an object with an \"objects\" array");
        return whole([&] {
            for (const json& o : doc["objects"]) create_object(o, parent, true, 1);
        });
    }

    // Loads a document that loaded whole before by its plan.
    std::vector<GameObject*> load(const PreparedDocument::Plan& plan, Transform* parent) {
        // No level count is passed along here. A plan comes either from a document that
        // create_object has already accepted or from PlanReader, and both hold to the depth limit.
        return whole([&] {
            for (const ObjectPlan& o : plan.roots) create_planned(o, parent, true);
        });
    }

    // Makes the roots with `create_roots`, then resolves the references.
    template <class F> std::vector<GameObject*> whole(F&& create_roots) {
        // Creation and resolving share one try, so a reference that leads nowhere undoes the load
        // just like a bad value does.
        try {
            create_roots();
            resolve();
        } catch (...) {
            // Nothing of a bad file stays. A copy made while behaviours run
            // (a template copied from a click) may have woken parts: those go
            // at the end of the frame. The file's own error is what is thrown.
            for (GameObject* r : roots_) {
                // Removing the roots is enough, because the objects this loader makes below them
                // are their descendants. With a parent given, the parent itself is not in the list
                // and stays.
                try {
                    world_.discard(*r);
                } catch (const std::exception&) {
                    world_.destroy(*r);
                }
            }
            throw;
        }
        // A member is not moved by a plain return, so without std::move the list would be copied.
        return std::move(roots_);
    }

    // The plan of a document that has loaded whole (so every key, type and
    // field in it is known).
    std::unique_ptr<PreparedDocument::Plan> plan(const json& doc) {
        // The plan keeps pointers into doc, which therefore has to stay in place for as long as
        // the plan is used.
        auto p = std::make_unique<PreparedDocument::Plan>();
        for (const json& o : doc["objects"]) p->roots.push_back(plan_object(o));
        return p;
    }

    // A field may name an object that comes later in the file, so only the path and the setter are
    // kept until resolve. What a message needs is stored as well, since current_, component_ and
    // field_stack have moved on by then.
    void defer_object(const std::string& path, std::function<void(GameObject&)> assign) override {
        std::string field;
        // Nested fields are joined outermost first. A stack of "items" and "target" becomes
        // "items: field target", and resolve puts "field " in front of the first.
        for (const std::string_view f : field_stack) {
            if (!field.empty()) field += ": field ";
            field += f;
        }
        pending_.push_back({path, std::move(assign), current_, component_, std::move(field)});
    }

    TemplateRef template_named(const std::string& name) override {
        try {
            return load_template_file(name);
        } catch (const DataError& e) {
            // Turned into a FieldError so that the handler around the field reader catches it and
            // adds the object's path and the component's type.
            throw FieldError(e.what());
        }
    }

private:
    struct Pending {
        std::string path;
        std::function<void(GameObject&)> assign;
        GameObject* object;            // lives until the load ends
        const std::string* component;  // the registered type's name
        std::string field;
    };

    [[noreturn]] void fail(const std::string& object, const std::string& what) const {
        std::string msg = file_ + ": ";
        // The result reads "file: object path: what"; the object part is left out when there is no
        // object to name, as for a fault in the document itself.
        if (!object.empty()) msg += "object " + object + ": ";
        throw DataError(msg + what);
    }
    [[noreturn]] void fail(const GameObject* object, const std::string& what) const {
        fail(object ? object->path() : std::string(), what);
    }
    // The path of an object about to be made, for messages.
    static std::string path_under(const Transform* parent, const std::string& name) {
        return parent ? parent->game_object().path() + "/" + name : name;
    }

    // The members of one object description, found in a single pass.
    struct ObjectKeys {
        // A null pointer means the key is absent. The values stay in the document.
        const json *name = nullptr, *tag = nullptr, *layer = nullptr, *active = nullptr, *position = nullptr,
                   *rotation = nullptr, *scale = nullptr, *components = nullptr, *children = nullptr,
                   *from_template = nullptr, *overrides = nullptr;
    };

    // Gives the address of the member rather than its value, so one loop can store whatever key it
    // meets. Null means an unknown key: create_object reports it, while plan_object does not test
    // for it because its document has already loaded.
    static const json** slot_for(ObjectKeys& k, std::string_view key) {
        switch (object_key(key)) {
            case ObjectKey::name:
                return &k.name;
            case ObjectKey::tag:
                return &k.tag;
            case ObjectKey::layer:
                return &k.layer;
            case ObjectKey::active:
                return &k.active;
            case ObjectKey::position:
                return &k.position;
            case ObjectKey::rotation:
                return &k.rotation;
            case ObjectKey::scale:
                return &k.scale;
            case ObjectKey::components:
                return &k.components;
            case ObjectKey::children:
                return &k.children;
            case ObjectKey::from_template:
                return &k.from_template;
            case ObjectKey::overrides:
                return &k.overrides;
            case ObjectKey::unknown:
                break;
        }
        return nullptr;
    }

    template <class V> bool read_value(const json* j, const char* key, V& out, const GameObject* go) {
        // An absent key leaves out untouched, which is why callers fill it with the current value
        // first. A JSON null is not absent: it goes to the codec like any other value.
        if (!j) return false;
        try {
            FieldCodec<V>::read(*j, out, *this);
        } catch (const FieldError& e) {
            fail(go, std::string(key) + ": " + e.what());
        }
        return true;
    }

    // The name an object description gives itself, for messages before it exists.
    static std::string name_in(const json& o) {
        const auto it = o.find("name");
        return it != o.end() && it->is_string() ? it->get<std::string>() : std::string("?");
    }

    // Makes one object and all below it in a fixed order: the object, its own values, overrides,
    // components, then children. create_planned has to keep the same order, or a document could
    // load differently the second time.
    GameObject& create_object(const json& o, Transform* parent, bool is_root, int depth) {
        if (!o.is_object())
            fail(parent ? &parent->game_object() : nullptr,
                 "expected an object description, got " + detail::short_json(o));
        // Roots are level 1, so level 100 still loads and level 101 fails, before anything is
        // created for it.
        if (depth > kMaxObjectDepth)
            fail(path_under(parent, name_in(o)),
                 "children: objects nested deeper than " + std::to_string(kMaxObjectDepth) + " levels");
        ObjectKeys k;
        for (auto it = o.begin(); it != o.end(); ++it) {
            // All keys are sorted into slots before the object is created, so an unknown key is
            // reported without making the object, and the steps below do not depend on key order.
            const json** slot = slot_for(k, it.key());
            if (!slot)
                fail(path_under(parent, name_in(o)),
                     "unknown key \"" + log::excerpt(it.key(), 60) +
                         "\" (keys: name, tag, layer, active, "
                         "position, rotation, scale, components, children, template, overrides)");
            *slot = &it.value();
        }
        std::string name = "GameObject";
        if (k.name && !k.name->is_string())
            fail(path_under(parent, "?"), "name: expected a string, got " + detail::short_json(*k.name));
        if (k.name) name = k.name->get<std::string>();

        // For a copy the name passed here only serves error messages; a new object receives it
        // directly.
        GameObject& go = k.from_template ? from_template(*k.from_template, parent, name)
                                         : world_.create(std::move(name), parent);
        // Without a name in the file the copy keeps the one its template gave it, not the fallback
        // "GameObject".
        if (k.from_template && k.name) go.set_name(k.name->get<std::string>());
        // Listed as soon as it exists, so that a failure in any later step finds it and removes
        // it.
        if (is_root) roots_.push_back(&go);
        current_ = &go;
        // A copy of a template keeps the template's values unless the file
        // gives others.
        std::string tag;
        int layer = go.layer();
        bool active = go.active_self();
        glm::vec3 pos = go.transform().local_position(), scale = go.transform().local_scale();
        glm::quat rot = go.transform().local_rotation();
        // The tag is set only when given, while the values below are read over the current ones
        // and written back in any case.
        if (read_value(k.tag, "tag", tag, &go)) go.set_tag(std::move(tag));
        read_value(k.layer, "layer", layer, &go);
        read_value(k.active, "active", active, &go);
        read_value(k.position, "position", pos, &go);
        read_value(k.rotation, "rotation", rot, &go);
        read_value(k.scale, "scale", scale, &go);
        // The codec accepts any int it can read, so the range is tested here. PlanReader applies
        // the same limits.
        if (layer < 0 || layer > 31) fail(&go, "layer: expected 0..31, got " + std::to_string(layer));
        go.set_layer(layer);
        go.transform().set_local_position(pos);
        go.transform().set_local_rotation(rot);
        go.transform().set_local_scale(scale);
        // Done before components and children are added, so they join an object whose own active
        // flag is already final.
        go.set_active(active);

        // Applied before this file's own components are added, so overrides reach only what the
        // template brought along.
        if (k.overrides) {
            if (!k.from_template) fail(&go, "overrides: only a copy of a template has overrides");
            override_fields(go, *k.overrides);
        }
        if (k.components) {
            if (!k.components->is_array()) fail(&go, "components: expected an array");
            for (const json& c : *k.components) add_component(go, c);
        }
        if (k.children) {
            if (!k.children->is_array()) fail(&go, "children: expected an array");
            for (const json& child : *k.children) {
                create_object(child, &go.transform(), false, depth + 1);
                // The recursive call left current_ on the child or on something below it.
                current_ = &go;
            }
        }
        return go;
    }

    // Follows create_object without its checks: the document has loaded whole, so the lookups and
    // conversions here meet what they expect.
    ObjectPlan plan_object(const json& o) {
        ObjectKeys k;
        for (auto it = o.begin(); it != o.end(); ++it) *slot_for(k, it.key()) = &it.value();
        ObjectPlan p;
        if (k.name) p.name = k.name->get<std::string>();
        if (k.from_template) p.from_template = k.from_template->get<std::string>();
        p.overrides = k.overrides;
        if (k.tag) p.tag = k.tag->get<std::string>();
        const auto pre_read = [this](const json* j, auto& out) {
            if (!j) return;
            // The optional needs a value before the codec can write into it; the codec is chosen
            // by that value's type.
            out.emplace();
            FieldCodec<std::decay_t<decltype(*out)>>::read(*j, *out, *this);
        };
        pre_read(k.layer, p.layer);
        pre_read(k.active, p.active);
        pre_read(k.position, p.position);
        pre_read(k.rotation, p.rotation);
        pre_read(k.scale, p.scale);
        if (k.components)
            for (const json& c : *k.components) {
                ComponentPlan cp;
                cp.type = component_types::find(c.find("type")->get_ref<const std::string&>());
                cp.table_owner = cp.type->fields;
                const auto enabled = c.find("enabled");
                cp.disabled = enabled != c.end() && !enabled->get<bool>();
                // A type without a table can have had no keys but "type" and "enabled", or the
                // first load would have failed, so there is nothing to collect.
                if (const FieldTable* table = fields_of(*cp.type))
                    for (auto it = c.begin(); it != c.end(); ++it)
                        if (it.key() != "type" && it.key() != "enabled")
                            cp.fields.emplace_back(table->find(it.key()), &it.value());
                p.components.push_back(std::move(cp));
            }
        if (k.children)
            for (const json& child : *k.children) p.children.push_back(plan_object(child));
        return p;
    }

    // As create_object, from a plan: the same steps in the same order.
    GameObject& create_planned(const ObjectPlan& p, Transform* parent, bool is_root) {
        // Copied out of the plan, because the same plan serves further loads.
        std::string name = p.name ? *p.name : std::string("GameObject");
        GameObject& go = p.from_template ? from_template(*p.from_template, parent, name)
                                         : world_.create(std::move(name), parent);
        if (p.from_template && p.name) go.set_name(*p.name);
        if (is_root) roots_.push_back(&go);
        current_ = &go;
        if (p.tag) go.set_tag(*p.tag);
        Transform& t = go.transform();
        // What the plan leaves open falls back to the object's present value, so a template copy
        // keeps its own.
        go.set_layer(p.layer ? *p.layer : go.layer());
        const bool active = p.active ? *p.active : go.active_self();
        t.set_local_position(p.position ? *p.position : t.local_position());
        t.set_local_rotation(p.rotation ? *p.rotation : t.local_rotation());
        t.set_local_scale(p.scale ? *p.scale : t.local_scale());
        go.set_active(active);
        if (p.overrides) override_fields(go, *p.overrides);
        for (const ComponentPlan& c : p.components) {
            Component& added = go.add_component(c.type->create());
            if (c.disabled) added.set_enabled(false);
            // Set before any field is read, because defer_object stores it with each reference.
            component_ = &c.type->name;
            // A plan made from text has known field names but untested field values, so a value of
            // the wrong kind first shows up here.
            try {
                for (const auto& [field, value] : c.fields)
                    FieldTable::read_one(*field, &added, *value, *this);
            } catch (const FieldError& e) {
                fail(&go, c.type->name + ": " + e.what());
            }
            component_ = nullptr;
        }
        for (const ObjectPlan& child : p.children) {
            create_planned(child, &go.transform(), false);
            current_ = &go;
        }
        return go;
    }

    // A copy of the named template under `parent` (its own references are
    // resolved inside it). Templates that hold copies of themselves stop at
    // a depth of 16 with an error.
    GameObject& from_template(const json& name, Transform* parent, const std::string& shown) {
        // Only the parsed route needs this test; a plan already holds the name as a string.
        if (!name.is_string())
            fail(path_under(parent, shown),
                 "template: expected a template name, got " + detail::short_json(name));
        return from_template(name.get_ref<const std::string&>(), parent, shown);
    }
    GameObject& from_template(const std::string& name, Transform* parent, const std::string& shown) {
        // The copy's path, for messages only.
        const auto where = [&] { return path_under(parent, shown); };
        // Static because a nested template is loaded by a loader of its own, where a member would
        // start again at 0. Depths 0 to 15 go through, which allows 16 copies inside one another.
        static int depth = 0;
        if (depth >= 16)
            fail(where(), "template: copies nested more than 16 deep (a template that holds itself?)");
        ++depth;
        try {
            TemplateRef tpl = load_template_file(name);
            GameObject& go = tpl->create(world_, parent);
            --depth;
            return go;
        } catch (const DataError& e) {
            --depth;
            // Each level puts its own file and object in front of the inner message, so the text
            // leads from the outermost file down to the cause.
            fail(where(), std::string("template: ") + e.what());
        }
    }

    // {"Child/Path": {"Type": {field: value, ...}}}: fields of components
    // inside a template copy ("" is the copy's root).
    void override_fields(GameObject& go, const json& overrides) {
        if (!overrides.is_object()) fail(&go, "overrides: expected {\"child path\": {\"Type\": {fields}}}");
        for (auto it = overrides.begin(); it != overrides.end(); ++it) {
            // Other keys are looked up from the copy itself, so a path does not begin with the
            // copy's own name.
            Transform* at = it.key().empty() ? &go.transform() : go.transform().find(it.key());
            if (!at) fail(&go, "overrides: no child '" + it.key() + "' in the copy");
            GameObject& target = at->game_object();
            if (!it.value().is_object()) fail(&target, "overrides: expected {\"Type\": {fields}}");
            for (auto c = it.value().begin(); c != it.value().end(); ++c) {
                // A name that is not registered and a type this object lacks end alike: found
                // stays null and the message below names both the type and the object.
                const ComponentType* type = component_types::find(c.key());
                Component* found = nullptr;
                if (type)
                    for (auto& comp : target.components())
                        if (std::type_index(typeid(*comp)) == type->type) {
                            // The comparison is by exact type, so a derived component does not
                            // match its base. With two components of one type only the first can
                            // be overridden.
                            found = comp.get();
                            break;
                        }
                if (!found) fail(&target, "overrides: no " + c.key() + " on this object");
                const FieldTable* table = fields_of(*type);
                // References read below are then reported against the child that holds them. They
                // still resolve from this file's roots, not from inside the template, because they
                // go into this loader's pending_ list.
                current_ = &target;
                component_ = &type->name;
                try {
                    // Thrown inside the try so that it receives the same object and type prefix as
                    // an error from a field reader.
                    if (!table || !c.value().is_object()) throw FieldError("expected an object of fields");
                    table->read_all(found, c.value(), *this);
                } catch (const FieldError& e) {
                    fail(&target, c.key() + ": " + e.what());
                }
                component_ = nullptr;
                // Later entries and the caller work on the copy's root again.
                current_ = &go;
            }
        }
    }

    void add_component(GameObject& go, const json& c) {
        const auto type_it = c.is_object() ? c.find("type") : c.end();
        if (!c.is_object() || type_it == c.end() || !type_it->is_string())
            fail(&go, "components: expected {\"type\": name, ...fields}, got " + detail::short_json(c));
        const std::string& type_name = type_it->get_ref<const std::string&>();
        const ComponentType* type = component_types::find(type_name);
        if (!type) fail(&go, "unknown component type '" + log::excerpt(type_name, 60) + "'");
        // The component belongs to the object before its fields are read. If one of them fails,
        // the half-filled component goes when whole removes the root above it.
        Component& added = go.add_component(type->create());
        const auto enabled_it = c.find("enabled");
        if (enabled_it != c.end()) {
            if (!enabled_it->is_boolean()) fail(&go, type_name + ": enabled: expected true or false");
            // Only false has an effect; true is accepted and leaves the component as it was
            // created.
            if (!enabled_it->get<bool>()) added.set_enabled(false);
        }
        component_ = &type->name;
        try {
            // The two keys handled above are named so that the reader does not take them for
            // fields. A type without a table may have one key, or two when "enabled" is given; one
            // more is an error.
            if (const FieldTable* table = fields_of(*type))
                table->read_all(&added, c, *this, {"type", "enabled"});
            else if (c.size() > (enabled_it != c.end() ? 2u : 1u))
                throw FieldError("this type has no fields");
        } catch (const FieldError& e) {
            fail(&go, type_name + ": " + e.what());
        }
        component_ = nullptr;
    }

    // Runs after the last object is made, so a reference may point forwards, backwards or at its
    // own object.
    void resolve() {
        for (Pending& p : pending_) {
            // The path starts at the roots of this document, even when they were loaded under a
            // parent, so the parent's name is not part of it.
            GameObject* target = resolve_path(roots_, p.path);
            const std::string where = (p.component ? *p.component : std::string("?")) + ": " +
                                      (p.field.empty() ? "" : "field " + p.field + ": ");
            if (!target) fail(p.object, where + "no object '" + log::excerpt(p.path, 100) + "' in this file");
            try {
                // The setter may still refuse the object that was found, and the message then
                // names the field that asked for it.
                p.assign(*target);
            } catch (const FieldError& e) {
                fail(p.object, where + e.what());
            }
        }
        pending_.clear();
    }

    World& world_;
    const std::string& file_;
    // In document order, which is what an index such as "Crate[1]" on a root counts by.
    std::vector<GameObject*> roots_;
    std::vector<Pending> pending_;
    GameObject* current_ = nullptr;           // the object being filled in
    const std::string* component_ = nullptr;  // the component being filled in
};

// ===== Plans read from text ================================================
// A document's text read straight into the plan its load would follow,
// without the JSON document in between. It takes on only text the quick
// JSON reader reads whose every object, key, component type and field a load
// takes: at anything else (a fault, a repeated key, a layer out of range,
// ...) it gives up, and the text goes the way of every other document, so
// what it refuses fails as it always did. Values are read as the load reads
// them; field values are kept as JSON for the field readers.

// Codec reads of plain values (numbers, flags, vectors, text) ask nothing of the file.
class PlainValues : public LoadContext {
public:
    void defer_object(const std::string&, std::function<void(GameObject&)>) override {
        // A FieldError makes plain return false, and the whole text then goes to the document
        // reader.
        throw FieldError("an object reference is not a plain value");
    }
    TemplateRef template_named(const std::string&) override {
        throw FieldError("a template is not a plain value");
    }
};

// Each method returns false at the first thing it will not take, and its callers pass that up at
// once. The partly filled plan is then of no use, and PreparedDocument::read drops it. No message
// is made here, because the document route reports the fault.
class PlanReader {
public:
    // The text is needed only while reading: the plan holds its own strings and values and no
    // views into it.
    PlanReader(std::string_view text, PreparedDocument::Plan& plan) : in_(text), plan_(plan) {}

    // False when the text is to go to the document reader.
    bool document() {
        if (!in_.take('{')) return false;
        bool objects = false;
        for (bool closed = false; !closed;) {
            std::string_view key;
            if (!key_and_colon(key)) return false;
            if (key == "objects") {
                // A second "objects" is refused. In the text the document is depth 1, this array 2
                // and its objects 3, while in the tree these objects are level 1; the two limits
                // are counted apart.
                if (objects || !object_list(plan_.roots, 2, 1)) return false;
                objects = true;
            } else {
                json ignored;  // the load looks at nothing else, but it is JSON
                if (!in_.value(ignored, 1)) return false;
            }
            if (!in_.next_or_close('}', closed)) return false;
        }
        // A document without "objects" fails here, and so does one with more text after its
        // closing brace.
        return objects && in_.at_end();
    }

private:
    bool key_and_colon(std::string_view& key) { return in_.plain_string(key) && in_.take(':'); }

    // A string without escapes (what has them is left to the document reader).
    bool text(std::string& out) {
        std::string_view s;
        if (!in_.plain_string(s)) return false;
        // Copied, because the plan outlives the text that the view points into.
        out = s;
        return true;
    }
    // Any value, kept in the plan as JSON (a field value, overrides).
    bool kept_value(const json*& out, int depth) {
        // The address is stored before the value is read, which is fine because the entry no
        // longer moves.
        json& value = plan_.values.emplace_back();
        out = &value;
        return in_.value(value, depth);
    }

    // [description, ...] at `depth` in the text, the objects at `level` of the tree.
    bool object_list(std::vector<ObjectPlan>& out, int depth, int level) {
        if (!in_.take('[')) return false;
        if (in_.take(']')) return true;
        // The reference to the new entry stays good while object fills it: nested children go into
        // that entry's own list, so this one does not grow meanwhile.
        for (bool closed = false; !closed;)
            if (!object(out.emplace_back(), depth + 1, level) || !in_.next_or_close(']', closed))
                return false;
        return true;
    }

    template <class V> bool plain(V& out, int depth) {
        json j;
        // Goes through a JSON value and the loader's own codec, so that both routes accept the
        // same spellings and get the same result.
        if (!in_.value(j, depth)) return false;
        try {
            FieldCodec<V>::read(j, out, context_);
        } catch (const FieldError&) {
            return false;
        }
        return true;
    }

    // [x, y, z] of numbers, as FieldCodec<glm::vec3> reads it.
    bool vec3(glm::vec3& v, int depth) {
        if (depth + 1 > kMaxJsonDepth || !in_.take('[')) return false;
        // A comma is expected before the second and third number only. A shorter list fails on the
        // missing comma and a longer one on the closing bracket.
        for (int i = 0; i < 3; ++i)
            if ((i > 0 && !in_.take(',')) || !in_.float_number(v[i])) return false;
        return in_.take(']');
    }

    bool object(ObjectPlan& p, int depth, int level) {
        if (depth > kMaxJsonDepth || level > kMaxObjectDepth || !in_.take('{')) return false;
        // An empty description is a valid object: it gets the default name and keeps the values it
        // is created with.
        if (in_.take('}')) return true;
        unsigned seen = 0;
        for (bool closed = false; !closed;) {
            std::string_view key;
            if (!key_and_colon(key)) return false;
            const ObjectKey k = object_key(key);
            // One bit for each key already met. "layer" has value 2 and so bit 4; a second "layer"
            // finds that bit set and ends the read.
            const unsigned bit = 1u << static_cast<unsigned>(k);
            if (k == ObjectKey::unknown || (seen & bit) != 0) return false;
            seen |= bit;
            bool read = false;
            switch (k) {
                case ObjectKey::name:
                    read = text(p.name.emplace());
                    break;
                case ObjectKey::tag:
                    read = text(p.tag.emplace());
                    break;
                case ObjectKey::layer:
                    // A layer of 32 is readable but refused, so that create_object gets to report
                    // it.
                    read = plain(p.layer.emplace(), depth) && *p.layer >= 0 && *p.layer <= 31;
                    break;
                case ObjectKey::active:
                    read = plain(p.active.emplace(), depth);
                    break;
                case ObjectKey::position:
                    read = vec3(p.position.emplace(0.0f), depth);
                    break;
                case ObjectKey::rotation: {
                    glm::vec3 euler{0};
                    read = vec3(euler, depth);
                    // The file gives angles and the plan stores the quaternion, so later loads
                    // skip the conversion. After a failed read the value does not matter, since
                    // the method returns false below.
                    p.rotation = quat_from_euler(euler);
                    break;
                }
                case ObjectKey::scale:
                    read = vec3(p.scale.emplace(0.0f), depth);
                    break;
                case ObjectKey::components:
                    read = component_list(p.components, depth + 1);
                    break;
                case ObjectKey::children:
                    // Both counts go up by one here, for the text and for the tree.
                    read = object_list(p.children, depth + 1, level + 1);
                    break;
                case ObjectKey::from_template:
                    read = text(p.from_template.emplace());
                    break;
                case ObjectKey::overrides:
                    read = kept_value(p.overrides, depth);
                    break;
                case ObjectKey::unknown:
                    break;
            }
            if (!read || !in_.next_or_close('}', closed)) return false;
        }
        // Overrides without a template are refused once all keys are in, because "template" may
        // come after "overrides" in the text.
        return !p.overrides || p.from_template;
    }

    bool component_list(std::vector<ComponentPlan>& out, int depth) {
        if (depth > kMaxJsonDepth || !in_.take('[')) return false;
        if (in_.take(']')) return true;
        for (bool closed = false; !closed;)
            if (!component(out.emplace_back(), depth + 1) || !in_.next_or_close(']', closed)) return false;
        return true;
    }

    bool component(ComponentPlan& c, int depth) {
        if (depth > kMaxJsonDepth || !in_.take('{')) return false;
        std::string_view type;
        bool has_type = false, has_enabled = false, enabled = true;
        // One list serves all components, which works because components do not nest and the
        // entries are moved into the plan before the next one starts.
        fields_.clear();
        // An empty component has no type, so it cannot be taken, unlike an empty object.
        if (in_.take('}')) return false;
        for (bool closed = false; !closed;) {
            std::string_view key;
            if (!key_and_colon(key)) return false;
            bool read = false;
            if (key == "type") {
                read = !has_type && in_.plain_string(type);
                has_type = true;
            } else if (key == "enabled") {
                read = !has_enabled && plain(enabled, depth);
                has_enabled = true;
            } else {
                // A plain search for a repeated field. The names cannot be checked against the
                // type yet, since "type" may follow the fields.
                for (const auto& [name, value] : fields_)
                    if (name == key) return false;
                const json* value = nullptr;
                read = kept_value(value, depth);
                fields_.emplace_back(key, value);
            }
            if (!read || !in_.next_or_close('}', closed)) return false;
        }
        if (!has_type || !(c.type = component_types::find(type))) return false;
        c.table_owner = c.type->fields;
        c.disabled = !enabled;
        const FieldTable* table = fields_of(*c.type);
        // The same rule as in add_component: a type without a table takes no further keys.
        if (!table) return fields_.empty();
        // The load reads a component's fields in the order of the document's keys.
        std::sort(fields_.begin(), fields_.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        c.fields.reserve(fields_.size());
        for (const auto& [name, value] : fields_) {
            const FieldInfo* field = table->find(name);
            // An unknown field sends the text to the document reader, whose load then names it.
            if (!field) return false;
            c.fields.emplace_back(field, value);
        }
        return true;
    }

    QuickJsonReader in_;
    PreparedDocument::Plan& plan_;
    PlainValues context_;
    // The names are views into the text and are good only during the read; the plan keeps the
    // looked-up field instead.
    std::vector<std::pair<std::string_view, const json*>> fields_;  // of the component being read
};

// ===== Dumping ==============================================================

class TreeDumper : public DumpContext {
public:
    // The flag decides what a reference to an object outside the dumped roots becomes: a live
    // handle when true, null when false.
    TreeDumper(std::vector<const GameObject*> roots, bool live_refs_outside)
        : roots_(std::move(roots)), live_outside_(live_refs_outside) {}

    // Climbs from the object to a dumped root, gathering segments on the way, and then joins them
    // in reverse.
    json object_ref(const GameObject* go) override {
        if (!go) return nullptr;
        std::vector<std::string> segs;
        const GameObject* at = go;
        while (at) {
            const Transform* p = at->transform().parent();
            // Asked before the parent is looked at, because a dumped root can have a parent of its
            // own and the path has to stop below it.
            const bool is_root = std::find(roots_.begin(), roots_.end(), at) != roots_.end();
            if (is_root) {
                std::vector<GameObject*> rs;
                for (const GameObject* r : roots_) rs.push_back(const_cast<GameObject*>(r));
                // Indexed among the dumped roots only, because a later load resolves the path
                // against just these.
                segs.push_back(segment(*at, rs));
                break;
            }
            // The top was reached without meeting a dumped root, so no path within the document
            // leads to this object.
            if (!p) {
                at = nullptr;
                break;
            }
            segs.push_back(segment(*at, children_of(p->game_object())));
            at = &p->game_object();
        }
        if (!at) {  // outside the dumped trees
            if (!live_outside_) return nullptr;
            // Slot 12 with generation 3 becomes "#12.3", the form resolve_path reads back. It has
            // meaning only while the object lives.
            return "#" + std::to_string(go->handle_index()) + "." + std::to_string(go->handle_generation());
        }
        std::string path;
        // The segments were gathered from the leaf upwards: "Barrel", "Gun[1]", "Tank" gives
        // "Tank/Gun[1]/Barrel".
        for (auto it = segs.rbegin(); it != segs.rend(); ++it) path += (path.empty() ? "" : "/") + *it;
        return path;
    }

    json template_ref(const Template* tpl) override { return tpl ? json(tpl->name()) : json(nullptr); }

    // Writes an object in full. A template copy comes out as ordinary objects and components, with
    // no "template" or "overrides" key.
    json object(const GameObject& go) {
        json o;
        o["name"] = go.name();
        // Tag, layer and active are left out at these values. A load then keeps what a new object
        // has, so the values tested here have to match the state in which World::create makes one.
        if (go.tag() != "Untagged") o["tag"] = go.tag();
        if (go.layer() != 0) o["layer"] = go.layer();
        if (!go.active_self()) o["active"] = false;
        const Transform& t = go.transform();
        o["position"] = FieldCodec<glm::vec3>::write(t.local_position(), *this);
        o["rotation"] = FieldCodec<glm::quat>::write(t.local_rotation(), *this);
        o["scale"] = FieldCodec<glm::vec3>::write(t.local_scale(), *this);
        json comps = json::array();
        for (const auto& c : go.components()) {
            // The transform is among the components, but its values are already written as
            // position, rotation and scale.
            if (c.get() == &go.transform()) continue;
            const ComponentType* type = c->type();
            if (!type) continue;  // made in code without a registered type
            json cj = json::object();
            cj["type"] = type->name;
            if (!c->enabled()) cj["enabled"] = false;
            // The fields join "type" and "enabled" in one flat object, the shape in which
            // add_component reads them.
            if (const FieldTable* table = fields_of(*type)) cj.update(table->write_all(c.get(), *this));
            comps.push_back(std::move(cj));
        }
        if (!comps.empty()) o["components"] = std::move(comps);
        json kids = json::array();
        // Children already marked for destruction are left out, as dump_scene does for roots.
        for (const Transform* k : t.children())
            if (!k->game_object().is_being_destroyed()) kids.push_back(object(k->game_object()));
        if (!kids.empty()) o["children"] = std::move(kids);
        return o;
    }

    // Wraps the roots in the "objects" array that FileLoader::load expects, so a dump can be
    // loaded as it is.
    json document() {
        json objs = json::array();
        for (const GameObject* r : roots_) objs.push_back(object(*r));
        return json{{"objects", std::move(objs)}};
    }

private:
    std::vector<const GameObject*> roots_;
    bool live_outside_;
};

}  // namespace

// ===== Public API ===========================================================

std::vector<GameObject*> load_objects(World& world, const json& doc, const std::string& file,
                                      Transform* parent) {
    FileLoader loader(world, file);
    return loader.load(doc, parent);
}

json dump_scene(const World& world) {
    std::vector<const GameObject*> roots;
    for (const GameObject* r : world.roots())
        if (!r->is_being_destroyed()) roots.push_back(r);
    // References that leave the scene become null, since a live handle would mean nothing once the
    // document is saved.
    return TreeDumper(roots, false).document();
}

// The root may sit anywhere in a tree. References to its parents or siblings are outside the dump
// and become null.
json dump_tree(const GameObject& root) { return TreeDumper({&root}, false).document(); }

PreparedDocument::PreparedDocument(std::shared_ptr<const json> doc, std::string file)
    : doc_(std::move(doc)), file_(std::move(file)) {}

// Defined here, after Plan, so that the full type is known where a held plan is moved or
// destroyed.
PreparedDocument::PreparedDocument(PreparedDocument&&) noexcept = default;
PreparedDocument::~PreparedDocument() = default;

PreparedDocument PreparedDocument::read(std::string_view text, const std::string& path, std::string file) {
    auto plan = std::make_unique<Plan>();
    // The quick route is tried first. When it gives up, its plan is dropped and the same text is
    // parsed from the start, so no half-read state carries over.
    if (PlanReader(text, *plan).document()) {
        // There is no JSON document behind this one, so holds_one_root and load have to work from
        // the plan alone.
        PreparedDocument read(nullptr, std::move(file));
        read.plan_ = std::move(plan);
        return read;
    }
    std::string why;
    std::optional<json> doc = parse_json(text, why);
    // A parse error names the path on disk; errors during a load use the file name given for
    // messages.
    if (!doc) throw DataError(path + ": " + why);
    return PreparedDocument(std::make_shared<const json>(std::move(*doc)), std::move(file));
}

bool PreparedDocument::holds_one_root() const {
    // A document read by the quick route has only its plan to count.
    if (!doc_) return plan_->roots.size() == 1;
    const json& d = *doc_;
    // A malformed document answers false rather than throwing, which lets JsonTemplate report it
    // in its own words.
    return d.is_object() && d.contains("objects") && d["objects"].is_array() && d["objects"].size() == 1;
}

std::vector<GameObject*> PreparedDocument::load(World& world, Transform* parent) const {
    FileLoader loader(world, file_);
    // The plan is made when the document loads again, so a document loaded
    // once (a scene played one level) never pays for it.
    if (!plan_ && loaded_whole_) plan_ = FileLoader(world, file_).plan(*doc_);
    // With a parsed document the first load walks the JSON, the second makes the plan and uses it,
    // and later ones find it ready. A document read by the quick route comes here from the first
    // load on.
    if (plan_) return loader.load(*plan_, parent);
    std::vector<GameObject*> roots = loader.load(*doc_, parent);
    // Reached only when the load did not throw, so a plan is never made from a document whose
    // checks have not all passed.
    loaded_whole_ = true;
    return roots;
}

JsonTemplate::JsonTemplate(std::string name, json doc, std::string file)
    : JsonTemplate(std::move(name),
                   PreparedDocument(std::make_shared<const json>(std::move(doc)), std::move(file))) {}

JsonTemplate::JsonTemplate(std::string name, PreparedDocument doc)
    : name_(std::move(name)), doc_(std::move(doc)) {
    // Checked once here, so that create can take the first root of each load without looking.
    if (!doc_.holds_one_root())
        throw DataError(doc_.file() + ": a template holds exactly one root object in \"objects\"");
}

GameObject& JsonTemplate::create(World& world, Transform* parent) const {
    std::vector<GameObject*> roots = doc_.load(world, parent);
    GameObject& root = *roots.front();
    // The next FileLoader on this thread takes this list for its roots, so repeated copies need
    // not allocate a new one.
    give_list(std::move(roots));
    return root;
}

namespace {
// A template file as messages name it: from the folder that holds the assets
// ("assets/templates/Tank.json"). A file the assets path leads to by name
// alone is named without asking the disk.
std::string shown_name(const std::filesystem::path& file) {
    const std::filesystem::path base = asset_root().parent_path();
    // Compares the paths as text. With base /game, /game/assets/a.json gives assets/a.json. A
    // result that is empty or begins with ".." is not below the base by spelling alone, and only
    // then is the slower form used, which follows links on disk.
    if (file.is_absolute() && base.is_absolute())
        if (const std::filesystem::path rel = file.lexically_relative(base);
            !rel.empty() && *rel.begin() != "..")
            return rel.string();
    return std::filesystem::relative(file, base).string();
}
}  // namespace

TemplateRef load_template_at(const std::filesystem::path& file, const std::string& name) {
    // Keyed by the path as it is spelled. An entry is never replaced, so a file changed on disk
    // keeps giving the template first read, under the name its first caller used.
    static std::map<std::filesystem::path, TemplateRef> cache;
    if (auto it = cache.find(file); it != cache.end()) return it->second;
    const std::string shown = shown_name(file);
    auto tpl = std::make_shared<JsonTemplate>(
        name, PreparedDocument::read(read_text_file(file), file.string(), shown));
    // Stored only after reading succeeded, so a failed file is tried again at the next request.
    cache[file] = tpl;
    return tpl;
}

TemplateRef load_template_file(const std::string& name) {
    namespace fs = std::filesystem;
    // A template, once read, is kept for the whole run (as by file below), so
    // the name need not be looked up on disk again: scenes copy the same few
    // templates hundreds of times. The names are kept per assets folder.
    static std::string names_root;
    static std::unordered_map<std::string, TemplateRef> by_name;
    const fs::path& root = asset_root();
    // The same name may mean another file under another root, so a change of root empties the
    // names. The cache by path can stay, because its keys contain the root.
    if (root.native() != names_root) {
        by_name.clear();
        names_root = root.native();
    }
    if (auto it = by_name.find(name); it != by_name.end()) return it->second;
    // The templates folder wins over Resources when both hold the name, unlike
    // resources::load_template, which looks only in Resources.
    fs::path file = root / "templates" / (name + ".json");
    if (!fs::exists(file)) file = root / "Resources" / (name + ".json");
    if (!fs::exists(file))
        throw DataError("template '" + name + "': no file templates/" + name + ".json or Resources/" + name +
                        ".json under " + root.string());
    // Goes through the cache by path, so a Resources file asked for here and through
    // resources::load_template at the same path is one shared template.
    TemplateRef tpl = load_template_at(file, name);
    // Only names that were found are kept; a missing one is looked for on disk at each request.
    by_name.emplace(name, tpl);
    return tpl;
}

SceneList::SceneList(std::filesystem::path dir) : dir_(std::move(dir)) {
    const auto list_file = dir_ / "build.json";
    const json doc = read_json_file(list_file);
    if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array())
        throw DataError(list_file.string() + ": expected {\"scenes\": [names...]}");
    // The order of this list gives the build indices that load takes.
    for (const json& n : doc["scenes"]) {
        if (!n.is_string())
            throw DataError(list_file.string() + ": scenes: expected names, got " + detail::short_json(n));
        names_.push_back(n.get<std::string>());
    }
}

int SceneList::index_of(const std::string& name) const {
    // A linear search that returns the first match, so a name listed twice gives its lower index.
    for (size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name) return static_cast<int>(i);
    return -1;
}

void SceneList::load(World& world, int build_index) {
    // The checked at throws for an index outside the list. The -1 that index_of returns for an
    // unknown name becomes a huge unsigned value in the cast and is rejected too.
    const std::string& name = names_.at(static_cast<size_t>(build_index));
    const std::filesystem::path file = dir_ / (name + ".json");
    // The file is read again only when it changed (or cannot be looked at).
    const std::optional<FileStamp> stamp = file_stamp(file);
    Scene& scene = scenes_[name];
    if (!scene.doc || !stamp || scene.stamp != *stamp) {
        // Cleared before the read, so that if reading throws, the next call finds no document and
        // tries again instead of using the old one.
        scene.doc.reset();
        scene.doc = std::make_unique<PreparedDocument>(
            PreparedDocument::read(read_text_file(file), file.string(), "scene " + name));
        // The stamp was taken before the read. If the file changes in between, the stored stamp is
        // the older one and the next load reads again. Without a stamp an empty one is stored, but
        // a missing stamp forces a read anyway.
        scene.stamp = stamp.value_or(FileStamp{});
    }
    // An unchanged scene keeps its PreparedDocument, so replaying a level can use the plan made
    // from it.
    scene.doc->load(world);
}

void install_object_copier() {
    World::set_copier([](const GameObject& original) -> std::shared_ptr<const Template> {
        // References within the copied tree become paths and so point into the copy; references to
        // other objects stay live handles and point at the same objects as before. If such an
        // object is gone when the copy is made, resolve finds nothing and the load fails.
        json doc = TreeDumper({&original}, true).document();
        // A snapshot of the original at this moment. It enters neither template cache, so it lives
        // only as long as its holder keeps it.
        return std::make_shared<JsonTemplate>(original.name(), std::move(doc), "copy of " + original.path());
    });
}

}  // namespace ff
