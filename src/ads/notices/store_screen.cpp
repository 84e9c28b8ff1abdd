/*
 * Connects the desktop store's screen callbacks to two overlay objects, and a key to the test
 * overlay's controls. Showing an advert finds or makes its overlay, while hiding one looks only
 * for a live overlay. A close on screen travels back through on_closed to the SDK. Plain and
 * native banners share one panel, so the callbacks share a string that remembers which of the two
 * formats is in it.
 */
#include "ads/notices/store_screen.h"

#include "ads/notices/kvx_test_ads.h"
#include "ads/notices/kvx_test_video.h"
#include "ads/service/desktop_store_sdk.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/resources.h"
#include "engine/input/input.h"
#include "engine/input/key_code.h"

#include <memory>
#include <string>

namespace ads {

namespace {

template <class T> T* find_live(ff::World& world, const char* name) {
    for (ff::GameObject* go : world.objects())
        if (go->name() == name)
            if (T* c = go->get_component<T>()) return c;
    return nullptr;
}

template <class T> T* make_from_resource(ff::World& world, const char* name) {
    // Reusing a live object keeps repeated calls from stacking overlays. A failed load gives
    // nullptr, so callers must test the result.
    if (T* live = find_live<T>(world, name)) return live;
    try {
        ff::GameObject& made = world.instantiate(*ff::resources::load_template(name));
        made.set_name(name);
        world.dont_destroy_on_load(made);
        return made.get_component<T>();
    } catch (const std::exception& e) {
        ff::log::error(std::string("no ") + name + " overlay: " + e.what());
        return nullptr;
    }
}

void set_controls(KVXTestAds& overlay, bool shown) {
    if (ff::Transform* controls = overlay.transform().find("Controls"))
        controls->game_object().set_active(shown);
}

bool is_banner(const std::string& format) { return format == "NativeBanner" || format == "Banner"; }
bool is_interstitial(const std::string& format) {
    return format == "NativeInterstitial" || format == "Interstitial";
}

}  // namespace

KVXTestAds* test_overlay(ff::World& world, bool controls) {
    // Asked before make_from_resource, whose result does not tell a new overlay from a live one. A
    // live overlay keeps its controls when `controls` is false, so an arriving advert does not
    // hide controls opened with the key.
    const bool existed = find_live<KVXTestAds>(world, "KVXTestAds") != nullptr;
    KVXTestAds* overlay = make_from_resource<KVXTestAds>(world, "KVXTestAds");
    if (overlay && (controls || !existed)) set_controls(*overlay, controls);
    return overlay;
}

void show_store_adverts_on_screen(ff::World& world, DesktopStoreSdk& sdk) {
    // The format in the banner imitation (a plain or a native banner).
    auto banner_format = std::make_shared<std::string>("NativeBanner");
    sdk.screen.show = [&world, &sdk, banner_format](const std::string& format, int32_t param, float seconds) {
        if (format == "RewardVideo") {
            if (auto* video = make_from_resource<KVXTestVideo>(world, "KVXTestVideo"))
                video->play(param, seconds);
            return;
        }
        KVXTestAds* overlay = test_overlay(world);
        if (!overlay) return;
        // The panel reports either kind of banner as "NativeBanner". If a "Banner" was shown last,
        // its close is passed on as "Banner", the format the SDK played.
        overlay->on_closed = [&sdk, banner_format](const std::string& closed) {
            sdk.closed_on_screen(closed == "NativeBanner" ? *banner_format : closed);
        };
        if (is_banner(format)) {
            *banner_format = format;
            overlay->ShowNativeBanner();
        } else if (is_interstitial(format)) {
            overlay->ShowNativeInterstitial(param);
        } else if (format == "NativePatch") {
            overlay->ShowNativePatch();
        }
    };
    // The stand-in took an advert away (its video ended, it closed it itself):
    // only hide; the SDK's own answer tells the game.
    sdk.screen.hide = [&world, banner_format](const std::string& format, int32_t) {
        if (format == "RewardVideo") {
            if (auto* video = find_live<KVXTestVideo>(world, "KVXTestVideo")) video->stop();
            return;
        }
        KVXTestAds* overlay = find_live<KVXTestAds>(world, "KVXTestAds");
        if (!overlay) return;
        ff::GameObject* shown = nullptr;
        // A hide for the banner format that is no longer in the panel does nothing, so it cannot
        // take away the other format's banner.
        if (is_banner(format) && format == *banner_format) shown = overlay->nativeBanner.get();
        else if (is_interstitial(format)) shown = overlay->nativeInterstitial.get();
        else if (format == "NativePatch") shown = overlay->nativePatch.get();
        if (shown) shown->set_active(false);
    };
}

void TestAdsSwitch::input_step() {
    if (!world().system<ff::Input>().key_down(ff::key::f1 + 1)) return;
    KVXTestAds* overlay = find_live<KVXTestAds>(world(), "KVXTestAds");
    ff::Transform* controls = overlay ? overlay->transform().find("Controls") : nullptr;
    // Read before test_overlay() can change it. When the controls are showing, that call leaves
    // them alone, so hiding them takes the separate set_controls() below.
    const bool shown = controls && controls->game_object().active_self();
    test_overlay(world(), !shown);
    if (shown && overlay) set_controls(*overlay, false);
}

void TestAdsSwitch::scene_loaded() {
    // opened_ limits this to the first scene, so later scene loads do not bring back controls
    // hidden since.
    if (!open_at_start || opened_) return;
    opened_ = true;
    test_overlay(world(), true);
}

}  // namespace ads
