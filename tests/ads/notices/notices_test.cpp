// The notice host and its two panels: one panel per run, the config of each
// store build, the fit to the screen, the margins, scrolling, closing.

#include "notices_fixture.h"

#include "ads/notices/kvx_age_appropriate.h"
#include "ads/notices/kvx_panel_config.h"
#include "ads/notices/kvx_privacy_policy.h"
#include "ads/notices/kvx_tools.h"
#include "ads/service/ads_types.h"
#include "engine/data/asset_root.h"
#include "engine/data/data_error.h"
#include "engine/data/resources.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace ads;
using namespace ads::noticetest;

namespace {

class NoticePanels : public NoticesTest {
protected:
    // The manager of `channel` with the notice host, as the main scene has it.
    KVXTools& host(Channel channel) {
        manager(channel, [](VantoAdManager& m) { m.kvxTools = true; });
        ff::GameObject* go = w().find("KVXTools");
        EXPECT_NE(go, nullptr);
        return *go->get_component<KVXTools>();
    }
    KVXPrivacyPolicy& open_privacy(KVXTools& tools) {
        w().send_message("KVXTools", "ShowPrivacyPolicy");
        return *tools.privacy_panel()->get_component<KVXPrivacyPolicy>();
    }
    static glm::vec2 size_in_canvas(ff::Component* c) {
        return c->game_object().get_component<ff::RectTransform>()->canvas_rect().size();
    }
};

TEST_F(NoticePanels, OpeningANoticeTwiceMakesOnePanelThatSurvivesReloadsAndClosingHidesIt) {
    KVXTools& tools = host(Channel::OPPO);
    KVXPrivacyPolicy& panel = open_privacy(tools);
    EXPECT_EQ(&panel.transform().parent()->game_object(), &tools.game_object());
    const auto* rt = panel.game_object().get_component<ff::RectTransform>();
    EXPECT_EQ(rt->offset_min(), glm::vec2(0));  // fills the host's area
    EXPECT_EQ(rt->offset_max(), glm::vec2(0));

    ASSERT_TRUE(panel.close->game_object().get_component<ff::Button>()->click());  // its close button
    EXPECT_FALSE(panel.game_object().active_self());
    panel.transform().set_local_scale({2, 2, 1});
    reload();
    frames(1);
    w().send_message("KVXTools", "ShowPrivacyPolicy");
    EXPECT_EQ(tools.privacy_panel(), &panel.game_object());  // the same panel, shown again
    EXPECT_TRUE(panel.game_object().active_self());
    EXPECT_EQ(panel.transform().local_scale(), glm::vec3(1));
    EXPECT_EQ(count_of<KVXPrivacyPolicy>(), 1);

    // A host that a reloaded scene brings destroys itself; the first stays.
    w().instantiate(*ff::resources::load_template("KVXTools"));
    frames(1);
    EXPECT_EQ(count_of<KVXTools>(), 1);
    EXPECT_EQ(w().find("KVXTools"), &tools.game_object());
}

TEST_F(NoticePanels, EachStoreBuildGetsItsOwnConfigInReverseChannelOrder) {
    struct Case {
        Channel channel;
        const char* config;  // file under Resources/KVXPanel/PrivacyPolicy
        glm::vec4 text_colour;
    };
    const Case cases[] = {
        {Channel::HUAWEI, "HW", {1, 1, 1, 1}},  // configs element 0: a dark card, white text
        {Channel::XIAOMI, "XM", {0, 0, 0, 1}}, {Channel::VIVO, "VIVO", {0, 0, 0, 1}},
        {Channel::OPPO, "OPPO", {0, 0, 0, 1}},  // element 3
        {Channel::NONE, "NONE", {0, 0, 0, 1}},  // the game's own notice without store SDKs
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(channel_name(c.channel));
        world = std::make_unique<ff::World>();
        SetUp();
        KVXPrivacyPolicy& panel = open_privacy(host(c.channel));
        ASSERT_NE(panel.chosen(), nullptr);
        const KVXPanelConfig& config = *panel.chosen();
        EXPECT_EQ(config.path, std::string("Resources/KVXPanel/PrivacyPolicy/") + c.config);
        EXPECT_NE(dynamic_cast<const KVXPrivacyPolicyConfig*>(&config), nullptr);
        EXPECT_EQ(panel.panel->sprite, config.panel);
        EXPECT_EQ(panel.close->sprite, config.close);
        EXPECT_EQ(panel.content->text, config.content);
        EXPECT_EQ(panel.content->color, c.text_colour);
        EXPECT_EQ(config.content.find("${"), std::string::npos);  // every detail filled in
        const auto* view = panel.maskView->game_object().get_component<ff::RectTransform>();
        EXPECT_EQ(view->offset_min(), glm::vec2(config.left, config.bottom));
        EXPECT_EQ(view->offset_max(), glm::vec2(-config.right, -config.top));
        // The close button is at least 41 x 41 screen pixels on a 1080-wide phone (here 540 wide: half).
        EXPECT_GE(panel.close->game_object().get_component<ff::RectTransform>()->screen_rect().size().x,
                  41.0f / 2);
    }
}

TEST_F(NoticePanels, ThePanelPictureGrowsToThe85Or80PercentMarkAndNeverShrinks) {
    struct Case {
        glm::ivec2 screen;
        float match;     // the host's canvas match, as stored (below 0 acts as 0)
        bool landscape;  // fitted by height (85 %) or width (80 %)
        bool grows;
    };
    const Case cases[] = {
        {{1280, 720}, 1 - 1920.0f / 1280, true, true},  // the host is 1080 x 607.5 units: 512 -> 516.4
        {{2400, 1080}, 0.2f, true, true},
        {{1080, 2340}, 1 - 1920.0f / 2340, false, true},  // a portrait phone
        {{1080, 1080}, 1 - 1920.0f / 1080, false, true},  // square: by width
        {{1280, 600}, 1 - 1920.0f / 1280, true, false},   // 85 % of 506 units is below the picture's 512
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << " x " << c.screen.y);
        world = std::make_unique<ff::World>();
        SetUp();
        screen(c.screen.x, c.screen.y);
        KVXTools& tools = host(Channel::OPPO);
        EXPECT_NEAR(tools.game_object().get_component<ff::CanvasScaler>()->match_width_or_height, c.match,
                    1e-5);
        const glm::vec2 canvas = tools.game_object().get_component<ff::Canvas>()->size();
        KVXPrivacyPolicy& panel = open_privacy(tools);
        const glm::vec2 shown = size_in_canvas(panel.panel.get());
        if (!c.grows) {
            EXPECT_EQ(panel.panel->transform().local_scale(), glm::vec3(1));
            EXPECT_EQ(shown, glm::vec2(384, 512));  // the picture's own size
        } else if (c.landscape) {
            EXPECT_NEAR(shown.y, 0.85f * canvas.y, 0.01f);
        } else {
            EXPECT_NEAR(shown.x, 0.8f * canvas.x, 0.01f);
        }
        EXPECT_NEAR(shown.x / shown.y, 384.0f / 512.0f, 1e-4);  // both directions alike
    }
}

