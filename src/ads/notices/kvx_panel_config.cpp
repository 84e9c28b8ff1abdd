/*
 * Loads notice panel configs from JSON files in the assets folder and completes their text with
 * the publisher's details. register_panel_configs() hands load_config() to the asset system; it
 * checks the path, reads the file and passes the text to read_panel_config(). That function
 * chooses the config class, fills its members and runs the content through
 * fill_publisher_details(). Bad input on the way is raised as a DataError, so a half-filled config
 * is not returned.
 */
#include "ads/notices/kvx_panel_config.h"

#include "ads/service/ad_records.h"
#include "engine/core/log.h"
#include "engine/data/asset_root.h"
#include "engine/data/data_error.h"
#include "engine/data/json_text.h"
#include "engine/data/reflection.h"
#include "engine/ui/draw_list.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

namespace ads {

namespace fs = std::filesystem;

// This table also drives read_members() in read_panel_config(), so a member left out here is not
// read from the JSON.
void KVXPanelConfig::fields(ff::FieldList<KVXPanelConfig>& f) {
    f.field("content", &KVXPanelConfig::content)
        .field("close", &KVXPanelConfig::close)
        .field("panel", &KVXPanelConfig::panel)
        .field("top", &KVXPanelConfig::top)
        .field("bottom", &KVXPanelConfig::bottom)
        .field("right", &KVXPanelConfig::right)
        .field("left", &KVXPanelConfig::left)
        .field("color", &KVXPanelConfig::color);
}

namespace {

bool read_text(const fs::path& file, std::string& text) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::stringstream s;
    s << in.rdbuf();
    text = s.str();
    // An empty file counts as read: the failed insertion marks `s`, not `in`. The empty text is
    // then refused by the JSON parser.
    return static_cast<bool>(in) || in.eof();
}

// Paths stay inside the assets folder (no "..", nothing absolute).
bool inside_assets(const fs::path& rel) {
    // The root name is tested separately because a Windows path such as "C:notes" has one without
    // being absolute.
    if (rel.empty() || rel.is_absolute() || rel.has_root_name()) return false;
    // Whole path parts are compared, so "a..b" passes, while "x/../y" is refused even though it
    // would stay inside.
    for (const auto& part : rel)
        if (part == "..") return false;
    return true;
}

std::shared_ptr<KVXPanelConfig> load_config(const std::string& path) {
    const fs::path rel(path);
    if (!inside_assets(rel))
        throw ff::DataError("panel config '" + path + "': expected a path inside the assets folder");
    fs::path file = ff::asset_root() / rel;
    // The ending is appended, not swapped in, so "HW.v2" becomes "HW.v2.json" and keeps its own
    // dot.
    if (rel.extension() != ".json") file += ".json";
    std::string text;
    if (!read_text(file, text)) throw ff::DataError("panel config '" + path + "': no file " + file.string());
    return read_panel_config(text, path);
}

// What a text says where the publisher left a detail out.
const std::map<std::string, std::string>& fallbacks() {
    static const std::map<std::string, std::string> f{
        {"publisher", "本游戏的发行方（名称见应用商店页面的开发者信息）"},
        {"contact", "应用商店页面所列的开发者联系方式"},
        {"updated", "本版本发布之日"},
    };
    return f;
}

}  // namespace

std::shared_ptr<KVXPanelConfig> read_panel_config(const std::string& text, const std::string& path) {
    // Just the immediate parent folder decides: "Resources/KVXPanel/PrivacyPolicy/HW" gives
    // "PrivacyPolicy".
    const std::string folder = fs::path(path).parent_path().filename().string();
    std::shared_ptr<KVXPanelConfig> config;
    if (folder == "PrivacyPolicy") config = std::make_shared<KVXPrivacyPolicyConfig>();
    else if (folder == "AgeAppropriate") config = std::make_shared<KVXAgeAppropriateConfig>();
    else config = std::make_shared<KVXPanelConfig>();
    std::string why;
    const std::optional<nlohmann::json> doc = ff::parse_json(text, why);  // nesting limited
    if (!doc) throw ff::DataError("panel config '" + path + "': " + why);
    // The base class's field table serves all three kinds, since the two derived configs add no
    // members of their own.
    const auto errors =
        ad_records_detail::read_members(*doc, ff::field_table<KVXPanelConfig>(), config.get());
    if (!errors.empty()) throw ff::DataError("panel config '" + path + "': " + errors.front());
    // The settings are read anew for each config, so a malformed publisher.json makes the config
    // load fail too.
    config->content = fill_publisher_details(config->content, publisher_settings());
    config->path = path;
    return config;
}

void register_panel_configs() { ff::assets::register_loader<KVXPanelConfig>("panel config", load_config); }

std::map<std::string, std::string> publisher_settings() {
    std::map<std::string, std::string> out;
    const fs::path file = ff::asset_root() / "settings" / "publisher.json";
    std::error_code ec;
    // The error_code overload does not throw; a missing file gives an empty map, and the fallback
    // sentences take over.
    if (!fs::is_regular_file(file, ec)) return out;
    std::string text;
    if (!read_text(file, text)) throw ff::DataError("settings/publisher.json: cannot be read");
    std::string why;
    const std::optional<nlohmann::json> parsed = ff::parse_json(text, why);  // nesting limited
    if (!parsed) throw ff::DataError("settings/publisher.json: " + why);
    const nlohmann::json& doc = *parsed;
    if (!doc.is_object()) throw ff::DataError("settings/publisher.json: expected an object of texts");
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (!it.value().is_string())
            throw ff::DataError("settings/publisher.json: member " + ff::log::excerpt(it.key(), 60) +
                                ": expected a text");
        out[it.key()] = it.value().get<std::string>();
    }
    return out;
}

// One pass from left to right; inserted text is not scanned again, so a "${contact}" inside a
// setting stays as it is. In "A ${contact} B" `open` is 2 and `close` 11, the name is the 7
// characters from 4, and the search goes on at 12.
std::string fill_publisher_details(const std::string& text,
                                   const std::map<std::string, std::string>& settings) {
    std::string out;
    out.reserve(text.size());
    size_t at = 0;
    while (at < text.size()) {
        const size_t open = text.find("${", at);
        const size_t close = open == std::string::npos ? open : text.find('}', open);
        // No further placeholder, or a "${" that is not closed: the rest is copied unchanged.
        if (close == std::string::npos) {
            out.append(text, at, std::string::npos);
            break;
        }
        out.append(text, at, open - at);
        const std::string name = text.substr(open + 2, close - open - 2);
        const auto given = settings.find(name);
        if (given != settings.end() && !given->second.empty()) out += given->second;
        else if (const auto f = fallbacks().find(name); f != fallbacks().end()) out += f->second;
        else out.append(text, open, close - open + 1);  // not a detail: left as written
        at = close + 1;
    }
    return out;
}

}  // namespace ads
