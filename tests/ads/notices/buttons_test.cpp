// Ad and notice buttons: what each build does with a click, a tap in the
// world and an accompanying button; the chained second key; no notice host.

#include "notices_fixture.h"

#include "ads/notices/kvx_btn.h"
#include "ads/notices/kvx_tools.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

#include <algorithm>

using namespace ads;
using namespace ads::noticetest;

namespace {

class AdButtons : public NoticesTest {
protected:
    void SetUp() override {
        NoticesTest::SetUp();
        // Every store answers "gift" and "more" with a native patch (slot 3; its
        // completion never runs) and "video" with a reward video (slot 4).
        for (const char* store : {"OPPO", "VIVO", "XM", "HW"}) {
            rule(store, "gift", {{"key", "gift"}, {"showAdType", "showNativePatch"}, {"param", 3}});
            rule(store, "video", {{"key", "video"}, {"showAdType", "showRewardVideo"}, {"param", 4}});
        }
    }

    // A button on a new object, set up by `configure` before it wakes.
    KVXBtn& button(const std::function<void(KVXBtn&)>& configure, bool with_button_component = true) {
        w().begin_batch();
        ff::GameObject& go = w().create("AdButton");
        if (with_button_component) go.add_component<ff::Button>();
        KVXBtn& b = go.add_component<KVXBtn>();
        configure(b);
        w().end_batch();
        return b;
    }
    static ff::Button* clickable(KVXBtn& b) { return b.game_object().get_component<ff::Button>(); }
    // The placements the manager was asked for with channel NONE, from its log.
    std::vector<std::string> asked() const {
        std::vector<std::string> keys;
        const std::string mark = "kvx:::广告调用 : → ";
        for (const std::string& line : log.lines)
            if (line.rfind(mark, 0) == 0) keys.push_back(line.substr(mark.size()));
        return keys;
    }
    int shows(const std::string& call) { return java->count(call); }
};

TEST_F(AdButtons, WhatAClickDoesOnEachBuild) {
    struct Case {
        Channel button;
        Channel build;
        bool isActive;
        bool shown;
        bool acts;
    };
    const Case cases[] = {
        {Channel::NONE, Channel::OPPO, false, true, true},  // every build
        {Channel::OPPO, Channel::OPPO, false, true, true},  // its own build
        {Channel::VIVO, Channel::OPPO, true, true, false},  // another store's: shown, does nothing
        {Channel::VIVO, Channel::OPPO, false, false, false},
        {Channel::HUAWEI, Channel::NONE, false, false, false},  // a build without a store
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << channel_name(c.button) << " button on a " << channel_name(c.build)
                                        << " build, isActive " << c.isActive);
        world = std::make_unique<ff::World>();
        SetUp();
        manager(c.build);
        KVXBtn& b = button([&](KVXBtn& x) {
            x.channel = c.button;
            x.isActive = c.isActive;
            x.btnType = BtnType::AD_CLICK_EVENT;
            x.key = "gift";
        });
        frames(1);
        EXPECT_EQ(b.game_object().active_self(), c.shown);
        java->take();
        clickable(b)->click();
        frames(2);
        EXPECT_EQ(shows("showNativePatch(3)"), c.acts ? 1 : 0);
    }
}

TEST_F(AdButtons, AScreenButtonWithoutAButtonGetsOneAndTheSecondKeyFollowsTheFirst) {
    manager(Channel::NONE);
    KVXBtn& chained = button(
        [](KVXBtn& x) {
            x.btnType = BtnType::AD_CLICK_EVENT;
            x.key = "video";
            x.callBack = "gift";
        },
        false);
    KVXBtn& single = button([](KVXBtn& x) {
        x.btnType = BtnType::AD_CLICK_EVENT;
        x.key = "video";
    });
    frames(1);
    ASSERT_NE(clickable(chained), nullptr);  // added when it first ran
    clickable(chained)->click();
    // NONE runs the completion at once, before it logs the first key.
    EXPECT_EQ(asked(), (std::vector<std::string>{"gift", "video"}));
    clickable(single)->click();
    EXPECT_EQ(asked(), (std::vector<std::string>{"gift", "video", "video"}));  // empty callBack: nothing more
}

TEST_F(AdButtons, AStoreBuildAsksForTheSecondKeyOnlyAfterTheFirstCompleted) {
    manager(Channel::OPPO);
    KVXBtn& b = button([](KVXBtn& x) {
        x.btnType = BtnType::AD_CLICK_EVENT;
        x.key = "video";
        x.callBack = "gift";
    });
    frames(1);
    clickable(b)->click();
    frames(2);
    EXPECT_EQ(shows("showRewardVideo(4)"), 1);
    EXPECT_EQ(shows("showNativePatch(3)"), 0);
    sdk_event("onAdComplete", "40", "4");
    frames(2);
    EXPECT_EQ(shows("showNativePatch(3)"), 1);
}

