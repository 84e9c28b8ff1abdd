/*
 * Turns a click, a tap or the activation of an object into a notice message or an advert request.
 * Clicks reach act() through the handler that start() attaches, taps through the ray test in
 * update(), and activation goes from on_enable() straight to ask(). Both start() and on_enable()
 * consult foreign_build() first, so a button tied to another store gets no handler and requests
 * nothing when enabled.
 */
#include "ads/notices/kvx_btn.h"

#include "ads/service/vanto_ad_manager.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/reflection.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_system.h"

namespace ads {

void KVXBtn::fields(ff::FieldList<KVXBtn>& f) {
    f.field("channel", &KVXBtn::channel)
        .field("isActive", &KVXBtn::isActive)
        .field("btnType", &KVXBtn::btnType)
        .field("useType", &KVXBtn::useType)
        .field("key", &KVXBtn::key)
        .field("callBack", &KVXBtn::callBack)
        .method("act", &KVXBtn::act);
}

// Without a manager the running channel counts as NONE, so a button tied to VIVO is foreign then,
// while an untied one is not.
bool KVXBtn::foreign_build() const {
    const auto manager = VantoAdManager::Instance();
    const Channel running = manager ? manager->channel : Channel::NONE;
    return channel != Channel::NONE && channel != running;
}

// Asks for `placement` with the chained second key.
void KVXBtn::ask(const std::string& placement) const {
    auto manager = VantoAdManager::Instance();
    if (!manager) return;
    // The callback captures a copy of the text and not `this`, so it stays usable if the button is
    // destroyed before the first advert completes.
    const std::string second = callBack;
    manager->ShowAD(placement, [second] {
        if (second.empty()) return;
        // Looked up again because the manager may be gone by now; no callback is passed here, so
        // the chain ends after the second advert.
        if (auto m = VantoAdManager::Instance()) m->ShowAD(second);
    });
}

void KVXBtn::open_notice(const char* message) {
    if (!world().find("KVXTools")) {
        if (!warned_)
            ff::log::warning(game_object().path() + ": KVXBtn: no notice host \"KVXTools\" to open");
        warned_ = true;
        return;
    }
    world().send_message("KVXTools", message);
}

void KVXBtn::act() {
    switch (btnType) {
        case BtnType::AGE:
            open_notice("ShowAgeAppropriateTips");
            return;
        case BtnType::PRIVACY:
            open_notice("ShowPrivacyPolicy");
            return;
        case BtnType::AD_CLICK_EVENT:
            ask(key);
            return;
        case BtnType::ACCOMPANYING:
            return;
    }
}

void KVXBtn::on_enable() {
    if (!VantoAdManager::Instance()) return;  // nothing to ask
    if (foreign_build()) return;
    if (btnType == BtnType::ACCOMPANYING) ask(key);
}

void KVXBtn::start() {
    if (foreign_build()) {
        game_object().set_active(isActive);
        return;
    }
    // Without the flag, a repeated start() would add a second handler and one click would act
    // twice.
    if (useType == UseType::COLLISION || click_attached_) return;
    ff::Button* button = game_object().get_component<ff::Button>();
    if (!button) button = &game_object().add_component<ff::Button>();
    const ff::Ref<KVXBtn> self(this);
    button->on_click.add([self] {
        if (self) self->act();
    });
    click_attached_ = true;
}

void KVXBtn::update() {
    if (useType != UseType::COLLISION) return;
    ff::Input& input = world().system<ff::Input>();
    if (!input.pointer_pressed()) return;
    if (ff::ui::pointer_over_ui(world())) return;  // the interface took the tap
    const ff::Camera* camera = ff::main_camera(world());
    if (!camera) return;
    const ff::Ray ray = camera->screen_point_to_ray(input.pointer_position());
    const auto hit = ff::raycast(world(), ray.origin, ray.direction);
    // Objects are compared by address, so a hit on a child object's collider does not count.
    if (hit && hit->collider && &hit->collider->game_object() == &game_object()) act();
}

}  // namespace ads
