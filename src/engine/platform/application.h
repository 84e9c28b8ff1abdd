#pragma once
// Application: facts about the program around the World that its code may ask
// or set, as a per-world System of the platform layer.
//
//   world.system<platform::Application>().target_frame_rate = 60;
//
// The window paces its frames at `target_frame_rate`; `platform` names where
// the program runs ("desktop"; the Android app sets "android").

#include "engine/core/system.h"

#include <string>

namespace ff::platform {

class Application : public System {
public:
    using System::System;

    int target_frame_rate = -1;        // frames per second the window aims at; -1: as fast as vsync
    std::string platform = "desktop";  // the application's platform
};

}  // namespace ff::platform
