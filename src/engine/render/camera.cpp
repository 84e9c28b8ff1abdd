/*
 * Converts between world space and screen pixels for a camera, and picks the main camera of a
 * world. While enabled, a camera is registered with the world's Renderer, which supplies both the
 * screen size used here and the list main_camera searches. The matrices are computed afresh on
 * each call, so a changed transform, field or screen size takes effect at once.
 */
#include "engine/render/camera.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/data/reflection.h"
#include "engine/render/renderer.h"

#include <glm/gtc/matrix_transform.hpp>

namespace ff {

void Camera::fields(FieldList<Camera>& f) {
    f.field("field_of_view", &Camera::field_of_view)
        .field("near_clip", &Camera::near_clip)
        .field("far_clip", &Camera::far_clip)
        .field("clear_color", &Camera::clear_color)
        .field("depth", &Camera::depth);
}

void Camera::on_enable() { world().system<Renderer>().add(*this); }
void Camera::on_disable() { world().system<Renderer>().remove(*this); }

glm::vec2 Camera::screen_size() const { return glm::vec2(world().system<Renderer>().screen_size()); }

float Camera::aspect() const {
    const glm::vec2 s = screen_size();
    return s.y > 0 ? s.x / s.y : 1.0f;
}

glm::mat4 Camera::view_matrix() const {
    // The inverse of the camera's placement without its scale: camera space
    // keeps the world's handedness, so +x stays right and +z is the view direction.
    const glm::mat4 placement =
        glm::translate(glm::mat4(1), transform().position()) * glm::mat4_cast(transform().rotation());
    return glm::inverse(placement);
}

glm::mat4 Camera::projection_matrix() const {
    return glm::perspectiveLH_NO(glm::radians(field_of_view), aspect(), near_clip, far_clip);
}

Ray Camera::screen_point_to_ray(glm::vec2 p) const {
    const glm::vec2 size = screen_size();
    // Pixel y runs down from the top: on an 800x600 screen (800, 0) gives (1, 1) and (400, 300)
    // gives (0, 0).
    const float ndc_x = size.x > 0 ? 2.0f * p.x / size.x - 1.0f : 0.0f;
    const float ndc_y = size.y > 0 ? 1.0f - 2.0f * p.y / size.y : 0.0f;
    const float tan_half = std::tan(glm::radians(field_of_view) * 0.5f);
    const glm::vec3 local(ndc_x * tan_half * aspect(), ndc_y * tan_half, 1.0f);  // on the plane z = 1
    const glm::quat r = transform().rotation();
    Ray ray;
    // local has z = 1, so scaling it by near_clip starts the ray on the near plane, not at the
    // camera.
    ray.origin = transform().position() + r * (local * near_clip);
    ray.direction = glm::normalize(r * local);
    return ray;
}

glm::vec3 Camera::world_to_screen_point(glm::vec3 w) const {
    const glm::vec4 view = view_matrix() * glm::vec4(w, 1);
    const glm::vec4 clip = projection_matrix() * view;
    const glm::vec2 size = screen_size();
    // clip.w equals view.z, so it vanishes for points level with the camera, where the divide
    // would blow up.
    if (std::abs(clip.w) < 1e-12f) return {size * 0.5f, view.z};
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    // z is the distance along the view direction; behind the camera it is negative and x and y
    // come out mirrored.
    return {(ndc.x + 1.0f) * 0.5f * size.x, (1.0f - ndc.y) * 0.5f * size.y, view.z};
}

Camera* main_camera(World& world) {
    Renderer* r = world.find_system<Renderer>();
    if (!r) return nullptr;
    Camera* best = nullptr;
    for (Camera* c : r->cameras()) {
        if (c->game_object().tag() == "MainCamera") return c;
        // Without a tagged camera the lowest depth wins, and the strict comparison keeps the
        // earlier one on a tie.
        if (!best || c->depth < best->depth) best = c;
    }
    return best;
}

}  // namespace ff
