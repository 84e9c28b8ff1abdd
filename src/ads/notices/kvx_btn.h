#pragma once
// KVXBtn: a button or a touchable 3D object that opens a notice or asks for
// an advert. Placed and set up in the scenes; no code creates or calls it.
//
//   btnType  AGE             opens the age-appropriateness notice ("ShowAgeAppropriateTips" to "KVXTools")
//            PRIVACY         opens the privacy-policy notice ("ShowPrivacyPolicy" to "KVXTools")
//            AD_CLICK_EVENT  asks for the advert of `key` when clicked or tapped
//            ACCOMPANYING    asks for the advert of `key` each time its object becomes active
//   useType  UI_CLICK        a click on the screen button of the same object (one is added if missing)
//            COLLISION       a tap whose ray from the main camera first hits this object's own collider
//
// Every advert it asks for chains `callBack`: when the first placement
// completes, the second key (if not empty) is asked for with no action.
//
// `channel` ties a button to one store build (NONE: every build). On another
// store's build it attaches no click and asks for nothing on activation; its
// object is shown or hidden by `isActive`. A tap-type button that stays shown
// there still acts (the tap path does not look at the channel).
//
// A tap that the on-screen interface catches (a button, a panel over the
// world) never reaches a tap-type button behind it.

#include "ads/service/channel.h"
#include "engine/core/behaviour.h"
#include "engine/data/fields.h"

#include <array>
#include <string>
#include <utility>

namespace ads {

enum class BtnType : int32_t { AGE = 0, PRIVACY = 1, AD_CLICK_EVENT = 2, ACCOMPANYING = 3 };
enum class UseType : int32_t { UI_CLICK = 0, COLLISION = 1 };

class KVXBtn : public ff::Behaviour {
public:
    Channel channel = Channel::NONE;  // the store build it belongs to; NONE: every build
    bool isActive = true;             // on other stores' builds: stay shown (true) or hide
    BtnType btnType = BtnType::AGE;
    UseType useType = UseType::UI_CLICK;
    std::string key;       // placement key
    std::string callBack;  // second placement key after the first completed; empty: none

    // True when the button belongs to another store than the ad manager's
    // (NONE when there is no manager).
    bool foreign_build() const;
    // What a click or tap does.
    void act();

    void on_enable() override;
    void start() override;
    void update() override;
    static void fields(ff::FieldList<KVXBtn>& f);

private:
    void ask(const std::string& placement) const;
    void open_notice(const char* message);
    bool click_attached_ = false;
    bool warned_ = false;  // "no notice host" is said once
};

}  // namespace ads

template <> struct ff::EnumNames<ads::BtnType> {
    static constexpr std::array<std::pair<ads::BtnType, const char*>, 4> values{{
        {ads::BtnType::AGE, "AGE"},
        {ads::BtnType::PRIVACY, "PRIVACY"},
        {ads::BtnType::AD_CLICK_EVENT, "AD_CLICK_EVENT"},
        {ads::BtnType::ACCOMPANYING, "ACCOMPANYING"},
    }};
};
template <> struct ff::EnumNames<ads::UseType> {
    static constexpr std::array<std::pair<ads::UseType, const char*>, 2> values{{
        {ads::UseType::UI_CLICK, "UI_CLICK"},
        {ads::UseType::COLLISION, "COLLISION"},
    }};
};
