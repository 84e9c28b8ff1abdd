#include "game/level/materailctr.h"

#include "engine/data/reflection.h"

#include "engine/core/log.h"
#include "engine/core/world.h"

#include <algorithm>

namespace game {

namespace {
constexpr float kRate = 20.0f;    // share of the way covered per second of frame time
constexpr float kBeyond = 8.0f;   // the base aims this far past the flag
constexpr float kArrival = 0.3f;  // the advance ends this close short of the flag
}  // namespace

void materailctr::start() {
    if (!tr) {
        log::warning("base: " + describe() + " has no reference point; it advances from its own place");
        offset = glm::vec3(0);
        return;
    }
    offset = transform().position() - tr->position();
}

void materailctr::update() {
    glm::vec3 p = transform().position();
    if (go && p.z < v.z) {
        c = v + offset;
        c.y = p.y;
        c.z = v.z + offset.z + kBeyond;
        const float k = std::clamp(kRate * world().time.delta_time(), 0.0f, 1.0f);
        p = glm::mix(p, c, k);
        transform().set_position(p);
    }
    if (v.z > 0 && p.z >= v.z - kArrival) go = false;
}

void materailctr::fields(FieldList<materailctr>& f) {
    f.field("v", &materailctr::v)
        .field("offset", &materailctr::offset)
        .field("c", &materailctr::c)
        .field("go", &materailctr::go)
        .field("tr", &materailctr::tr);
}

}  // namespace game
