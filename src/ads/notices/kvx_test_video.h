#pragma once
// KVXTestVideo: the desktop's imitation of a reward video. It covers the
// whole screen with a sample advert picture, the mark "广告" and a countdown
// to the reward, so a player on a desktop sees the advert the game waits for.
// The desktop store stand-in plays it (store_screen.h) and takes it away when
// the video's close is delivered. It counts unscaled time: a paused game
// still watches to the end.

#include "engine/core/behaviour.h"
#include "engine/data/fields.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ads {

class KVXTestVideo : public ff::Behaviour {
public:
    ff::Ref<ff::Image> picture;                    // the advert's picture
    ff::Ref<ff::Text> countdown;                   // "奖励将在 3 秒后发放"
    std::vector<std::shared_ptr<ff::Sprite>> ads;  // sample pictures, one drawn at random

    // Shows the imitation of slot `param`'s video, `seconds` long.
    void play(int32_t param, float seconds);
    void stop();
    float left() const { return left_; }

    void awake() override;
    void update() override;
    static void fields(ff::FieldList<KVXTestVideo>& f);

private:
    void show_left();
    float left_ = 0;
};

}  // namespace ads
