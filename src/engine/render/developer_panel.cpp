/*
 * Draws the inspector's ImGui windows for one frame and writes edits straight back into the live
 * world. Inspector::draw goes through timing and the scene tree first, then the selected object,
 * then the registered pages, so a click in the tree shows its object in the same frame. Component
 * fields make a round trip through JSON: reflection writes a field to a value, edit_value offers a
 * widget that fits the value's kind, and a changed value is read back into the component. Between
 * frames the selection, the smoothed frame time and the process-wide page list are kept.
 */
#include "engine/render/developer_panel.h"

#include "engine/core/component_type.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/reflection.h"
#include "engine/render/mesh_renderer.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <string>

namespace ff {

namespace {

// Field values are shown as the dump writes them: references as paths.
class InspectorDump : public DumpContext {
public:
    // A null reference becomes JSON null, which edit_value shows as disabled text instead of an
    // input box.
    json object_ref(const GameObject* object) override {
        return object ? json(object->path()) : json(nullptr);
    }
    json template_ref(const Template* tpl) override { return tpl ? json(tpl->name()) : json(nullptr); }
};

// Edits never carry references (those fields are shown read-only).
class InspectorLoad : public LoadContext {
public:
    // When a field's read asks for an object, this throw leaves f.read; draw_selected catches it
    // and logs a warning, so the panel keeps drawing.
    void defer_object(const std::string& path, std::function<void(GameObject&)>) override {
        throw FieldError("object references are not edited in the inspector ('" + path + "')");
    }
    TemplateRef template_named(const std::string& name) override {
        throw FieldError("templates are not edited in the inspector ('" + name + "')");
    }
};

// Matches lower case only, anywhere in the name: clear_color counts, Color does not. edit_value
// asks this just for arrays of four numbers; a three-number colour gets plain drag fields.
bool is_colour(const std::string& name) {
    return name.find("color") != std::string::npos || name.find("colour") != std::string::npos;
}

// One field's editor. Returns the new value when it was changed this frame.
bool edit_value(const std::string& name, json& value) {
    // The kind of JSON value picks the widget. Each branch edits a local copy, so value stays
    // untouched until ImGui reports a change. The label is also the ImGui ID, so names must differ
    // within the caller's ID scope.
    const char* label = name.c_str();
    if (value.is_boolean()) {
        bool b = value.get<bool>();
        if (!ImGui::Checkbox(label, &b)) return false;
        value = b;
        return true;
    }
    // Integers are tested before is_number(), which is true for them too; in the other order they
    // would get the float drag and come back as floats.
    if (value.is_number_integer()) {
        int i = value.get<int>();
        if (!ImGui::InputInt(label, &i)) return false;
        value = i;
        return true;
    }
    if (value.is_number()) {
        float f = value.get<float>();
        if (!ImGui::DragFloat(label, &f, 0.05f)) return false;
        value = f;
        return true;
    }
    if (value.is_string()) {
        std::string s = value.get<std::string>();
        // With EnterReturnsTrue a change is reported when Enter is pressed, not on each keystroke.
        // ImGui holds the half-typed text meanwhile, so rebuilding s every frame does not lose it.
        if (!ImGui::InputText(label, &s, ImGuiInputTextFlags_EnterReturnsTrue)) return false;
        value = s;
        return true;
    }
    // Arrays of another length or with a non-number in them fall through to the read-only text at
    // the end, as do objects and null.
    const bool numbers = value.is_array() && value.size() >= 2 && value.size() <= 4 &&
                         std::all_of(value.begin(), value.end(), [](const json& x) { return x.is_number(); });
    if (numbers) {
        float v[4] = {0, 0, 0, 0};
        for (size_t i = 0; i < value.size(); ++i) v[i] = value[i].get<float>();
        bool changed = false;
        if (value.size() == 4 && is_colour(name)) changed = ImGui::ColorEdit4(label, v);
        else if (value.size() == 2) changed = ImGui::DragFloat2(label, v, 0.05f);
        else if (value.size() == 3) changed = ImGui::DragFloat3(label, v, 0.05f);
        else changed = ImGui::DragFloat4(label, v, 0.05f);
        if (!changed) return false;
        // Only the array's own elements are copied back, so [1, 2] stays two long although v has
        // four slots. They become floats even where they were integers.
        for (size_t i = 0; i < value.size(); ++i) value[i] = v[i];
        return true;
    }
    ImGui::TextDisabled("%s: %s", label, value.dump().c_str());
    return false;
}

std::vector<std::pair<std::string, InspectorPageSource>>& pages() {
    // A function-local static is built at the first call, so a page can be added even during
    // another source file's static initialisation.
    static std::vector<std::pair<std::string, InspectorPageSource>> list;
    return list;
}

}  // namespace

// A match swaps the source in place, so a replaced page keeps its position in the list. The title
// is also the window's name in draw_pages, and ImGui treats equal names as one window.
void add_inspector_page(std::string title, InspectorPageSource source) {
    for (auto& [name, existing] : pages())
        if (name == title) {
            existing = std::move(source);
            return;
        }
    pages().emplace_back(std::move(title), std::move(source));
}

const std::vector<std::pair<std::string, InspectorPageSource>>& inspector_pages() { return pages(); }

void Inspector::draw_pages(World& world) {
    // First-time positions cascade downwards: y is 8, 36, 64 and so on, and entries with an empty
    // source take no step.
    float y = 8;
    for (const auto& [title, source] : pages()) {
        if (!source) continue;
        InspectorPage page;
        // The source runs before ImGui::Begin, so an exception cannot leave a window open on
        // ImGui's stack. The failed page still gets its window, with the error as its one line.
        try {
            page = source(world);
        } catch (const std::exception& e) {
            page.lines = {std::string("this page failed: ") + e.what()};
        }
        ImGui::SetNextWindowPos(ImVec2(336, y), ImGuiCond_FirstUseEver);
        ImGui::SetNextWindowSize(ImVec2(560, 420), ImGuiCond_FirstUseEver);
        y += 28;
        if (ImGui::Begin(title.c_str())) {
            for (const std::string& line : page.lines) ImGui::TextUnformatted(line.c_str());
            int id = 0;
            for (const InspectorTable& table : page.tables) {
                // The tables of a page share the name "table", so the pushed number keeps their
                // ImGui IDs apart.
                ImGui::PushID(id++);
                if (!table.title.empty()) {
                    ImGui::Separator();
                    ImGui::TextUnformatted(table.title.c_str());
                }
                const int columns = static_cast<int>(table.columns.size());
                if (columns > 0 && ImGui::BeginTable("table", columns,
                                                     ImGuiTableFlags_Borders | ImGuiTableFlags_RowBg |
                                                         ImGuiTableFlags_SizingFixedFit)) {
                    for (const std::string& c : table.columns) ImGui::TableSetupColumn(c.c_str());
                    ImGui::TableHeadersRow();
                    for (const auto& row : table.rows) {
                        ImGui::TableNextRow();
                        for (int c = 0; c < columns; ++c) {
                            ImGui::TableSetColumnIndex(c);
                            // A row shorter than the headings leaves its last cells blank; texts
                            // beyond the last column are not drawn.
                            if (c < static_cast<int>(row.size())) ImGui::TextUnformatted(row[c].c_str());
                        }
                    }
                    ImGui::EndTable();
                }
                ImGui::PopID();
            }
        }
        // End must follow Begin even when Begin returned false for a collapsed window; EndTable,
        // in contrast, belongs only to a BeginTable that returned true.
        ImGui::End();
    }
}

void Inspector::draw(World& world, float frame_seconds) {
    const float ms = frame_seconds * 1000.0f;
    // The first frame seeds the average; later ones move it by a twentieth of the difference. An
    // average of 16 ms and a frame of 36 ms give 15.2 + 1.8 = 17 ms.
    frame_ms_average_ = frame_ms_average_ <= 0 ? ms : frame_ms_average_ * 0.95f + ms * 0.05f;

    ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(320, 420), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Inspector")) {
        ImGui::Text("frame %.2f ms (average %.2f ms, %.0f fps)", ms, frame_ms_average_,
                    frame_ms_average_ > 0 ? 1000.0f / frame_ms_average_ : 0.0f);
        ImGui::Text("scene %s, %zu objects, game time %.2f s", world.scene_name().c_str(),
                    world.objects().size(), world.time.time());
        ImGui::SliderFloat("time scale", &world.time.time_scale, 0.0f, 4.0f);
        if (ImGui::Button("pause")) world.time.time_scale = 0;
        ImGui::SameLine();
        if (ImGui::Button("normal")) world.time.time_scale = 1;
        ImGui::Separator();
        if (ImGui::BeginChild("tree")) {
            for (GameObject* root : world.roots()) draw_tree(*root);
        }
        ImGui::EndChild();
    }
    ImGui::End();