TEST_F(NoticePanels, TheFitIsMadeOnceEvenWhenTheScreenTurns) {
    KVXTools& tools = host(Channel::VIVO);
    KVXPrivacyPolicy& panel = open_privacy(tools);
    const glm::vec3 fitted = panel.panel->transform().local_scale();
    panel.ClosePanel();
    screen(1920, 1080);
    w().send_message("KVXTools", "ShowPrivacyPolicy");
    EXPECT_EQ(panel.panel->transform().local_scale(), fitted);
}

TEST_F(NoticePanels, ThePolicyScrollsByDragAndWheelWithinItsText) {
    KVXPrivacyPolicy& panel = open_privacy(host(Channel::XIAOMI));
    frames(1);
    const float limit = panel.scroll_limit();
    EXPECT_GT(limit, 100.0f);  // the policy is longer than its view
    const ff::UiRect view = panel.maskView->game_object().get_component<ff::RectTransform>()->screen_rect();
    const float per_unit =
        view.size().y / panel.maskView->game_object().get_component<ff::RectTransform>()->rect().size().y;
    ff::Input& input = w().system<ff::Input>();
    auto thumb = [&] {
        return panel.scrollBar->game_object().get_component<ff::RectTransform>()->screen_rect();
    };
    EXPECT_NEAR(thumb().min.y, view.min.y, 0.01f);  // the bar shows the top part
    EXPECT_NEAR(thumb().size().y / view.size().y, view.size().y / (view.size().y + limit * per_unit), 1e-3);

    // Drag up by 120 pixels inside the view: the text follows the finger.
    input.pointer_event(view.center(), true);
    frames(1);
    input.pointer_event(view.center() - glm::vec2(0, 120), true);
    frames(1);
    input.pointer_event(view.center() - glm::vec2(0, 120), false);
    frames(1);
    EXPECT_NEAR(panel.scroll(), 120 / per_unit, 0.01f);
    const auto* text = panel.content->game_object().get_component<ff::RectTransform>();
    EXPECT_NEAR(text->anchored_position.y, panel.scroll(), 1e-4);

    input.wheel_event(1);  // towards the top again
    frames(1);
    EXPECT_NEAR(panel.scroll(), 120 / per_unit - KVXPrivacyPolicy::kWheelStep, 0.01f);
    input.wheel_event(-1000);  // far past the end: stops at the last line
    frames(1);
    EXPECT_FLOAT_EQ(panel.scroll(), limit);
    EXPECT_NEAR(thumb().max.y, view.max.y, 0.01f);  // ... and now the last part

    // A drag that starts outside the view scrolls nothing.
    input.pointer_event({view.min.x - 5, view.center().y}, true);
    frames(1);
    input.pointer_event({view.min.x - 5, view.center().y + 300}, true);
    frames(1);
    input.pointer_event({view.min.x - 5, view.center().y + 300}, false);
    frames(1);
    EXPECT_FLOAT_EQ(panel.scroll(), limit);

    panel.ClosePanel();
    w().send_message("KVXTools", "ShowPrivacyPolicy");
    EXPECT_EQ(panel.scroll(), 0);  // each opening starts at the top
}