TEST_F(AdButtons, ATapActsOnlyWhenTheButtonsOwnColliderIsTheFirstHit) {
    manager(Channel::OPPO);
    ff::GameObject& cam = w().create("Main Camera");
    cam.set_tag("MainCamera");
    cam.transform().set_position({0, 0, -10});
    cam.add_component<ff::Camera>();
    KVXBtn& crate = button(
        [](KVXBtn& x) {
            x.channel = Channel::VIVO;  // another store's, left shown: the tap path does not look
            x.isActive = true;
            x.btnType = BtnType::AD_CLICK_EVENT;
            x.useType = UseType::COLLISION;
            x.key = "gift";
        },
        false);
    crate.game_object().add_component<ff::BoxCollider>();
    ff::GameObject& wall = w().create("Wall");  // between the camera and the crate
    wall.transform().set_position({0, 0, -5});
    wall.add_component<ff::BoxCollider>();
    frames(1);
    EXPECT_EQ(clickable(crate), nullptr);  // taps need no screen button

    ff::Input& input = w().system<ff::Input>();
    const glm::vec2 centre(270, 480);
    auto tap = [&](glm::vec2 at) {
        input.pointer_event(at, true);
        input.pointer_event(at, false);
        frames(3);
    };
    tap(centre);
    EXPECT_EQ(shows("showNativePatch(3)"), 0);  // the wall took it
    w().destroy(wall);
    frames(1);
    tap({10, 10});  // beside the crate
    EXPECT_EQ(shows("showNativePatch(3)"), 0);
    tap(centre);
    EXPECT_EQ(shows("showNativePatch(3)"), 1);

    // A screen element over the crate catches the tap first.
    ff::GameObject& canvas = w().create("Canvas");
    canvas.add_component<ff::Canvas>();
    ff::GameObject& cover = w().create("Cover", &canvas.transform());
    auto& rt = cover.add_component<ff::RectTransform>();
    rt.anchor_min = {0, 0};
    rt.anchor_max = {1, 1};
    rt.size_delta = {0, 0};
    cover.add_component<ff::Image>();
    frames(1);
    tap(centre);
    EXPECT_EQ(shows("showNativePatch(3)"), 1);
}

TEST_F(AdButtons, AnAccompanyingButtonAsksEachTimeItIsShownAndClicksDoNothing) {
    manager(Channel::NONE);
    KVXBtn& b = button([](KVXBtn& x) {
        x.btnType = BtnType::ACCOMPANYING;
        x.key = "gift";
        x.callBack = "video";
    });
    frames(1);
    EXPECT_EQ(asked(), (std::vector<std::string>{"video", "gift"}));  // the first activation, before it ran
    clickable(b)->click();
    EXPECT_EQ(asked().size(), 2u);
    for (int i = 0; i < 2; ++i) {
        b.game_object().set_active(false);
        b.game_object().set_active(true);
    }
    EXPECT_EQ(asked().size(), 6u);

    // Another store's accompanying button asks for nothing.
    world = std::make_unique<ff::World>();
    SetUp();
    manager(Channel::OPPO);
    KVXBtn& foreign = button([](KVXBtn& x) {
        x.channel = Channel::XIAOMI;
        x.isActive = true;
        x.btnType = BtnType::ACCOMPANYING;
        x.key = "gift";
    });
    frames(2);
    foreign.game_object().set_active(false);
    foreign.game_object().set_active(true);
    frames(2);
    EXPECT_EQ(shows("showNativePatch(3)"), 0);
}

TEST_F(AdButtons, WithoutAManagerOrANoticeHostNothingHappens) {
    KVXBtn& accompanying = button([](KVXBtn& x) {
        x.btnType = BtnType::ACCOMPANYING;
        x.key = "gift";
    });
    KVXBtn& privacy = button([](KVXBtn& x) { x.btnType = BtnType::PRIVACY; });
    KVXBtn& age = button([](KVXBtn& x) { x.btnType = BtnType::AGE; });
    frames(1);
    accompanying.game_object().set_active(false);
    accompanying.game_object().set_active(true);
    clickable(privacy)->click();
    clickable(privacy)->click();
    clickable(age)->click();
    frames(1);
    EXPECT_TRUE(asked().empty());
    EXPECT_EQ(count_of<KVXTools>(), 0);
    const auto host_warnings = std::count_if(log.lines.begin(), log.lines.end(), [](const std::string& l) {
        return l.find("no notice host") != std::string::npos;
    });
    EXPECT_EQ(host_warnings, 2);  // once per button, not per click
}

TEST_F(AdButtons, NoticeButtonsOpenTheirPanelsOnTheHost) {
    manager(Channel::VIVO, [](VantoAdManager& m) { m.kvxTools = true; });
    KVXBtn& privacy = button([](KVXBtn& x) { x.btnType = BtnType::PRIVACY; });
    KVXBtn& age = button([](KVXBtn& x) { x.btnType = BtnType::AGE; });
    frames(1);
    auto* tools = w().find("KVXTools")->get_component<KVXTools>();
    clickable(privacy)->click();
    ASSERT_NE(tools->privacy_panel(), nullptr);
    EXPECT_TRUE(tools->privacy_panel()->active_self());
    EXPECT_EQ(tools->age_panel(), nullptr);
    clickable(age)->click();
    ASSERT_NE(tools->age_panel(), nullptr);
    EXPECT_TRUE(tools->age_panel()->active_self());
}

}  // namespace
