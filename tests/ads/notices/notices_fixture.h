#pragma once
// The notice and overlay tests' fixture: the ad service's fixture (a fake
// Java side, ad data in a temporary folder, the log in memory) with every
// engine type registered, the shipped resource templates, a screen size and
// scene reloads that bring nothing.

#include "ads/service/ads_fixture.h"
#include "engine/app/runner.h"
#include "engine/core/world.h"
#include "engine/render/renderer.h"

#include <string>

namespace ads::noticetest {

// One scene, "Main", that holds nothing: a reload keeps only what survives.
class EmptyScenes : public ff::SceneSource {
public:
    int count() const override { return 1; }
    std::string name(int) const override { return "Main"; }
    void load(ff::World&, int) override {}
};

class NoticesTest : public adstest::AdsTest {
protected:
    void SetUp() override {
        AdsTest::SetUp();
        ff::register_engine_types();
        w().set_scene_source(std::make_shared<EmptyScenes>());
        screen(540, 960);
    }
    void screen(int width, int height) { w().system<ff::Renderer>().set_screen_size({width, height}); }
    void reload() { w().load_scene_now(0); }

    int count_named(const std::string& name) const {
        int n = 0;
        for (ff::GameObject* go : world->objects()) n += go->name() == name;
        return n;
    }
    template <class T> int count_of() const {
        int n = 0;
        for (ff::GameObject* go : world->objects()) n += go->get_component<T>() != nullptr;
        return n;
    }
};

}  // namespace ads::noticetest
