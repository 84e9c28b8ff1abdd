#pragma once
// The game's one door to the ad service: placement requests by key.
//
// With the ad manager's channel NONE the completion action runs at once; for
// a store channel the ad service runs it when the advert has done its part
// (a reward video watched to the end, an interstitial closed), or never.
// Without an ad manager in the run nothing is shown and the action does not
// run (one warning in the log).

#include "game/game.h"
#include <functional>
#include <string>

namespace game {

void show_placement(const std::string& key, std::function<void()> done = {});
// Switches the banner on or off.
void show_banner(bool on);
// Whether placement requests reach an ad service in this run.
bool placements_available();
// Calls `ended` whenever the store reports a reward video closed or failed
// (with or without its reward); the id stops it. 0: no store bridge.
int on_reward_video_end(std::function<void()> ended);
void stop_reward_video_end(int id);

}  // namespace game
