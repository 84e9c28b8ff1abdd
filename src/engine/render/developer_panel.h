#pragma once
// Inspector (the developer panel): the developer inspector's windows (F1 in a windowed run), drawn
// with Dear ImGui between ImGui::NewFrame() and ImGui::Render() by the window
// backend, which owns the ImGui context and its SDL2 and OpenGL3 backends.
//
// It shows the frame time, the time scale (editable), the scene tree (click
// an object to select it) and, for the selected object, its name, tag,
// layer, active flag, transform and every component's fields through the
// reflection (engine/data/reflection.h). Numbers, flags, text, vectors and
// colours are edited in place; a MeshRenderer also shows its shared
// material's colour (editing it recolours every user of the material).
// References to objects are shown, not edited. Main thread only.

#include "engine/core/object.h"

#include <functional>
#include <string>
#include <vector>

namespace ff {

class GameObject;
class World;

// ===== Pages from other modules ==============================================
// A module the engine does not know (the ad module's ad inspector) adds a page
// to the developer panel: a window of its own, shown while the panel is open,
// whose content the module builds afresh every frame as plain lines and tables.
// A page only reads: nothing drawn here can change what it shows.
struct InspectorTable {
    std::string title;                           // header above the table
    std::vector<std::string> columns;            // column headings
    std::vector<std::vector<std::string>> rows;  // one text per column
};
struct InspectorPage {
    std::vector<std::string> lines;      // text lines first
    std::vector<InspectorTable> tables;  // then the tables, in order
};
using InspectorPageSource = std::function<InspectorPage(World& world)>;
// Adds the page `title` (process-wide, at start-up); a page of the same title
// is replaced.
void add_inspector_page(std::string title, InspectorPageSource source);
// The pages added so far, in the order first added.
const std::vector<std::pair<std::string, InspectorPageSource>>& inspector_pages();

class Inspector {
public:
    // Draws one frame of the inspector for `world`; `frame_seconds` is the
    // real time of the last frame.
    void draw(World& world, float frame_seconds);
    // The object whose components are shown (clicking in the tree sets it).
    void select(GameObject* object);
    GameObject* selected() const { return selected_.get(); }

private:
    void draw_tree(GameObject& object);
    void draw_selected(GameObject& object);
    void draw_pages(World& world);

    Ref<GameObject> selected_;
    float frame_ms_average_ = 0;
};

}  // namespace ff
