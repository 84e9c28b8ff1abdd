/*
 * Looks up the installed interop every input step and pumps it.
 */
#include "engine/platform/java_message_pump.h"

#include "engine/platform/java_interop.h"

namespace ff::platform {

void JavaMessagePump::input_step() {
    if (JavaInterop* interop = java()) interop->pump(world());
}

}  // namespace ff::platform
