#pragma once
// NavWalkable marks the ground agents walk on: a box of `size` (local units,
// so the object's scale and rotation apply) centred on the object; its top
// face is walkable where it is flat enough (agent_max_slope). A size.y of 0
// makes a plane. The nav mesh is made from the active walkables when a scene
// loads, or when NavMeshWorld::build() is called; moving a walkable later
// changes nothing until the next build.

#include "engine/core/component.h"

#include <glm/glm.hpp>

namespace ff {

template <class T> class FieldList;

class NavWalkable : public Component {
public:
    glm::vec3 size{10, 0, 10};  // local units; the default matches a 10 x 10 plane

    static void fields(FieldList<NavWalkable>& f);

protected:
    void on_enable() override;
};

}  // namespace ff
