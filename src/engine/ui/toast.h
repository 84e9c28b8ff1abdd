#pragma once
// Toast: a short message near the bottom of the screen, over everything,
// for about two seconds ("广告加载失败" when an advert fails to load).
//
//   ui::show_toast(world, "广告加载失败");
//
// One toast at a time: a new one replaces the one showing. It counts
// unscaled time, so it also goes away while the game is paused (time scale
// 0). Each toast is also written to the debug log as "toast: <text>".

#include <string>

namespace ff {
class World;
namespace ui {

constexpr float kToastSeconds = 2.0f;

void show_toast(World& world, std::string text, float seconds = kToastSeconds);
// The text showing now, or nullptr when none is.
const std::string* current_toast(World& world);

}  // namespace ui
}  // namespace ff
