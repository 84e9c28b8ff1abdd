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

namespace ff {

class GameObject;
class World;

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

    Ref<GameObject> selected_;
    float frame_ms_average_ = 0;
};

}  // namespace ff
