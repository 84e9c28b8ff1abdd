// The main scene on each store build: which ad buttons it shows, and the
// privacy notice opened by its button and closed by its close button.

#include "scenario.h"

#include "ads/notices/kvx_tools.h"
#include "ads/service/channel.h"
#include "ads/service/vanto_ad_manager.h"

namespace {

using fftest::Scenario;

// Each pass runs the whole scene afresh under one channel. The scenario folder is named after the
// process and the test, so every pass uses the same path, emptied between passes.
TEST(StoreButtons, EachStoreBuildShowsItsOwnAdButtonsAndEveryBuildTheNotices) {
    struct Case {
        ads::Channel channel;
        // Names are joined by single spaces in the order of `tied`, so a gift button comes before
        // a crate.
        const char* shown;  // the store-tied buttons shown, by store name
    };
    const Case cases[] = {
        {ads::Channel::NONE, ""},
        {ads::Channel::OPPO, "GiftButtonOPPO SupplyCrateOPPO"},
        {ads::Channel::VIVO, "GiftButtonVIVO"},
        {ads::Channel::XIAOMI, "SupplyCrateXIAOMI"},
        {ads::Channel::HUAWEI, "GiftButtonHUAWEI SupplyCrateHUAWEI"},
    };
    const char* tied[] = {"Canvas/GiftButtonOPPO", "Canvas/GiftButtonVIVO", "Canvas/GiftButtonHUAWEI",
                          "SupplyCrateOPPO",       "SupplyCrateXIAOMI",     "SupplyCrateHUAWEI"};
    for (const Case& c : cases) {
        SCOPED_TRACE(ads::channel_name(c.channel));
        // The override is static and outlives the scenario, so it is set before the run loads the
        // scene and reset after the loop.
        ads::VantoAdManager::set_overrides({c.channel, std::nullopt});
        Scenario s;
        std::string shown;
        bool notices = false;
        s.each_frame = [&](ff::World& w) {
            // Later frames each rebuild the list, so the comparison sees the last frame's state,
            // not a sum over frames.
            if (w.time.time() < 0.5) return;
            shown.clear();
            for (const char* path : tied)
                if (w.find(path)) shown += (shown.empty() ? "" : " ") + std::string(w.find(path)->name());
            notices = w.find("Canvas/YinsiButton") && w.find("Canvas/ShilingButton");
        };
        ASSERT_EQ(s.run(1.0), 0);
        EXPECT_EQ(shown, c.shown);
        EXPECT_TRUE(notices);
    }
    ads::VantoAdManager::set_overrides({});
}

TEST(StoreButtons, ThePrivacyButtonOpensTheStoresNoticeAndItsCloseButtonClosesIt) {
    ads::VantoAdManager::set_overrides({ads::Channel::VIVO, std::nullopt});
    Scenario s;
    s.script("0.3 click Canvas/YinsiButton\n0.8 click KVXTools/KVXPrivacyPolicy/Panel/Close\n");
    // Each slot starts at the opposite of its expected value, so a phase that no frame reached
    // fails the test.
    bool open[3] = {true, false, true};  // the state last seen before the first click, between, after
    s.each_frame = [&](ff::World& w) {
        const double t = w.time.unscaled_time();
        const ff::GameObject* host = w.find("KVXTools");
        const auto* tools = host ? host->get_component<ads::KVXTools>() : nullptr;
        // Frames overwrite their phase's slot: t = 0.5 writes open[1], and the last frame before
        // 0.8 decides it. A missing host, component or panel counts as closed.
        open[t < 0.3   ? 0
             : t < 0.8 ? 1
                       : 2] = tools && tools->privacy_panel() && tools->privacy_panel()->active_self();
    };
    ASSERT_EQ(s.run(1.2), 0);
    ads::VantoAdManager::set_overrides({});
    EXPECT_FALSE(open[0]);
    EXPECT_TRUE(open[1]);
    EXPECT_FALSE(open[2]);
}

}  // namespace
