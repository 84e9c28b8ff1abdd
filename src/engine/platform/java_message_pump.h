#pragma once
// JavaMessagePump: the System that hands the Java side's messages to the
// scene once per frame, at the input step (step 1, before any behaviour runs).
//
//   world.system<platform::JavaMessagePump>();   // once, at start-up
//
// Each input step it calls java()->pump(world) when an interop is installed,
// and does nothing otherwise, so it may be added in every build.

#include "engine/core/system.h"

namespace ff::platform {

class JavaMessagePump : public System {
public:
    using System::System;
    void input_step() override;
};

}  // namespace ff::platform
