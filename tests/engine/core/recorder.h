#pragma once
// A behaviour that records the lifecycle callbacks it receives, in one shared
// journal, so tests can assert on the order across objects.

#include "engine/core/world.h"

#include <string>
#include <vector>

namespace fftest {

struct Journal {
    std::vector<std::string> lines;
    void add(const std::string& s) { lines.push_back(s); }
    // Index of the first line equal to s, or -1.
    int at(const std::string& s) const {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i] == s) return static_cast<int>(i);
        return -1;
    }
    int count(const std::string& s) const {
        int n = 0;
        for (auto& l : lines) n += l == s;
        return n;
    }
};

class Recorder : public ff::Behaviour {
public:
    Journal* journal = nullptr;
    std::string id;
    void awake() override { log("awake"); }
    void on_enable() override { log("enable"); }
    void on_disable() override { log("disable"); }
    void start() override { log("start"); }
    void update() override { log("update"); }
    void fixed_update() override { log("fixed"); }
    void on_destroy() override { log("destroy"); }

private:
    void log(const char* what) {
        if (journal) journal->add(id + "." + what);
    }
};

// Adds a Recorder to a new object. Recorders added outside a batch wake at
// once, so the journal and id are set through a batch.
inline Recorder& add_recorder(ff::World& w, Journal& j, const std::string& id,
                              ff::Transform* parent = nullptr) {
    w.begin_batch();
    auto& r = w.create(id, parent).add_component<Recorder>();
    r.journal = &j;
    r.id = id;
    w.end_batch();
    return r;
}

}  // namespace fftest
