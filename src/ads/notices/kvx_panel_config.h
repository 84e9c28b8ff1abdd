#pragma once
// KVXPanelConfig: the look and text of one notice panel for one store build,
// a data asset (a JSON file) that the panel templates list by path:
//
//   "configs": ["Resources/KVXPanel/PrivacyPolicy/HW", ".../XM", ".../VIVO", ".../OPPO"]
//
//   { "content": "...", "close": "sprites/notices/close_oppo", "panel": "sprites/notices/panel_oppo",
//     "top": 96, "bottom": 40, "right": 36, "left": 36, "color": "BLACK" }
//
// The file's folder gives its kind: configs under a folder named
// "PrivacyPolicy" are KVXPrivacyPolicyConfig, under "AgeAppropriate"
// KVXAgeAppropriateConfig, elsewhere the plain KVXPanelConfig.
//
// The text may name the publisher's details, which the publisher fills in once
// in assets/settings/publisher.json instead of in every store's text:
//   ${publisher}  the publisher's name          ${contact}  how players reach them
//   ${updated}    the date of the policy's last change
// A missing settings file or member leaves a sentence that points to the
// store page (so no placeholder ever shows). A config file that cannot be read
// fails the load with one message naming the file and the field.

#include "engine/core/template.h"
#include "engine/data/fields.h"
#include "engine/ui/draw_list.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace ads {

enum class KVXWordColor : int32_t { BLACK = 0, WHITE = 1 };

class KVXPanelConfig : public ff::Asset {
public:
    std::string content;                // the notice text
    std::shared_ptr<ff::Sprite> close;  // picture of the close button
    std::shared_ptr<ff::Sprite> panel;  // background picture of the panel
    int32_t top = 0;                    // margins of the text area, canvas units
    int32_t bottom = 0;
    int32_t right = 0;
    int32_t left = 0;
    KVXWordColor color = KVXWordColor::BLACK;

    static void fields(ff::FieldList<KVXPanelConfig>& f);
};

class KVXPrivacyPolicyConfig : public KVXPanelConfig {};
class KVXAgeAppropriateConfig : public KVXPanelConfig {};

// A config from its JSON text; `path` names it (and its folder its kind).
// Throws DataError naming the path and the first bad field.
std::shared_ptr<KVXPanelConfig> read_panel_config(const std::string& text, const std::string& path);
// Registers the asset loader of the configs (with the ad module's types).
void register_panel_configs();

// The publisher's details the texts name, read from settings/publisher.json
// (member -> text). Empty when the file is missing; a file that is not a JSON
// object of texts is an error naming it.
std::map<std::string, std::string> publisher_settings();
// `text` with each "${name}" replaced by its setting; an unknown or empty
// setting gives its fallback sentence.
std::string fill_publisher_details(const std::string& text,
                                   const std::map<std::string, std::string>& settings);

}  // namespace ads

template <> struct ff::EnumNames<ads::KVXWordColor> {
    static constexpr std::array<std::pair<ads::KVXWordColor, const char*>, 2> values{{
        {ads::KVXWordColor::BLACK, "BLACK"},
        {ads::KVXWordColor::WHITE, "WHITE"},
    }};
};
