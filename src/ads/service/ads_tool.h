#pragma once
// `flagfront ads ...`: the rule data tools.
//
//   flagfront ads check [--store NAME] [--data DIR]
//       Loads the stores' slot data and placement rules (all four, or one) from
//       the shipped assets/Resources, or from DIR laid out the same way
//       (DIR/Ad/Init/OPPO, DIR/Ad/Req/OPPO, ...), and prints every problem.
//   flagfront ads simulate --store NAME [--data DIR] --calls "pat nat1 +30 nat1" [--log]
//       Plays the calls through the store's rules and prints what the pipeline
//       decides for each ("+S" waits S seconds; --log adds the "kvx:::" lines).
//
// NAME: OPPO, VIVO, XIAOMI or XM, HUAWEI or HW.
// Exit code: 0 no problem, 1 problems found in the data, 2 bad arguments (one
// line on the error stream saying why).

#include <ostream>
#include <string>
#include <vector>

namespace ads {

// `args` are the words after "flagfront ads" (a leading "ads" is skipped too).
int ads_tool_main(const std::vector<std::string>& args);
int ads_tool_main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace ads
