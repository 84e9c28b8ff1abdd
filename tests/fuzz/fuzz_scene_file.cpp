// Scene and template files (assets/scenes, assets/templates, Resources): any
// bytes either load or are refused with one DataError; nothing crashes. A
// document with one root is also made as a template, the form a template file
// has, and copied twice. What loads is dumped, and the dump loads again.
// The quick JSON reader reads only what the library's parser reads, into the
// same document. Read from its text (as scene and template files are), a
// document makes the same objects, or fails with the same message, as from
// its parsed document.

#include "ads/service/ads_types.h"
#include "engine/app/runner.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/json_quick.h"
#include "engine/data/json_text.h"
#include "engine/data/scene_file.h"
#include "engine/prefs/pref_store.h"
#include "game/game_types.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

bool set_up() {
    ff::log::set_sink({});
    ff::open_prefs_in_memory();
    ff::register_engine_types();
    ads::register_ads_types();
    game::register_game_types();
    ff::install_object_copier();
    return true;
}

// Loads `doc` into a fresh world; false when it is refused.
bool load(const nlohmann::json& doc, nlohmann::json* dumped) {
    ff::World world;
    try {
        ff::World::Batch batch(world);
        ff::load_objects(world, doc, "scene Fuzz");
    } catch (const ff::DataError&) {
        return false;
    }
    if (dumped) *dumped = ff::dump_scene(world);
    return true;
}

// What a load makes: the dump of the world, or the error.
template <class Load> std::string outcome(Load&& load) {
    ff::World world;
    try {
        ff::World::Batch batch(world);
        load(world);
    } catch (const ff::DataError& e) {
        return e.what();
    }
    return ff::dump_scene(world).dump();
}

void expect_same(const std::string& from_text, const std::string& from_document, const char* what) {
    if (from_text == from_document) return;
    std::fprintf(stderr, "%s read from its text loads otherwise than from its document:\n%s\n%s\n", what,
                 from_text.c_str(), from_document.c_str());
    std::abort();
}

void compare_text_and_document(std::string_view text) {
    std::string why;
    const std::optional<nlohmann::json> doc = ff::parse_json(text, why);
    const auto from_document = [&](auto&& load) {
        return outcome([&](ff::World& world) {
            if (!doc) throw ff::DataError("Fuzz.json: " + why);
            load(world);
        });
    };
    expect_same(outcome([&](ff::World& world) {
                    ff::PreparedDocument::read(text, "Fuzz.json", "scene Fuzz").load(world);
                }),
                from_document([&](ff::World& world) { ff::load_objects(world, *doc, "scene Fuzz"); }),
                "a scene");
    const auto copy_twice = [](ff::World& world, const ff::JsonTemplate& tpl) {
        tpl.create(world, nullptr);
        tpl.create(world, nullptr);
    };
    expect_same(outcome([&](ff::World& world) {
                    copy_twice(world,
                               ff::JsonTemplate("Fuzz", ff::PreparedDocument::read(text, "Fuzz.json",
                                                                                   "Resources/Fuzz.json")));
                }),
                from_document([&](ff::World& world) {
                    copy_twice(world, ff::JsonTemplate("Fuzz", *doc, "Resources/Fuzz.json"));
                }),
                "a template");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = set_up();
    (void)ready;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const std::optional<nlohmann::json> quick = ff::quick_parse_json(text)) {
        std::optional<nlohmann::json> library;
        try {
            library = nlohmann::json::parse(text);
        } catch (const nlohmann::json::exception& e) {
            std::fprintf(stderr, "the quick reader read what the library refuses: %s\n", e.what());
            std::abort();
        }
        if (!ff::same_json(*quick, *library)) {
            std::fprintf(stderr, "the quick reader read another document:\n%s\n%s\n", quick->dump().c_str(),
                         library->dump().c_str());
            std::abort();
        }
    }
    compare_text_and_document(text);
    std::string why;
    const auto doc = ff::parse_json(text, why);
    if (!doc) return 0;
    nlohmann::json dumped;
    if (load(*doc, &dumped) && !load(dumped, nullptr)) {
        std::fprintf(stderr, "the dump of a loaded scene does not load:\n%s\n", dumped.dump().c_str());
        std::abort();
    }
    if (doc->is_object() && doc->contains("objects") && (*doc)["objects"].is_array() &&
        (*doc)["objects"].size() == 1) {
        // A template that copies once copies again (the later copies follow
        // the plan made from the first) into the same tree.
        try {
            ff::World world;
            ff::World::Batch batch(world);
            const ff::JsonTemplate tpl("Fuzz", *doc, "Resources/Fuzz.json");
            const nlohmann::json first = ff::dump_tree(tpl.create(world, nullptr));
            const nlohmann::json again = ff::dump_tree(tpl.create(world, nullptr));
            if (first != again) {
                std::fprintf(stderr, "a second copy of a template differs:\n%s\n%s\n", first.dump().c_str(),
                             again.dump().c_str());
                std::abort();
            }
        } catch (const ff::DataError&) {}
    }
    return 0;
}
