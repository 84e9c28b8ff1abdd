// A real window on a virtual X display (run through xvfb-run): real X pointer
// events (xdotool) on the privacy-policy button open the notice, a drag in its
// text scrolls it, and a click on its close button closes it.

#include "ads/notices/kvx_btn.h"
#include "ads/notices/kvx_privacy_policy.h"
#include "ads/notices/kvx_tools.h"
#include "ads/service/ads_types.h"
#include "ads/service/vanto_ad_manager.h"
#include "engine/app/runner.h"
#include "engine/app/window.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

#include "xvfb_window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

using namespace ff;

namespace {

class PrivacyWindow : public ::testing::Test {
protected:
    PrivacyWindow() {
        register_engine_types();
        ads::register_ads_types();
        world.system<Input>();
    }

    bool frames_until(const std::function<bool()>& done) {
        return ff::test::frames_until(world, window, done);
    }
    void run(int frames) {
        for (int i = 0; i < frames && window.poll(); ++i) {
            world.step(1.0f / 60.0f);
            window.present();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    std::string window_id() {
        return ff::test::flagfront_window_id([this] { run(1); });
    }

    void xdotool(const std::string& args) {
        const std::string cmd = "timeout 10 xdotool " + args;
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    static std::string at(glm::vec2 p) {
        return std::to_string(static_cast<int>(p.x)) + " " + std::to_string(static_cast<int>(p.y));
    }

    World world;
    Window window{world};
};

TEST_F(PrivacyWindow, AClickOpensThePrivacyNoticeAndItsCloseButtonClosesIt) {
    ASSERT_TRUE(window.open(540, 960)) << window.error();
    world.render_enabled = true;

    world.begin_batch();
    auto& manager = world.create("VantoAdManager").add_component<ads::VantoAdManager>();
    manager.channel = ads::Channel::NONE;
    manager.kvxTools = true;
    GameObject& canvas = world.create("Canvas");
    canvas.add_component<Canvas>();
    GameObject& go = world.create("YinsiButton", &canvas.transform());
    auto& rt = go.add_component<RectTransform>();
    rt.anchor_min = rt.anchor_max = {0, 0};
    rt.pivot = {0, 0};
    rt.anchored_position = {8, 100};
    rt.size_delta = {112, 36};
    go.add_component<Image>().color = {0.2f, 0.2f, 0.2f, 1};
    go.add_component<Button>();
    go.add_component<ads::KVXBtn>().btnType = ads::BtnType::PRIVACY;
    world.end_batch();

    const std::string id = window_id();
    ASSERT_FALSE(id.empty()) << "xdotool found no window named Flagfront";
    run(3);  // the button has run (its click is attached)
    auto* tools = world.find("KVXTools")->get_component<ads::KVXTools>();
    ASSERT_EQ(tools->privacy_panel(), nullptr);

    xdotool("mousemove --window " + id + " " + at(rt.screen_rect().center()) + " click 1");
    ASSERT_TRUE(
        frames_until([&] { return tools->privacy_panel() && tools->privacy_panel()->active_self(); }));
    auto* panel = tools->privacy_panel()->get_component<ads::KVXPrivacyPolicy>();

    // A drag up inside the text scrolls it.
    const UiRect view = panel->maskView->game_object().get_component<RectTransform>()->screen_rect();
    xdotool("mousemove --window " + id + " " + at(view.center()) + " mousedown 1");
    run(5);  // the press lands before the drag
    xdotool("mousemove --window " + id + " " + at(view.center() - glm::vec2(0, 150)));
    EXPECT_TRUE(frames_until([&] { return panel->scroll() > 50; }));
    xdotool("mouseup 1");  // sent as a real button event (a window-addressed one may be dropped)

    const glm::vec2 close =
        panel->close->game_object().get_component<RectTransform>()->screen_rect().center();
    run(3);
    EXPECT_EQ(world.system<UiSystem>().element_at(close), &panel->close->game_object());  // nothing covers it
    xdotool("mousemove --window " + id + " " + at(close) + " click 1");
    EXPECT_TRUE(frames_until([&] { return !panel->game_object().active_self(); }));
}

}  // namespace
