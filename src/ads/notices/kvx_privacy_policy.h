#pragma once
// KVXPrivacyPolicy: the privacy-policy notice. Its text sits in a masked view
// (`maskView`) and is longer than the view: the player scrolls it by dragging
// inside the view or with the mouse wheel over it; the text stops at its top
// and bottom ends; a thin bar in the right margin shows which part shows
// (none when the text fits). Made and opened by the notice host (KVXTools); fitted once
// when made (KVXPanel), then the view keeps the config's margins.

#include "ads/notices/kvx_panel.h"

namespace ads {

class KVXPrivacyPolicy : public KVXPanel {
public:
    ff::Ref<ff::Image> maskView;   // the masked view holding `content`
    ff::Ref<ff::Image> scrollBar;  // optional: a thin thumb beside the view showing where the text is

    static constexpr float kWheelStep = 60;  // canvas units of the view per wheel notch

    // How far the text is scrolled (canvas units of the view; 0: its top shows).
    float scroll() const { return scroll_; }
    // The furthest it scrolls: the text's height beyond the view's (0 when it fits).
    float scroll_limit() const;
    // Scrolls to `value`, kept within 0 .. scroll_limit().
    void set_scroll(float value);

    void awake() override;
    void on_enable() override;
    void update() override;
    static void fields(ff::FieldList<KVXPrivacyPolicy>& f);

private:
    void lay_out_text();
    bool dragging_ = false;
    float drag_from_y_ = 0;  // pointer y (pixels) at the last drag step
    float scroll_ = 0;
};

}  // namespace ads
