#pragma once
// Scene and template files (format: docs/formats.md).
//
// A file holds a list of root objects, each with its name, tag, layer, active
// flag, transform, components (type + field values) and children. Loading
// creates every object first, then resolves the object references of all
// fields, so a reference may point at an object later in the file. A bad
// file throws DataError: "<file>: object <path>: <Type>: field <f>: <what>".

#include "engine/core/world.h"
#include "engine/data/json_text.h"
#include "engine/data/reflection.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ff {

// Creates the objects of a scene or template document in `world` under
// `parent` (roots when nullptr); returns the roots in file order. `file` names
// the document in messages. Call inside a World creation batch.
std::vector<GameObject*> load_objects(World& world, const json& doc, const std::string& file,
                                      Transform* parent = nullptr);

// A document loaded many times (a template, a scene between levels). The
// first load reads it as load_objects does; once it has loaded whole, the
// next load makes a plan from it (keys sorted out, component types and field
// readers found) and that load and every later one follow the plan, so each
// copy only runs the field readers on the document's values. A copy made this way is the same object tree,
// and a bad value fails with the same message. The document must not change while kept.
class PreparedDocument {
public:
    PreparedDocument(std::shared_ptr<const json> doc, std::string file);
    PreparedDocument(PreparedDocument&&) noexcept;
    ~PreparedDocument();
    // A document from the text of a file: plainly valid text holding nothing
    // a load refuses (see scene_file.cpp) is read straight into its plan,
    // without a JSON document; any other text is parsed as read_json_file
    // parses it (an error names `path`) and loads as above. Either way every
    // load makes the same objects, or fails with the same message.
    static PreparedDocument read(std::string_view text, const std::string& path, std::string file);
    std::vector<GameObject*> load(World& world, Transform* parent = nullptr) const;
    // The JSON document; nullptr when the text was read straight into a plan.
    const std::shared_ptr<const json>& shared_document() const { return doc_; }
    const std::string& file() const { return file_; }
    bool holds_one_root() const;

    struct Plan;

private:
    std::shared_ptr<const json> doc_;
    std::string file_;
    mutable std::unique_ptr<const Plan> plan_;
    mutable bool loaded_whole_ = false;
};

// The live scene (every root, persistent ones too) in the scene-file format.
json dump_scene(const World& world);
// One object tree in the same format (a document with one root).
json dump_tree(const GameObject& root);

// A template made from a document with exactly one root object.
class JsonTemplate : public Template {
public:
    // DataError "<file>: a template holds exactly one root object ..." for any other document.
    JsonTemplate(std::string name, json doc, std::string file);
    JsonTemplate(std::string name, PreparedDocument doc);
    const std::string& name() const override { return name_; }
    GameObject& create(World& world, Transform* parent) const override;
    // The JSON document it was made from (nullptr for one read straight from text).
    const std::shared_ptr<const json>& document() const { return doc_.shared_document(); }

private:
    std::string name_;
    PreparedDocument doc_;
};

// Templates by name: assets/templates/<name>.json, else assets/Resources/<name>.json. Cached.
TemplateRef load_template_file(const std::string& name);
// The template stored in `file` (cached by file), named `name`.
TemplateRef load_template_at(const std::filesystem::path& file, const std::string& name);

// The build list assets/scenes/build.json: {"scenes": ["Main", ...]}; scene i is
// assets/scenes/<name>.json.
class SceneList : public SceneSource {
public:
    // Reads the build list under `scenes_dir`; DataError on a bad list.
    explicit SceneList(std::filesystem::path scenes_dir);
    int count() const override { return static_cast<int>(names_.size()); }
    std::string name(int build_index) const override { return names_.at(static_cast<size_t>(build_index)); }
    int index_of(const std::string& name) const;  // -1 when absent
    // Loads scene `build_index`; its file is parsed again only when it changed.
    void load(World& world, int build_index) override;

private:
    struct Scene {
        FileStamp stamp{};
        std::unique_ptr<PreparedDocument> doc;
    };
    std::filesystem::path dir_;
    std::vector<std::string> names_;
    std::unordered_map<std::string, Scene> scenes_;
};

// Installs the live-object copier (World::instantiate of a GameObject).
void install_object_copier();

}  // namespace ff
