#pragma once
// A world with a screen canvas, and helpers to place elements on it.

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/joystick.h"
#include "engine/ui/mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/toast.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_types.h"

#include <gtest/gtest.h>

namespace fftest {

constexpr float kStep = 1.0f / 60.0f;

class UiTest : public ::testing::Test {
protected:
    UiTest() {
        static const bool registered = (ff::register_ui_types(), true);
        (void)registered;
    }

    ff::World world;
    ff::UiSystem& ui() { return world.system<ff::UiSystem>(); }
    ff::Input& input() { return world.system<ff::Input>(); }

    // A root screen canvas; with a reference size, a scaler matching width
    // or height by `match`.
    ff::Canvas& make_canvas(glm::vec2 reference = {0, 0}, float match = 0, std::string name = "Canvas") {
        ff::GameObject& go = world.create(std::move(name));
        go.add_component<ff::RectTransform>();
        if (reference.x > 0) {
            auto& s = go.add_component<ff::CanvasScaler>();
            s.ui_scale_mode = ff::CanvasScaleMode::ScaleWithScreenSize;
            s.reference_resolution = reference;
            s.match_width_or_height = match;
        }
        return go.add_component<ff::Canvas>();
    }

    // An element under `parent` with anchors, pivot, position and size.
    ff::RectTransform& make_rect(ff::GameObject& parent, const std::string& name, glm::vec2 anchor_min,
                                 glm::vec2 anchor_max, glm::vec2 size_delta, glm::vec2 position = {0, 0},
                                 glm::vec2 pivot = {0.5f, 0.5f}) {
        ff::GameObject& go = world.create(name, &parent.transform());
        auto& rt = go.add_component<ff::RectTransform>();
        rt.anchor_min = anchor_min;
        rt.anchor_max = anchor_max;
        rt.size_delta = size_delta;
        rt.anchored_position = position;
        rt.pivot = pivot;
        return rt;
    }

    // A button with an image, centred at `centre` canvas units from the
    // parent's lower-left corner; counts its clicks.
    ff::Button& make_button(ff::GameObject& parent, const std::string& name, glm::vec2 centre, glm::vec2 size,
                            int* clicks) {
        ff::RectTransform& rt = make_rect(parent, name, {0, 0}, {0, 0}, size, centre);
        rt.game_object().add_component<ff::Image>();
        auto& b = rt.game_object().add_component<ff::Button>();
        if (clicks) b.on_click.add([clicks] { ++*clicks; });
        return b;
    }

    // Pointer down / up at a pixel, then one frame.
    void press(glm::vec2 px) {
        input().pointer_event(px, true);
        world.step(kStep);
    }
    void release(glm::vec2 px) {
        input().pointer_event(px, false);
        world.step(kStep);
    }
};

}  // namespace fftest
