// The ad manager's cost per frame with busy pools, and per placement call.
// Run from the project root (the manager makes its bridge from assets/).

#include "ads/service/ads_types.h"
#include "ads/service/vanto_ad_manager.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

#include <benchmark/benchmark.h>

namespace ads {

namespace {

// A store manager whose rule list holds `n` keys of `rule`'s kind.
struct Setup {
    ff::World world;
    VantoAdManager* m = nullptr;
    VantoAdManager::RuleList rules;

    Setup(int n, const KVXShowAD& rule) {
        ff::log::set_sink({});
        register_ads_types();
        m = &world.create("AdManager").add_component<VantoAdManager>();
        for (int i = 0; i < n; ++i) {
            auto r = std::make_shared<KVXShowAD>(rule);
            r->key = "k" + std::to_string(i);
            rules.push_back(r);
        }
        m->oppoShowAd = rules;
        m->channel = Channel::OPPO;
        world.step(1.0f / 60);
    }
};

// One frame with 64 running cool-downs and 64 refreshing keys that do not fall due.
void BM_AdFrameStepBusyPools(benchmark::State& state) {
    KVXShowAD rule;
    rule.isFirst = false;  // the first call only starts the cool-down and the refresh
    rule.isCD = true;
    rule.CDTime = 1000000;
    rule.isRefresh = true;
    rule.refreshTime = 1000000;
    Setup s(64, rule);
    for (const auto& r : s.rules) s.m->ShowAD(r->key);
    s.world.step(1.0f / 60);
    for (auto _ : state) s.world.step(1.0f / 60);
}
BENCHMARK(BM_AdFrameStepBusyPools);

// One placement call that the interval count swallows (no request is made).
void BM_ShowAdSwallowed(benchmark::State& state) {
    KVXShowAD rule;
    rule.isInterval = true;
    rule.interval = 1 << 30;
    Setup s(16, rule);
    s.m->ShowAD("k15");
    s.world.step(1.0f / 60);
    for (auto _ : state) s.m->ShowAD("k15");
}
BENCHMARK(BM_ShowAdSwallowed);

// One placement call let through and its request made in the next frame.
void BM_ShowAdShownNextFrame(benchmark::State& state) {
    KVXShowAD rule;
    rule.showAdType = ShowAdType::showSplashAd;
    Setup s(16, rule);
    for (auto _ : state) {
        s.m->ShowAD("k15");
        s.world.step(1.0f / 60);
    }
}
BENCHMARK(BM_ShowAdShownNextFrame);

}  // namespace

}  // namespace ads

BENCHMARK_MAIN();
