#pragma once
// What a player on a desktop sees of the adverts the desktop store stand-in
// plays: native banners, native interstitials and native patches (plain
// banners and interstitials too) through the test overlay KVXTestAds, made
// from the resource "KVXTestAds" when first needed with its developer controls
// hidden, and reward videos as the full-screen imitation KVXTestVideo
// (resource "KVXTestVideo") with its countdown. Closing an imitation on screen
// reaches the stand-in (banners and patches answer "onAdClose"; the
// interstitial's close goes to the ad manager as "NativeInterstitialClose").
//
// The test overlay's developer switch: F2, or --test-ads on the command line,
// shows the overlay with its controls (F2 again hides them).

#include "engine/core/system.h"

namespace ff {
class World;
}

namespace ads {

class DesktopStoreSdk;
class KVXTestAds;

// Shows `sdk`'s adverts on `world`'s screen (the world and the stand-in live
// for the whole run).
void show_store_adverts_on_screen(ff::World& world, DesktopStoreSdk& sdk);

// The live test overlay, made from its resource when there is none (nullptr
// when the resource cannot be made; the reason is logged). `controls`: show
// its developer controls (made now: hidden unless asked).
KVXTestAds* test_overlay(ff::World& world, bool controls = false);

// F2 shows or hides the test overlay's controls; with `open_at_start` (the
// command line's --test-ads) they show once the first scene has loaded.
class TestAdsSwitch : public ff::System {
public:
    using System::System;
    bool open_at_start = false;
    void input_step() override;
    void scene_loaded() override;

private:
    bool opened_ = false;
};

}  // namespace ads
