#pragma once
// DesktopStoreSdk: a JavaInterop that plays a phone store's ad SDK on a
// desktop, so store builds can be played and tested without Android.
//
// It accepts the same Java methods as the store activity (same names, same
// argument types; anything else is refused like a missing Java method), records
// every call, and answers the way a store SDK does: by engine messages to the
// scene object "SDKManager" whose one argument is the JSON record
// {"type":"40","param":"3","msg":""}. Advert kinds: "40" reward video, "60"
// banner, native banner and native patch, "61" native interstitial (plain
// interstitials answer as "61" too).
//
//   initXxx(id, openId, param, limit)   "onAdReady" of that kind
//   showRewardVideo(param)              "onAdShow" now; after `reward_watch_seconds`
//                                       "onAdComplete", then "onAdClose"
//   showNativeInterstitialAd(param)     "onAdShow" now; "onAdClose" on
//   showInterstitialAd(param)             dismiss_interstitial() or after
//                                         `interstitial_seconds`
//   showBanner/showNativeBanner/        "onAdShow" now; "onAdClose" only when
//   showNativePatch(param)                its close method is called
//   showToast(msg)                      logs "toast: <msg>" and calls on_toast
//   onQuitGame()                        calls on_quit
//
// In fail mode every show answers "onAdFailed" of its kind instead.
//
// Time is the World's *unscaled* time, read in pump(): a paused game (time
// scale 0) still watches its video to the end. Messages are delivered by
// pump() in the order they fell due; a message queued while pump() delivers
// (an answer to a call made by a receiver) waits for the next pump.
// Main thread only; one World per stand-in.
//
// What the player sees: with `screen` set (a windowed game sets it to the
// test overlay, notices/store_screen.h) every advert that shows is shown:
// show("RewardVideo", param, seconds) when a video starts, hide(...) when its
// "onAdClose" is delivered; "NativeInterstitial" (plain interstitials too),
// "NativeBanner", "Banner" and "NativePatch" from their show to their close.
// closed_on_screen() is the player closing one of them there.

#include "engine/platform/java_interop.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ads {

class DesktopStoreSdk : public ff::platform::JavaInterop {
public:
    using JavaArg = ff::platform::JavaArg;
    using JavaMessage = ff::platform::JavaMessage;

    struct Options {
        float reward_watch_seconds = 2.0f;  // unscaled seconds from the show to "onAdComplete"
        float interstitial_seconds = 5.0f;  // unscaled seconds until a native interstitial closes by
                                            // itself; 0 or less: only dismiss_interstitial() closes it
        bool fail = false;                  // every show answers "onAdFailed"
    };

    // One call the game made, as received.
    struct Call {
        std::string method;
        std::vector<JavaArg> args;
        bool operator==(const Call&) const = default;
    };

    DesktopStoreSdk();
    explicit DesktopStoreSdk(Options options);

    // Records the call, logs it ("store: showRewardVideo(3)") and queues the
    // SDK's answer. False, with one warning per unknown signature, for a
    // method the store activity does not have (name or argument types).
    bool call_void(const std::string& method, const std::vector<JavaArg>& args) override;
    // Reads the World's unscaled time and delivers every message now due.
    void pump(ff::World& world) override;

    // The player closes the native interstitial on screen: "onAdClose" is
    // queued for the next pump. False when none is on screen.
    bool dismiss_interstitial();
    // Slot number of the native interstitial on screen, if any.
    std::optional<int32_t> open_interstitial() const;

    // The player closed the imitation of `format` on screen. Banners and
    // patches of that format answer "onAdClose" as the SDK does; the
    // interstitial is forgotten without an answer (the overlay reports its
    // close to the ad manager itself).
    void closed_on_screen(const std::string& format);

    struct Screen {
        std::function<void(const std::string& format, int32_t param, float seconds)> show;
        std::function<void(const std::string& format, int32_t param)> hide;
    };
    Screen screen;  // unset: nothing shows

    void set_fail(bool fail) { options_.fail = fail; }
    const Options& options() const { return options_; }

    // Every call received, accepted or not, in order.
    const std::vector<Call>& calls() const { return calls_; }
    // Messages queued and not yet delivered.
    size_t pending() const { return queue_.size(); }

    // Called with the toast text of each "showToast" (the UI shows it).
    std::function<void(const std::string& text)> on_toast;
    // Called for each "onQuitGame": the desktop app decides whether to quit.
    std::function<void()> on_quit;

    static constexpr const char* kReceiver = "SDKManager";

private:
    struct Pending {
        double due;      // unscaled seconds; relative to the first pump until the clock is known
        uint64_t order;  // queue order among messages due at the same time
        JavaMessage message;
        std::string hides;  // a format whose imitation goes when this is delivered
        int32_t param = 0;
    };
    struct Showing {
        std::string family;  // "Banner", "NativeBanner", "NativePatch"
        int32_t param;
    };

    void answer(const std::string& method, const std::vector<JavaArg>& args);
    void show_reward_video(int32_t param);
    void show_interstitial(int32_t param);
    void show_view(const std::string& family, int32_t param);
    void close_view(const std::string& family, int32_t param);
    void close_interstitial();
    void queue(double delay, const char* method, const char* type, int32_t param, const char* msg = "");
    void shown(const std::string& format, int32_t param, float seconds = 0) const;
    void hidden(const std::string& format, int32_t param) const;

    Options options_;
    std::vector<Call> calls_;
    std::vector<std::string> refused_;  // signatures already warned about
    std::vector<Pending> queue_;
    std::vector<Pending> due_;  // reused by pump
    uint64_t next_order_ = 0;
    double now_ = 0;
    bool clock_known_ = false;
    double video_ends_ = -1;               // a reward video plays until then
    std::optional<int32_t> interstitial_;  // on screen
    double interstitial_closes_at_ = -1;   // by itself; -1: only when dismissed
    std::vector<Showing> showing_;
};

}  // namespace ads
