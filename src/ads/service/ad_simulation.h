#pragma once
// The rule simulator behind `flagfront ads simulate`: plays a list of
// placement calls through the real ad manager of one store, against the
// desktop store stand-in, and prints call by call what the pipeline decides
// (swallowed, refused by cool-down, shown with which operation, delay, pause)
// and when completion actions run.

#include "ads/service/ad_data_check.h"

#include <ostream>
#include <string>
#include <vector>

namespace ads {

// The longest wait of a call list: a day.
constexpr double kMaxAdWait = 86400;

// One step of a call list: a placement key, or a wait of `seconds`.
struct AdSimStep {
    std::string key;  // empty for a wait
    double seconds = 0;
};

// Reads "pat nat1 +30 nat1": words are keys, "+S" waits S seconds (S a
// non-negative decimal number). Returns false with `error` set for a bad word.
bool parse_ad_calls(const std::string& text, std::vector<AdSimStep>& steps, std::string& error);

struct AdSimOptions {
    bool show_log = false;  // also print the manager's "kvx:::" lines
};

// Runs the calls at 60 frames per second of real time: each call is followed
// by one frame, a wait by its frames; at the end the run goes on until no
// request, advert or SDK answer is outstanding (at most 120 s more). Returns
// the number of data problems met while loading (printed first).
// Installs its own Java side for the run and removes it afterwards.
int simulate_ad_calls(const AdStore& store, const std::vector<AdSimStep>& steps, const AdSimOptions& options,
                      std::ostream& out);

}  // namespace ads
