#pragma once
// A behaviour for the scene object "SDKManager" that records the SDK event
// messages it receives, with the unscaled time of their arrival.

#include "engine/core/world.h"
#include "engine/data/reflection.h"

#include <string>
#include <vector>

namespace fftest {

struct Received {
    std::string method;
    std::string arg;
    double at;  // World unscaled time
};

class SdkRecorder : public ff::Behaviour {
public:
    std::vector<Received> got;

    void onAdReady(const std::string& a) { add("onAdReady", a); }
    void onAdShow(const std::string& a) { add("onAdShow", a); }
    void onAdClick(const std::string& a) { add("onAdClick", a); }
    void onAdClose(const std::string& a) { add("onAdClose", a); }
    void onAdFailed(const std::string& a) { add("onAdFailed", a); }
    void onAdComplete(const std::string& a) { add("onAdComplete", a); }
    void onEcho(const std::string& a) { add("onEcho", a); }

    // "onAdShow 40 3": method, type and param of each message, for compact expectations.
    std::vector<std::string> events() const {
        std::vector<std::string> out;
        for (const Received& r : got) {
            const auto j = nlohmann::json::parse(r.arg);
            out.push_back(r.method + " " + j.at("type").get<std::string>() + " " +
                          j.at("param").get<std::string>());
        }
        return out;
    }

    static void fields(ff::FieldList<SdkRecorder>& f) {
        f.method("onAdReady", &SdkRecorder::onAdReady)
            .method("onAdShow", &SdkRecorder::onAdShow)
            .method("onAdClick", &SdkRecorder::onAdClick)
            .method("onAdClose", &SdkRecorder::onAdClose)
            .method("onAdFailed", &SdkRecorder::onAdFailed)
            .method("onAdComplete", &SdkRecorder::onAdComplete)
            .method("onEcho", &SdkRecorder::onEcho);
    }

private:
    void add(const char* method, const std::string& arg) {
        got.push_back({method, arg, game_object().world().time.unscaled_time()});
    }
};

// A World holding the object "SDKManager" with a recorder.
struct SdkScene {
    ff::World world;
    SdkRecorder* sdk = nullptr;
    SdkScene() {
        ff::register_component<SdkRecorder>("SdkRecorder");
        sdk = &world.create("SDKManager").add_component<SdkRecorder>();
    }
};

}  // namespace fftest
