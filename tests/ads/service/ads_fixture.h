#pragma once
// The ad service tests' fixture: a World built in code, a fake Java side that
// records every call, rule and slot data written to a temporary data root,
// and the log captured in memory.

#include "ads/service/ad_records.h"
#include "ads/service/ads_types.h"
#include "ads/service/kvx_bridge.h"
#include "ads/service/vanto_ad_manager.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/java_interop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>
#include <vector>

namespace ads {

namespace adstest {

// Records calls as "showRewardVideo(4)", "initNativeBanner(\"NativeBanner1_x\", \"\", 1, -1)".
class FakeJava : public ff::platform::JavaInterop {
public:
    std::vector<std::string> calls;
    // Methods whose calls fail, as a missing method, one that throws or a
    // null current activity make them fail (the call is still recorded).
    std::vector<std::string> failing;
    bool call_void(const std::string& method, const std::vector<ff::platform::JavaArg>& args) override {
        calls.push_back(ff::platform::describe_call(method, args));
        return std::find(failing.begin(), failing.end(), method) == failing.end();
    }
    void pump(ff::World&) override {}
    // Calls made since the last take.
    std::vector<std::string> take() { return std::exchange(calls, {}); }
    int count(const std::string& call) const {
        int n = 0;
        for (const auto& c : calls) n += c == call;
        return n;
    }
};

// A folder of its own under the system's temporary folder, removed afterwards.
class TempDir {
public:
    TempDir() {
        static int n = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("ff-ads-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline void write_file(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

class AdsTest : public ::testing::Test {
protected:
    void SetUp() override {
        register_ads_types();
        auto fake = std::make_unique<FakeJava>();
        java = fake.get();
        ff::platform::set_java(std::move(fake));
        set_ad_data_root(data.path());
        VantoAdManager::set_overrides({});
    }
    void TearDown() override {
        world.reset();
        ff::platform::set_java(nullptr);
        set_ad_data_root({});
        VantoAdManager::set_overrides({});
    }

    // A placement rule file under Ad/Req/<store>/<file>.json.
    void rule(const std::string& store, const std::string& file, const nlohmann::json& fields) {
        write_file(data.path() / "Ad/Req" / store / (file + ".json"), fields.dump());
    }
    void slot(const std::string& store, const std::string& file, const nlohmann::json& fields) {
        write_file(data.path() / "Ad/Init" / store / (file + ".json"), fields.dump());
    }

    // A manager on a new object, set up by `configure` before it wakes (as a
    // scene file's values are). It makes its bridge from the shipped template.
    VantoAdManager& manager(Channel channel, const std::function<void(VantoAdManager&)>& configure = {}) {
        w().begin_batch();
        VantoAdManager& m = w().create("AdManager").add_component<VantoAdManager>();
        m.channel = channel;
        m.isLog = true;
        if (configure) configure(m);
        w().end_batch();
        return m;
    }

    ff::World& w() { return *world; }
    void frames(int n) { w().run_frames(n, 1.0f / 60); }
    void seconds(float s) { frames(static_cast<int>(s * 60 + 0.5f)); }
    // An SDK event as the Java side sends it.
    void sdk_event(const std::string& message, const std::string& type, const std::string& param) {
        w().send_message("SDKManager", message,
                         nlohmann::json{{"type", type}, {"param", param}, {"msg", ""}}.dump());
    }

    TempDir data;
    FakeJava* java = nullptr;
    ff::log::Memory log;
    std::unique_ptr<ff::World> world = std::make_unique<ff::World>();
};

}  // namespace adstest

}  // namespace ads
