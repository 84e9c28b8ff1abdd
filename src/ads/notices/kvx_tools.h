#pragma once
// KVXTools: the notice host, a screen canvas that exists once for the whole
// run (the ad manager makes it from the resource "KVXTools" when `kvxTools` is
// on) and survives scene reloads. The messages "ShowPrivacyPolicy" and
// "ShowAgeAppropriateTips" sent to the object "KVXTools" open its two panels.
//
// When made, it sets its canvas scaler's width-or-height match to
// 1 - 1920 / L (L: the screen's longer side in pixels; below 0 it acts as 0).
// A second host (one a reloaded scene brings) destroys itself.
//
// Opening a panel makes it from its template the first time (a child of the
// host, filling the host's area) and shows that same object every later time,
// with its root scale set back to 1.

#include "engine/core/behaviour.h"
#include "engine/core/template.h"
#include "engine/data/fields.h"

#include <glm/glm.hpp>

namespace ads {

class KVXTools : public ff::Behaviour {
public:
    ff::TemplateRef privacyPolicy;       // template of the privacy-policy panel
    ff::TemplateRef AgeAppropriateTips;  // template of the age-appropriateness panel

    void ShowPrivacyPolicy();
    void ShowAgeAppropriateTips();

    ff::GameObject* privacy_panel() const { return privacyPolicyObj.get(); }
    ff::GameObject* age_panel() const { return AgeAppropriateTipsObj.get(); }

    // The match for a screen of `screen` pixels: 1 - 1920 / longer side.
    static float match_for(glm::vec2 screen);

    void awake() override;
    static void fields(ff::FieldList<KVXTools>& f);

private:
    void open(const ff::TemplateRef& tpl, ff::Ref<ff::GameObject>& made);

    ff::Ref<ff::GameObject> privacyPolicyObj;
    ff::Ref<ff::GameObject> AgeAppropriateTipsObj;
};

}  // namespace ads
