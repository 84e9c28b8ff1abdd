#pragma once
// KVXTestAds: an on-screen imitation of the three native advert formats the
// store SDKs show (a native banner, a native interstitial, a native patch),
// so the game's screens and the ad manager's close handling can be tried
// without any SDK. Each imitation shows one of the first four sample pictures
// in `ads`, drawn at random at every show; showing a visible imitation again
// restarts it with a new picture.
//
// Closing the interstitial reports it to the ad manager as the message
// "NativeInterstitialClose" with the slot number of the interstitial shown
// last, as decimal text ("2"): the same as the SDK's own close event for that
// slot. With no manager it only hides.
//
// One overlay per run: it survives scene reloads, and a second one (object
// "KVXTestAds") destroys itself when it first runs. Its operations are bound
// to on-screen controls in the resource "KVXTestAds"; the developer opens the
// overlay with F2 or --test-ads (test_ads_switch.h), and the desktop store
// stand-in presents native adverts through it.

#include "engine/core/behaviour.h"
#include "engine/data/fields.h"
#include "engine/ui/draw_list.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ads {

class KVXTestAds : public ff::Behaviour {
public:
    ff::Ref<ff::GameObject> nativeBanner;          // carries an image
    ff::Ref<ff::GameObject> nativeInterstitial;    // its child "Panel" carries the image
    ff::Ref<ff::GameObject> nativePatch;           // carries an image
    std::vector<std::shared_ptr<ff::Sprite>> ads;  // sample advert pictures (the first four are used)

    void ShowNativeBanner();
    void ShowNativeInterstitial(int32_t param);
    void ShowNativePatch();
    void CloseNativeBanner();
    void CloseNativePatch();
    void CloseNativeInterstitial();
    void PlayVideo();  // logs "播放"

    int32_t interstitial_param() const { return nowNativeInterstitialParam; }
    // Called after a close operation hid an imitation ("NativeBanner",
    // "NativePatch", "NativeInterstitial"): the desktop store stand-in learns
    // that the player closed it. Not saved in scene files.
    std::function<void(const std::string& format)> on_closed;

    void start() override;
    static void fields(ff::FieldList<KVXTestAds>& f);

private:
    void show_with_picture(ff::GameObject* imitation, ff::GameObject* picture_holder);
    void show_interstitial_text(const std::string& param);  // the controls' form: "2"

    int32_t nowNativeInterstitialParam = 0;
};

}  // namespace ads
