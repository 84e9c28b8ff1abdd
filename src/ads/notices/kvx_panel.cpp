/*
 * Fits a notice panel to the running store build and the screen, and closes it again. Adapt()
 * picks the config first, because the sprites, the text and the later set_margins() call of a
 * concrete panel depend on that choice. Without a config the panel is still scaled, but its
 * template look, text and margins stay.
 */
#include "ads/notices/kvx_panel.h"

#include "ads/service/vanto_ad_manager.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/reflection.h"
#include "engine/render/camera.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace ads {

// The index is a position in the list, so the order of the entries matters. NONE gives 4: a list
// of four entries then yields nullptr, a list of five its last entry.
std::shared_ptr<KVXPanelConfig>
KVXPanel::config_for(Channel channel, const std::vector<std::shared_ptr<KVXPanelConfig>>& list) {
    int index = -1;
    switch (channel) {
        case Channel::HUAWEI:
            index = 0;
            break;
        case Channel::XIAOMI:
            index = 1;
            break;
        case Channel::VIVO:
            index = 2;
            break;
        case Channel::OPPO:
            index = 3;
            break;
        case Channel::NONE:
            index = 4;
            break;  // the game's own notice, when the list has one
    }
    if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
    return list[static_cast<size_t>(index)];
}

// On a 1920x1080 screen with a host of the same size, a picture 600 high has the target 918 and
// gets 1.53. On a 1080x1920 one, a picture 720 wide has the target 864 and gets 1.2. The test for
// a size above 0 avoids a division by zero.
float KVXPanel::fit_scale(glm::vec2 screen, glm::vec2 host, glm::vec2 picture) {
    if (screen.x > screen.y) {
        const float target = 0.85f * host.y;
        return picture.y > 0 && picture.y < target ? target / picture.y : 1.0f;
    }
    const float target = 0.8f * host.x;
    return picture.x > 0 && picture.x < target ? target / picture.x : 1.0f;
}

void KVXPanel::Adapt() {
    const auto manager = VantoAdManager::Instance();
    const Channel channel = manager ? manager->channel : Channel::NONE;
    config = config_for(channel, configs);
    world().dont_destroy_on_load(game_object());

    ff::Image* picture = panel.get();
    if (picture && config && config->panel) {
        picture->sprite = config->panel;
        // The native size has to be set before the fit below, which measures the rect to compute
        // the scale.
        picture->set_native_size();
    }
    if (picture) {
        const glm::vec2 screen = ff::ui::screen_size(world());
        const ff::GameObject* host = world().find("KVXTools");
        const glm::vec2 host_size =
            host ? ff::ui::placement_of(host->transform()).local.size() : glm::vec2(screen);
        auto* rt = picture->game_object().get_component<ff::RectTransform>();
        const glm::vec2 size = rt ? rt->rect().size() : glm::vec2(0);
        const float s = fit_scale(screen, host_size, size);
        // A factor of 1 leaves whatever scale the template gave the picture.
        if (s != 1.0f) picture->transform().set_local_scale({s, s, 1});
    }
    if (!config) return;
    if (ff::Text* text = content.get()) {
        text->color = config->color == KVXWordColor::WHITE ? glm::vec4(1, 1, 1, 1) : glm::vec4(0, 0, 0, 1);
        text->text = config->content;
    }
    if (ff::Image* button = close.get(); button && config->close) {
        button->sprite = config->close;
        button->set_native_size();
    }
}

void KVXPanel::set_margins(ff::Component* area) const {
    if (!config || !area) return;
    auto* rt = area->game_object().get_component<ff::RectTransform>();
    if (!rt) return;
    // The offsets count from the anchors, so the right and top margins are negated to point
    // inwards: right 36 and top 96 give (-36, -96).
    rt->set_offset_min({static_cast<float>(config->left), static_cast<float>(config->bottom)});
    rt->set_offset_max({-static_cast<float>(config->right), -static_cast<float>(config->top)});
}

void KVXPanel::ClosePanel() {
    // The main camera by its tag, enabled or not (a disabled camera is no
    // main camera to main_camera()).
    ff::Camera* camera = nullptr;
    // Tagged objects without a camera component are passed over; if none has one, `camera` ends as
    // nullptr and the fallback below applies.
    for (ff::GameObject* go : world().find_all_with_tag("MainCamera"))
        if ((camera = go->get_component<ff::Camera>())) break;
    if (!camera) camera = ff::main_camera(world());
    if (camera) camera->set_enabled(true);
    game_object().set_active(false);
}

}  // namespace ads
