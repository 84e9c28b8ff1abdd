/*
 * Ties the interface's component classes to the names they are registered under, and the "sprite"
 * asset kind to its loader.
 */
#include "engine/ui/ui_types.h"

#include "engine/data/reflection.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/joystick.h"
#include "engine/ui/mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace ff {

namespace ui {
// Repeats the signature of the definition, so a change to one must be made in both.
std::shared_ptr<Sprite> load_sprite_asset(const std::string& path);  // sprite.cpp
}

void register_ui_types() {
    register_component<RectTransform>("RectTransform");
    register_component<Canvas>("Canvas");
    register_component<CanvasScaler>("CanvasScaler");
    register_component<Image>("Image");
    register_component<Text>("Text");
    register_component<Mask>("Mask");
    register_component<Button>("Button");
    register_component<Joystick>("Joystick");
    assets::register_loader<Sprite>("sprite", ui::load_sprite_asset);
}

}  // namespace ff
