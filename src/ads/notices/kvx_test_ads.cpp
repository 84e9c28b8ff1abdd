/*
 * Imitates native advert formats with scene objects that are shown and hidden on request. The show
 * methods go through show_with_picture(), which swaps the sample picture while the object is
 * inactive. The close methods hide the object and then call `on_closed`; closing the interstitial
 * also messages the ad manager in between, with the slot number that ShowNativeInterstitial()
 * stored.
 */
#include "ads/notices/kvx_test_ads.h"

#include "ads/service/vanto_ad_manager.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/data/reflection.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

#include <charconv>

namespace ads {

void KVXTestAds::fields(ff::FieldList<KVXTestAds>& f) {
    // The name "ShowNativeInterstitial" is bound to show_interstitial_text(), because the controls
    // pass the slot number as text.
    f.field("nativeBanner", &KVXTestAds::nativeBanner)
        .field("nativeInterstitial", &KVXTestAds::nativeInterstitial)
        .field("nativePatch", &KVXTestAds::nativePatch)
        .field("ads", &KVXTestAds::ads)
        .method("ShowNativeBanner", &KVXTestAds::ShowNativeBanner)
        .method("ShowNativeInterstitial", &KVXTestAds::show_interstitial_text)
        .method("ShowNativePatch", &KVXTestAds::ShowNativePatch)
        .method("CloseNativeBanner", &KVXTestAds::CloseNativeBanner)
        .method("CloseNativePatch", &KVXTestAds::CloseNativePatch)
        .method("CloseNativeInterstitial", &KVXTestAds::CloseNativeInterstitial)
        .method("PlayVideo", &KVXTestAds::PlayVideo);
}

void KVXTestAds::start() {
    // A duplicate is recognised by name and component together, and it returns before it takes the
    // name or is kept across scene loads. The scan skips this object itself, which may already
    // carry the name.
    for (ff::GameObject* other : world().objects())
        if (other != &game_object() && other->name() == "KVXTestAds" && other->get_component<KVXTestAds>()) {
            world().destroy(game_object());  // the first overlay stays
            return;
        }
    game_object().set_name("KVXTestAds");
    world().dont_destroy_on_load(game_object());
}

// Hides the imitation, puts a random sample picture (index 0..3) into the
// image of `picture_holder`, shows the imitation again.
void KVXTestAds::show_with_picture(ff::GameObject* imitation, ff::GameObject* picture_holder) {
    if (!imitation) return;
    imitation->set_active(false);
    const int drawn = ff::random().range(0, 4);
    // The remainder keeps the index valid for short lists: with three pictures a draw of 3 shows
    // the first one. With more than four, the later ones are not drawn.
    if (picture_holder && !ads.empty())
        if (auto* image = picture_holder->get_component<ff::Image>())
            image->sprite = ads[static_cast<size_t>(drawn) % ads.size()];
    imitation->set_active(true);
}

void KVXTestAds::ShowNativeBanner() {
    ff::GameObject* banner = nativeBanner.get();
    if (!banner) return;
    // Hidden before its rect changes, so the new layout is in place when show_with_picture()
    // activates it again. On a portrait or square screen the rect is left alone.
    banner->set_active(false);
    const glm::ivec2 screen = ff::ui::screen_size(world());
    if (screen.x > screen.y)
        if (auto* rt = banner->get_component<ff::RectTransform>()) {
            rt->set_anchors({0.5f, 0});
            rt->set_size({1000, 150});
        }
    show_with_picture(banner, banner);
}

void KVXTestAds::ShowNativeInterstitial(int32_t param) {
    // Stored before the object is checked, because CloseNativeInterstitial() reports this number
    // even when no imitation is set.
    nowNativeInterstitialParam = param;
    ff::GameObject* interstitial = nativeInterstitial.get();
    if (!interstitial) return;
    ff::Transform* panel = interstitial->transform().find("Panel");
    // Without a "Panel" child the imitation still appears, with its picture unchanged.
    show_with_picture(interstitial, panel ? &panel->game_object() : nullptr);
}

void KVXTestAds::show_interstitial_text(const std::string& param) {
    int32_t value = 0;
    const auto [end, ec] = std::from_chars(param.data(), param.data() + param.size(), value);
    // The whole text must be a number that fits int32_t: "2" passes, while "2a", " 2", "+2" and an
    // empty text are logged and ignored.
    if (ec != std::errc() || end != param.data() + param.size()) {
        ff::log::warning("KVXTestAds: ShowNativeInterstitial: expected a slot number, got '" + param + "'");
        return;
    }
    ShowNativeInterstitial(value);
}

void KVXTestAds::ShowNativePatch() { show_with_picture(nativePatch.get(), nativePatch.get()); }

void KVXTestAds::CloseNativeBanner() {
    // The callback below runs even if no banner is set or it was already hidden, so a listener
    // must accept repeated reports.
    if (nativeBanner) nativeBanner->set_active(false);
    if (on_closed) on_closed("NativeBanner");
}

void KVXTestAds::CloseNativePatch() {
    if (nativePatch) nativePatch->set_active(false);
    if (on_closed) on_closed("NativePatch");
}

void KVXTestAds::CloseNativeInterstitial() {
    if (nativeInterstitial) nativeInterstitial->set_active(false);
    // The manager gets its message after the imitation is hidden and before `on_closed` runs, so a
    // listener there finds the close already sent to the manager.
    if (auto* manager = world().find_object_of_type<VantoAdManager>())
        world().send_message(manager->game_object(), "NativeInterstitialClose",
                             std::to_string(nowNativeInterstitialParam));
    if (on_closed) on_closed("NativeInterstitial");
}

void KVXTestAds::PlayVideo() { ff::log::info("播放"); }

}  // namespace ads
