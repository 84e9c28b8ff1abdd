/*
 * Runs a timed picture on screen. play() sets the time left, draws a picture and activates the
 * object; update() counts down and rewrites the text. Reaching zero changes only the text: the
 * object stays active until stop() is called.
 */
#include "ads/notices/kvx_test_video.h"

#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/data/reflection.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

#include <algorithm>
#include <cmath>

namespace ads {

void KVXTestVideo::fields(ff::FieldList<KVXTestVideo>& f) {
    f.field("picture", &KVXTestVideo::picture)
        .field("countdown", &KVXTestVideo::countdown)
        .field("ads", &KVXTestVideo::ads)
        .method("stop", &KVXTestVideo::stop);
}

void KVXTestVideo::awake() { world().dont_destroy_on_load(game_object()); }

void KVXTestVideo::play(int32_t, float seconds) {
    left_ = std::max(seconds, 0.0f);
    if (picture && !ads.empty())
        picture->sprite = ads[static_cast<size_t>(ff::random().range(0, static_cast<int>(ads.size())))];
    show_left();
    game_object().set_active(true);
}

void KVXTestVideo::stop() { game_object().set_active(false); }

void KVXTestVideo::show_left() {
    if (!countdown) return;
    // The small subtraction keeps float residue from adding a second: 2.5 s and 3.00005 s both
    // show 3, and 0.00005 s already shows the reward as paid.
    const int whole = static_cast<int>(std::ceil(left_ - 1e-4f));
    countdown->text = whole > 0 ? "奖励将在 " + std::to_string(whole) + " 秒后发放" : "奖励已发放";
}

void KVXTestVideo::update() {
    if (left_ <= 0) return;
    left_ = std::max(0.0f, left_ - world().time.unscaled_delta_time());
    show_left();
}

}  // namespace ads
