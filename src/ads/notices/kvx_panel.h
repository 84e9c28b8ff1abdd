#pragma once
// KVXPanel: what the two notice panels (privacy policy, age-appropriateness)
// share. When a panel is made (once per run, by the notice host KVXTools) it
// fits itself with Adapt(): it takes the config of the running store build,
// puts its pictures and text in, and enlarges the panel picture to suit the
// screen. Its close button calls ClosePanel(), which hides the panel (the
// next opening shows the same object again) and enables the main camera.
//
// Config by the ad manager's channel: the list is in the reverse order of
// the channel numbers, HUAWEI 0, XIAOMI 1, VIVO 2, OPPO 3. A build without a
// store (NONE) uses a fifth config when the list has one (the game's own
// notice without store SDKs); with none the template's own look and text stay.
//
// Fitting (the panel picture only ever grows): on a landscape screen a
// picture shorter than 85 % of the notice host's height is scaled up to
// exactly that height, on a portrait or square screen a picture narrower than
// 80 % of the host's width is scaled up to exactly that width, in both
// directions. The fit happens once: a panel opened again after the screen
// turned keeps it.

#include "ads/notices/kvx_panel_config.h"
#include "ads/service/channel.h"
#include "engine/core/behaviour.h"
#include "engine/data/fields.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

#include <memory>
#include <vector>

namespace ads {

class KVXPanel : public ff::Behaviour {
public:
    std::vector<std::shared_ptr<KVXPanelConfig>> configs;  // HUAWEI, XIAOMI, VIVO, OPPO[, NONE]
    ff::Ref<ff::Text> content;                             // the notice text
    ff::Ref<ff::Image> panel;                              // the panel's background picture
    ff::Ref<ff::Image> close;                              // the close button's picture

    // Fits the panel (above). Each concrete panel runs it when it is made.
    void Adapt();
    // Hides the panel and enables the main camera.
    void ClosePanel();

    // The config for `channel` in `list` (above), or nullptr.
    static std::shared_ptr<KVXPanelConfig>
    config_for(Channel channel, const std::vector<std::shared_ptr<KVXPanelConfig>>& list);
    // The scale that fits a picture of `picture` canvas units into a host of
    // `host` canvas units on a screen of `screen` pixels (1: it stays).
    static float fit_scale(glm::vec2 screen, glm::vec2 host, glm::vec2 picture);

    const KVXPanelConfig* chosen() const { return config.get(); }

    template <class T> static void base_fields(ff::FieldList<T>& f) {
        f.field("configs", &T::configs)
            .field("content", &T::content)
            .field("panel", &T::panel)
            .field("close", &T::close)
            .method("Adapt", &T::Adapt)
            .method("ClosePanel", &T::ClosePanel);
    }

protected:
    // Sets the margins of `area` from the config: offset_min (left, bottom),
    // offset_max (-right, -top). Nothing without a config.
    void set_margins(ff::Component* area) const;

    std::shared_ptr<KVXPanelConfig> config;  // chosen for the running build
};

}  // namespace ads
