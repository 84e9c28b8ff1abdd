#pragma once

#include <string>
// The ad module's part of the command line:
//
//   --channel NONE|OPPO|VIVO|XIAOMI|HUAWEI   the ad manager's store channel
//   --ad-fail                                the desktop store stand-in fails every advert
//   --test-ads                               open the test ad overlay with its controls
//
// and of the start-up: before the first scene, the manager's overrides
// (--channel, and --log for the "kvx:::" lines) and, for a store channel, the
// desktop store stand-in whose toasts show on the game's screen and, in a
// window, whose adverts show there too (notices/store_screen.h).

namespace ff {
class World;
struct Options;
}  // namespace ff

namespace ads {

// Adds the ad module's options to the command line (idempotent).
void add_ads_options();
// Applies them to `world` before its first scene loads.
// Why the ad options cannot work together, or empty: --ad-fail without a store
// channel would fail nothing.
std::string ads_options_problem(const ff::Options& o);

void apply_ads_options(ff::World& world, const ff::Options& options);

}  // namespace ads