    if (GameObject* go = selected_.get()) {
        ImGui::SetNextWindowPos(ImVec2(8, 436), ImGuiCond_FirstUseEver);
        ImGui::SetNextWindowSize(ImVec2(320, 400), ImGuiCond_FirstUseEver);
        if (ImGui::Begin("Object")) draw_selected(*go);
        ImGui::End();
    }
    draw_pages(world);
}

void Inspector::select(GameObject* object) { selected_ = Ref<GameObject>(object); }

void Inspector::draw_tree(GameObject& object) {
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
    // TreeNodeEx still returns true for a leaf, so the TreePop below balances it like any other
    // open node.
    if (object.transform().child_count() == 0) flags |= ImGuiTreeNodeFlags_Leaf;
    if (selected_.get() == &object) flags |= ImGuiTreeNodeFlags_Selected;
    if (!object.active_in_hierarchy())
        ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyle().Colors[ImGuiCol_TextDisabled]);
    // The handle index serves as the ImGui ID, so objects with the same name open and close
    // separately. Passing the name through "%s" prints a percent sign in it as plain text.
    const bool open =
        ImGui::TreeNodeEx(reinterpret_cast<void*>(static_cast<uintptr_t>(object.handle_index())), flags, "%s",
                          object.name().c_str());
    if (!object.active_in_hierarchy()) ImGui::PopStyleColor();
    // A click on the arrow only opens or closes the node; a click elsewhere on the row selects the
    // object.
    if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) selected_ = Ref<GameObject>(object);
    if (open) {
        for (Transform* child : object.transform().children()) draw_tree(child->game_object());
        ImGui::TreePop();
    }
}

