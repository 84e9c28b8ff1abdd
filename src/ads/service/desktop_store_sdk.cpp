/*
 * Plays a store's Java side on the desktop. call_void() checks a call against the method table,
 * answer() changes the advert state and queues SDK events, and pump() delivers the due ones as
 * messages to the receiver object. Toasts and quitting skip the queue and run their callbacks at
 * once. Times are measured on now_, which moves only in pump(), so no event arrives and no timed
 * advert ends unless pump() keeps being called.
 */
#include "ads/service/desktop_store_sdk.h"

#include "engine/core/log.h"
#include "engine/core/world.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace ads {

using ff::platform::describe_call;
using ff::platform::jni_signature;
namespace log = ff::log;

namespace {

// Advert kinds as the SDK names them in its answers.
constexpr const char* kVideo = "40";
constexpr const char* kBanner = "60";
constexpr const char* kInterstitial = "61";

constexpr const char* kInitSignature = "(Ljava/lang/String;Ljava/lang/String;II)V";
constexpr const char* kSlotSignature = "(I)V";

// The store activity's methods: name, JNI signature.
struct Method {
    const char* name;
    const char* signature;
};
constexpr Method kMethods[] = {
    {"initBanner", kInitSignature},
    {"showBanner", kSlotSignature},
    {"closeBanner", kSlotSignature},
    {"initInterstitialAd", kInitSignature},
    {"showInterstitialAd", kSlotSignature},
    {"initRewardVideo", kInitSignature},
    {"showRewardVideo", kSlotSignature},
    {"initNativeBanner", kInitSignature},
    {"initNativePatch", kInitSignature},
    {"showNativePatch", kSlotSignature},
    {"closeNativePatch", kSlotSignature},
    {"showNativeBanner", kSlotSignature},
    {"closeNativeBanner", kSlotSignature},
    {"initNativeInterstitialAd", kInitSignature},
    {"showNativeInterstitialAd", kSlotSignature},
    {"closeNativeInterstitialAd", kSlotSignature},
    {"onQuitGame", "()V"},
    {"showToast", "(Ljava/lang/String;)V"},
};

// Name and argument types must both match: showBanner without its slot number has the signature
// "()V" rather than "(I)V" and is refused like an unknown name.
bool has_method(const std::string& name, const std::string& signature) {
    return std::any_of(std::begin(kMethods), std::end(kMethods),
                       [&](const Method& m) { return name == m.name && signature == m.signature; });
}

// The advert kind an init call prepares.
const char* init_kind(const std::string& method) {
    if (method == "initRewardVideo") return kVideo;
    if (method == "initInterstitialAd" || method == "initNativeInterstitialAd") return kInterstitial;
    // initBanner, initNativeBanner and initNativePatch all end here, so banners and patches share
    // one kind in the answers.
    return kBanner;
}

std::string callback_info(const char* type, int32_t param, const char* msg) {
    nlohmann::ordered_json j;
    j["type"] = type;
    j["param"] = std::to_string(param);
    j["msg"] = msg;
    return j.dump();
}

}  // namespace

DesktopStoreSdk::DesktopStoreSdk() : DesktopStoreSdk(Options{}) {}

DesktopStoreSdk::DesktopStoreSdk(Options options) : options_(options) {}

bool DesktopStoreSdk::call_void(const std::string& method, const std::vector<JavaArg>& args) {
    // Recorded before the check, so the list holds refused calls too.
    calls_.push_back({method, args});
    const std::string signature = jni_signature(args);
    if (!has_method(method, signature)) {
        // The warning comes once per name and signature pair; a repeated bad call is still
        // refused, but silently.
        const std::string key = method + signature;
        if (std::find(refused_.begin(), refused_.end(), key) == refused_.end()) {
            refused_.push_back(key);
            log::warning("store: the store activity has no method void " + method + signature + "; call " +
                         describe_call(method, args) + " refused");
        }
        return false;
    }
    // A toast is logged once, by whoever shows it (answer()).
    if (method != "showToast") log::info("store: " + log::excerpt(describe_call(method, args), 300));
    answer(method, args);
    return true;
}

