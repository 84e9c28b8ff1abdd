#pragma once
// The interface module's part of start-up: registers RectTransform, Canvas,
// CanvasScaler, Image, Text, Mask, Button and Joystick with the data module,
// and the sprite loader for "sprites/..." paths (assets/sprites/<name>.png).

namespace ff {
void register_ui_types();
}  // namespace ff