TEST_F(NoticePanels, TheAgeNoticeKeepsItsMarginsAndClosingEnablesTheMainCamera) {
    ff::GameObject& cam = w().create("Main Camera");
    cam.set_tag("MainCamera");
    cam.add_component<ff::Camera>().set_enabled(false);
    KVXTools& tools = host(Channel::HUAWEI);
    w().send_message("KVXTools", "ShowAgeAppropriateTips");
    ASSERT_NE(tools.age_panel(), nullptr);
    auto& age = *tools.age_panel()->get_component<KVXAgeAppropriate>();
    const KVXPanelConfig& config = *age.chosen();
    EXPECT_EQ(config.path, "Resources/KVXPanel/AgeAppropriate/HW");
    EXPECT_NE(config.content.find("8 周岁"), std::string::npos);
    const auto* area = age.content->game_object().get_component<ff::RectTransform>();
    EXPECT_EQ(area->offset_min(), glm::vec2(config.left, config.bottom));
    EXPECT_EQ(area->offset_max(), glm::vec2(-config.right, -config.top));

    age.ClosePanel();
    EXPECT_TRUE(cam.get_component<ff::Camera>()->enabled());
    EXPECT_FALSE(age.game_object().active_self());
    age.ClosePanel();  // closing again with the camera on changes nothing
    EXPECT_TRUE(cam.get_component<ff::Camera>()->enabled());
}

TEST(PanelConfig, TheListIsReadInReverseChannelOrderAndNoneNeedsAFifthEntry) {
    std::vector<std::shared_ptr<KVXPanelConfig>> four;
    for (int i = 0; i < 4; ++i) four.push_back(std::make_shared<KVXPanelConfig>());
    EXPECT_EQ(KVXPanel::config_for(Channel::HUAWEI, four), four[0]);
    EXPECT_EQ(KVXPanel::config_for(Channel::XIAOMI, four), four[1]);
    EXPECT_EQ(KVXPanel::config_for(Channel::VIVO, four), four[2]);
    EXPECT_EQ(KVXPanel::config_for(Channel::OPPO, four), four[3]);
    EXPECT_EQ(KVXPanel::config_for(Channel::NONE, four), nullptr);  // the template's own look stays
    EXPECT_EQ(KVXPanel::config_for(static_cast<Channel>(9), four), nullptr);
    EXPECT_EQ(KVXPanel::config_for(Channel::OPPO, {}), nullptr);
}

TEST(PanelConfig, ThePublishersDetailsFillTheTextAndMissingOnesPointToTheStorePage) {
    const std::map<std::string, std::string> given{{"contact", "邮箱 help@example.com"}, {"publisher", ""}};
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"联系方式：${contact}", "联系方式：邮箱 help@example.com"},
        {"${publisher}深知", "本游戏的发行方（名称见应用商店页面的开发者信息）深知"},  // empty: the fallback
        {"更新日期：${updated}", "更新日期：本版本发布之日"},  // missing: the fallback
        {"价格 ${price} 元", "价格 ${price} 元"},              // not a detail
        {"半个 ${contact", "半个 ${contact"},
    };
    for (const Case& c : cases) EXPECT_EQ(fill_publisher_details(c.text, given), c.expected) << c.text;
}

}  // namespace

// A panel config nested 60,000 deep is refused with its name, not read into a crash.
TEST(PanelConfig, ADeepConfigIsRefusedWithItsName) {
    ads::register_ads_types();
    const std::filesystem::path old_root = ff::asset_root();
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("ff-panel-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "notices" / "Deep");
    std::ofstream(root / "notices" / "Deep" / "x.json")
        << "{\"content\": " << std::string(60000, '[') << std::string(60000, ']') << "}";
    ff::set_asset_root(root);
    ff::assets::clear_cache();
    try {
        ff::assets::load<KVXPanelConfig>("notices/Deep/x");
        ADD_FAILURE() << "a 60,000-deep config was read";
    } catch (const ff::DataError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "panel config 'notices/Deep/x': nested deeper than 256 levels (line 1)");
    }
    ff::set_asset_root(old_root);
    ff::assets::clear_cache();
    std::filesystem::remove_all(root);
}