// Called with a known method and matching arguments only.
void DesktopStoreSdk::answer(const std::string& method, const std::vector<JavaArg>& args) {
    if (method == "showToast") {
        // std::get throws when the argument holds another type; the signature check in call_void()
        // rules that out.
        const std::string& text = std::get<std::string>(args[0]);
        // The game's screen logs the toasts it shows; with no screen, the stand-in does.
        if (on_toast) on_toast(text);
        else log::info("toast: " + log::excerpt(text));
        return;
    }
    if (method == "onQuitGame") {
        if (on_quit) on_quit();
        return;
    }
    if (method.starts_with("init")) {
        // The signature is two strings, then two ints; the first int is the number sent back as
        // "param". Init calls are answered as ready even when adverts are set to fail.
        queue(0, "onAdReady", init_kind(method), std::get<int32_t>(args[2]));
        return;
    }
    const int32_t param = std::get<int32_t>(args[0]);
    // The video and interstitial names also begin with "show" or "close", so they must be matched
    // before the prefix rules below.
    if (method == "showRewardVideo") return show_reward_video(param);
    if (method == "showNativeInterstitialAd" || method == "showInterstitialAd")
        return show_interstitial(param);
    if (method == "closeNativeInterstitialAd") {
        // A close for a slot other than the open one is ignored and gets no answer.
        if (interstitial_ == param) close_interstitial();
        return;
    }
    // Cutting the verb off leaves the view family: showNativePatch and closeNativePatch both give
    // "NativePatch", so a close finds what the show added.
    if (method.starts_with("show")) return show_view(method.substr(4), param);
    if (method.starts_with("close")) return close_view(method.substr(5), param);
}

void DesktopStoreSdk::show_reward_video(int32_t param) {
    if (options_.fail) return queue(0, "onAdFailed", kVideo, param, "no fill");
    if (video_ends_ > now_) {
        log::info("store: a reward video is already playing; request ignored");
        return;
    }
    // A negative watch time counts as 0, which makes all three events due at the next pump.
    const float watch = std::max(options_.reward_watch_seconds, 0.0f);
    video_ends_ = now_ + watch;
    queue(0, "onAdShow", kVideo, param);
    queue(watch, "onAdComplete", kVideo, param);
    // Due at the same moment as onAdComplete; the order number given by queue() keeps the close
    // second.
    queue(watch, "onAdClose", kVideo, param);
    // Marks the event queued just above, so nothing may be queued in between. pump() uses the mark
    // to take the video off the screen.
    queue_.back().hides = "RewardVideo";
    queue_.back().param = param;
    shown("RewardVideo", param, watch);
}

void DesktopStoreSdk::show_interstitial(int32_t param) {
    if (options_.fail) return queue(0, "onAdFailed", kInterstitial, param, "no fill");
    // With slot 3 open, showing slot 5 queues the close of 3 ahead of the show of 5.
    if (interstitial_) close_interstitial();  // one interstitial on screen: the new one replaces it
    interstitial_ = param;
    // -1 means no timer: the advert stays until it is closed, dismissed or replaced.
    interstitial_closes_at_ = options_.interstitial_seconds > 0 ? now_ + options_.interstitial_seconds : -1;
    queue(0, "onAdShow", kInterstitial, param);
    shown("NativeInterstitial", param);
}

void DesktopStoreSdk::show_view(const std::string& family, int32_t param) {
    if (options_.fail) return queue(0, "onAdFailed", kBanner, param, "no fill");
    const auto same = [&](const Showing& s) { return s.family == family && s.param == param; };
    // A family and slot pair is listed once however often it is shown, so a single close removes
    // it.
    if (std::none_of(showing_.begin(), showing_.end(), same)) showing_.push_back({family, param});
    queue(0, "onAdShow", kBanner, param);  // a show of a visible banner reloads it
    shown(family, param);
}