void Inspector::draw_selected(GameObject& go) {
    ImGui::Text("%s", go.path().c_str());
    bool active = go.active_self();
    if (ImGui::Checkbox("active", &active)) go.set_active(active);
    std::string name = go.name();
    if (ImGui::InputText("name", &name, ImGuiInputTextFlags_EnterReturnsTrue)) go.set_name(name);
    std::string tag = go.tag();
    if (ImGui::InputText("tag", &tag, ImGuiInputTextFlags_EnterReturnsTrue)) go.set_tag(tag);
    int layer = go.layer();
    if (ImGui::InputInt("layer", &layer)) go.set_layer(layer);

    Transform& t = go.transform();
    if (ImGui::CollapsingHeader("Transform", ImGuiTreeNodeFlags_DefaultOpen)) {
        // Copies are taken afresh each frame, and each setter runs only when its own widget
        // changed, so dragging the position does not write the rotation back through Euler angles.
        glm::vec3 p = t.local_position(), e = t.local_euler_angles(), s = t.local_scale();
        if (ImGui::DragFloat3("position", &p.x, 0.05f)) t.set_local_position(p);
        if (ImGui::DragFloat3("rotation", &e.x, 0.5f)) t.set_local_euler_angles(e);
        if (ImGui::DragFloat3("scale", &s.x, 0.05f)) t.set_local_scale(s);
    }

    InspectorDump dump;
    InspectorLoad load;
    int index = 0;
    for (const auto& c : go.components()) {
        if (c.get() == &t) continue;
        // Labels such as "enabled" repeat from component to component; the pushed index keeps
        // their widgets distinct.
        ImGui::PushID(index++);
        const ComponentType* type = c->type();
        const std::string title = type ? type->name : std::string("(unregistered component)");
        if (ImGui::CollapsingHeader(title.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) {
            bool enabled = c->enabled();
            if (ImGui::Checkbox("enabled", &enabled)) c->set_enabled(enabled);
            if (const FieldTable* table = type ? fields_of(*type) : nullptr) {
                for (const FieldInfo& f : table->fields) {
                    json value = f.write(c.get(), dump);
                    if (!edit_value(f.name, value)) continue;
                    // A value the field refuses costs a warning, not the frame: the loop goes on
                    // to the next field with the ImGui stack still balanced.
                    try {
                        f.read(c.get(), value, load);
                    } catch (const std::exception& e) {
                        log::warning("inspector: " + c->describe() + ": field " + f.name + ": " + e.what());
                    }
                }
            }
            // This edits the material directly, without the JSON round trip; &color.x is the start
            // of four consecutive floats.
            if (auto* mr = dynamic_cast<MeshRenderer*>(c.get()); mr && mr->material)
                ImGui::ColorEdit4("material color (shared)", &mr->material->color.x);
        }
        ImGui::PopID();
    }
}

}  // namespace ff
