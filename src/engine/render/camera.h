#pragma once
// Camera: a perspective view of the world from its object's transform,
// looking along the object's forward (+z), with +x on the right of the screen
// and +y up. The world is left-handed (x right, y up, z forward), so nothing
// is mirrored: a point at +x in front of a camera that looks along +z appears
// right of the screen's centre.
//
// Screen points are window pixels with the origin at the TOP-LEFT corner and
// y growing downwards (the input module's convention). The screen size is the
// Renderer's (the window's size, or 540 x 960 in a headless run), so the ray
// and projection math works without a window.
//
// Scene files: { "type": "Camera", "field_of_view": 60, "clear_color": [0.5, 0.7, 0.9, 1] }

#include "engine/core/component.h"
#include "engine/data/fields.h"

#include <glm/glm.hpp>

namespace ff {

class World;

// A half-line: origin and unit direction, world space.
struct Ray {
    glm::vec3 origin{0};
    glm::vec3 direction{0, 0, 1};
    glm::vec3 point_at(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
public:
    float field_of_view = 60.0f;  // vertical, degrees
    float near_clip = 0.3f;       // metres in front of the camera
    float far_clip = 1000.0f;
    glm::vec4 clear_color{0.53f, 0.73f, 0.92f, 1.0f};  // the sky behind everything
    int depth = 0;  // among untagged cameras, the lowest depth is the main one

    // The ray from the camera through screen point (x, y) in pixels. It starts
    // on the near plane; its direction is unit length.
    Ray screen_point_to_ray(glm::vec2 screen_point) const;
    Ray screen_point_to_ray(float x, float y) const { return screen_point_to_ray({x, y}); }
    // Where a world point appears: x and y in pixels (top-left origin), z its
    // distance in front of the camera along the view direction (negative: behind).
    glm::vec3 world_to_screen_point(glm::vec3 world_point) const;

    // Matrices. View: world to camera space (x right, y up, z forward);
    // projection: camera space to clip space (OpenGL depth range -1..1).
    glm::mat4 view_matrix() const;
    glm::mat4 projection_matrix() const;
    float aspect() const;           // screen width / height
    glm::vec2 screen_size() const;  // pixels, from the Renderer

    static void fields(FieldList<Camera>& f);

protected:
    void on_enable() override;
    void on_disable() override;
};

// The camera the scene is seen through: the first enabled camera on an active
// object tagged "MainCamera", else the enabled camera with the lowest depth
// (the first made among equals); nullptr when there is none.
Camera* main_camera(World& world);

}  // namespace ff