void DesktopStoreSdk::close_view(const std::string& family, int32_t param) {
    const auto it = std::find_if(showing_.begin(), showing_.end(),
                                 [&](const Showing& s) { return s.family == family && s.param == param; });
    if (it == showing_.end()) return;  // nothing on screen to close
    showing_.erase(it);
    queue(0, "onAdClose", kBanner, param);
    hidden(family, param);
}

void DesktopStoreSdk::close_interstitial() {
    // Copied out first, because the slot number is still needed after the reset.
    const int32_t param = *interstitial_;
    queue(0, "onAdClose", kInterstitial, param);
    interstitial_.reset();
    interstitial_closes_at_ = -1;
    hidden("NativeInterstitial", param);
}

void DesktopStoreSdk::closed_on_screen(const std::string& format) {
    if (format == "NativeInterstitial") {
        if (interstitial_)
            log::info("store: native interstitial " + std::to_string(*interstitial_) + " closed on screen");
        interstitial_.reset();
        interstitial_closes_at_ = -1;
        return;
    }
    // Copies are collected first: close_view() erases from showing_, which would invalidate this
    // loop and the family name passed by reference.
    std::vector<Showing> closing;
    for (const Showing& s : showing_)
        if (s.family == format) closing.push_back(s);
    for (const Showing& s : closing) close_view(s.family, s.param);
}

// Without a screen callback nothing is drawn; the queued events are the same either way.
void DesktopStoreSdk::shown(const std::string& format, int32_t param, float seconds) const {
    if (screen.show) screen.show(format, param, seconds);
}

void DesktopStoreSdk::hidden(const std::string& format, int32_t param) const {
    if (screen.hide) screen.hide(format, param);
}

bool DesktopStoreSdk::dismiss_interstitial() {
    if (!interstitial_) return false;
    log::info("store: native interstitial " + std::to_string(*interstitial_) + " dismissed");
    close_interstitial();
    return true;
}

std::optional<int32_t> DesktopStoreSdk::open_interstitial() const { return interstitial_; }

void DesktopStoreSdk::queue(double delay, const char* method, const char* type, int32_t param,
                            const char* msg) {
    queue_.push_back({now_ + delay, next_order_++, {kReceiver, method, callback_info(type, param, msg)}});
}

void DesktopStoreSdk::pump(ff::World& world) {
    const double now = world.time.unscaled_time();
    if (!clock_known_) {
        // Calls made before the first pump counted from 0: move them onto the World's clock.
        for (Pending& p : queue_) p.due += now;
        if (video_ends_ >= 0) video_ends_ += now;
        // A negative time means no timer and must stay negative. A set one is shifted: 3 with the
        // clock at 2 becomes 5.
        if (interstitial_closes_at_ >= 0) interstitial_closes_at_ += now;
        clock_known_ = true;
    }
    now_ = now;
    // Runs before the due events are collected, so the onAdClose it queues goes out in this same
    // pump.
    if (interstitial_ && interstitial_closes_at_ >= 0 && interstitial_closes_at_ <= now_)
        close_interstitial();

    // Take what is due first: receivers may call back into the stand-in, and
    // their answers join the queue for the next pump.
    due_.clear();
    const auto not_due =
        std::stable_partition(queue_.begin(), queue_.end(), [&](const Pending& p) { return p.due <= now_; });
    std::move(queue_.begin(), not_due, std::back_inserter(due_));
    queue_.erase(queue_.begin(), not_due);
    std::sort(due_.begin(), due_.end(), [](const Pending& a, const Pending& b) {
        // After a long frame several events can be due together; they go out by due time, and ties
        // in the order they were queued.
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    for (const Pending& p : due_) {
        log::info("store: " + p.message.object + "." + p.message.method + " " +
                  log::excerpt(p.message.arg, 300));
        world.send_message(p.message.object, p.message.method, p.message.arg);
        // Hidden only after the message, so receivers handle onAdClose while the video is still on
        // screen.
        if (!p.hides.empty()) hidden(p.hides, p.param);
    }
    due_.clear();
}

}  // namespace ads
