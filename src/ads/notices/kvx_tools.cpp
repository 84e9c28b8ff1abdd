/*
 * Keeps one notice host alive and builds its panels on demand. awake() settles which host stays;
 * after that both Show methods go through open(), which fills the panel's stored reference on the
 * first call and reuses it later.
 */
#include "ads/notices/kvx_tools.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/reflection.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

#include <algorithm>

namespace ads {

void KVXTools::fields(ff::FieldList<KVXTools>& f) {
    f.field("privacyPolicy", &KVXTools::privacyPolicy)
        .field("AgeAppropriateTips", &KVXTools::AgeAppropriateTips)
        .method("ShowPrivacyPolicy", &KVXTools::ShowPrivacyPolicy)
        .method("ShowAgeAppropriateTips", &KVXTools::ShowAgeAppropriateTips);
}

float KVXTools::match_for(glm::vec2 screen) {
    // A 2400 x 1080 screen gives 1 - 1920 / 2400 = 0.2, and a longer side of 1280 gives -0.5. A
    // screen of size zero gives 0 instead of a division by zero.
    const float longer = std::max(screen.x, screen.y);
    return longer > 0 ? 1.0f - 1920.0f / longer : 0.0f;
}

void KVXTools::awake() {
    for (ff::GameObject* other : world().objects())
        if (other != &game_object() && other->name() == "KVXTools" && other->get_component<KVXTools>()) {
            world().destroy(game_object());  // the older host stays
            return;
        }
    game_object().set_name("KVXTools");
    if (auto* scaler = game_object().get_component<ff::CanvasScaler>())
        scaler->match_width_or_height = match_for(ff::ui::screen_size(world()));
    world().dont_destroy_on_load(game_object());
}

void KVXTools::open(const ff::TemplateRef& tpl, ff::Ref<ff::GameObject>& made) {
    if (!made) {
        if (!tpl) {
            // The reference stays empty here, so a later call tries the template again.
            ff::log::warning("KVXTools: no panel template to open");
            return;
        }
        ff::GameObject& panel = world().instantiate(*tpl);
        made = ff::Ref<ff::GameObject>(panel);
        panel.transform().set_parent(&transform(), true);
        if (auto* rt = panel.get_component<ff::RectTransform>()) {
            // Zero offsets put the panel's edges exactly on its anchors, whatever placement the
            // parenting left. A panel without a RectTransform keeps its own placement.
            rt->set_offset_min({0, 0});
            rt->set_offset_max({0, 0});
        }
    }
    made->transform().set_local_scale({1, 1, 1});
    made->set_active(true);
}

void KVXTools::ShowPrivacyPolicy() { open(privacyPolicy, privacyPolicyObj); }
void KVXTools::ShowAgeAppropriateTips() { open(AgeAppropriateTips, AgeAppropriateTipsObj); }

}  // namespace ads
