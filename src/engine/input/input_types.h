#pragma once
// The input module's part of start-up. Input has no component types; the
// function is here so that every module starts the same way.

namespace ff {
void register_input_types();
}  // namespace ff
