#pragma once
// Game time of one World. Scaled values stop when `time_scale` is 0.

#include <cstdint>

namespace ff {

struct Time {
    float time_scale = 1.0f;          // 0 stops physics, routines and countdowns
    float fixed_delta_time = 0.02f;   // seconds of game time per physics step
    float maximum_delta_time = 0.1f;  // cap of one frame's real time

    // Seconds of scaled time of this frame (of this step inside fixed_update).
    float delta_time() const { return in_fixed_step ? fixed_delta_time * (time_scale > 0) : delta_time_; }
    float unscaled_delta_time() const { return unscaled_delta_time_; }
    double time() const { return time_; }  // scaled seconds since the world began
    double unscaled_time() const { return unscaled_time_; }
    int64_t frame_count() const { return frame_count_; }  // frames begun so far

    bool in_fixed_step = false;

private:
    friend class World;
    float delta_time_ = 0;
    float unscaled_delta_time_ = 0;
    double time_ = 0;
    double unscaled_time_ = 0;
    double fixed_accumulator_ = 0;
    int64_t frame_count_ = 0;
};

}  // namespace ff
