// SDK events (engine messages from the Java side to "SDKManager"): any event
// name and argument text reach the bridge and the ad manager without a crash,
// whatever the manager is waiting for. The first byte picks the event and
// what the game asked for before it; the rest is the argument.
//
// Each input gets a fresh world with an OPPO ad manager on the shipped data;
// the Java side answers every call, or (by the first byte) refuses it as a
// missing method would.

#include "ads/service/ads_types.h"
#include "ads/service/call_back_info.h"
#include "ads/service/kvx_bridge.h"
#include "ads/service/vanto_ad_manager.h"
#include "engine/app/runner.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/java_interop.h"
#include "engine/prefs/pref_store.h"

#include <cstdint>
#include <memory>
#include <string>

namespace {

class FuzzJava : public ff::platform::JavaInterop {
public:
    bool answers = true;
    bool call_void(const std::string&, const std::vector<ff::platform::JavaArg>&) override { return answers; }
    void pump(ff::World&) override {}
};

struct Game {
    FuzzJava* java = nullptr;
    std::unique_ptr<ff::World> world;
    ads::VantoAdManager* manager = nullptr;

    Game() {
        ff::log::set_sink({});
        ff::open_prefs_in_memory();
        ff::register_engine_types();
        ads::register_ads_types();
        auto fake = std::make_unique<FuzzJava>();
        java = fake.get();
        ff::platform::set_java(std::move(fake));
    }
    // Each input meets a game just started, so that a finding replays alone.
    void start() {
        world = std::make_unique<ff::World>();
        ff::World::Batch batch(*world);
        manager = &world->create("AdManager").add_component<ads::VantoAdManager>();
        manager->channel = ads::Channel::OPPO;
        manager->isLog = true;
    }
};

constexpr const char* kEvents[] = {"onAdReady",
                                   "onAdShow",
                                   "onAdClick",
                                   "onAdClose",
                                   "onAdFailed",
                                   "onAdComplete",
                                   "NativeInterstitialClose",
                                   "onAdClose"};
constexpr const char* kKeys[] = {"", "pat", "nat1", "nat", "video", "", "", ""};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Game game;
    if (size == 0) return 0;
    game.start();
    const std::uint8_t pick = data[0];
    const std::string arg(reinterpret_cast<const char*>(data + 1), size - 1);
    (void)ads::CallBackInfo::parse(arg);
    game.java->answers = (pick & 0x40) == 0;
    if (const char* key = kKeys[(pick >> 3) & 7]; *key) game.manager->ShowAD(key, [] {});
    const char* event = kEvents[pick & 7];
    game.world->send_message(pick & 0x80 ? "AdManager" : "SDKManager", event, arg);
    game.world->step(1.0f / 60);
    // Ended with the input: no world is left for the end of the process, when
    // the engine's own tables are already gone.
    game.world.reset();
    return 0;
}
