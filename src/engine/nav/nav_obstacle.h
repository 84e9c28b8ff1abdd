#pragma once
// NavObstacle carves a box out of the nav mesh: a box of `size` (local units,
// scaled and rotated with the object) centred on the object. Ground under it,
// and ground whose headroom (agent_height) it reaches, is not walkable, and
// agents keep agent_radius away from its outline. Like the ground, it takes
// effect at the next build (scene load or NavMeshWorld::build()).

#include "engine/core/component.h"

#include <glm/glm.hpp>

namespace ff {

template <class T> class FieldList;

class NavObstacle : public Component {
public:
    glm::vec3 size{1, 1, 1};  // local units

    static void fields(FieldList<NavObstacle>& f);

protected:
    void on_enable() override;
};

}  // namespace ff
