/*
 * Locates the record folders, parses their files and writes JSON members into record structs.
 * read_folder() gives one RecordFile per file, holding either a document or an error, and
 * read_members() then fills a struct through its field table. Failures become text for the caller,
 * so one bad file or field does not stop the rest.
 */
#include "ads/service/ad_records.h"

#include "engine/core/log.h"
#include "engine/data/asset_root.h"
#include "engine/data/json_text.h"
#include "engine/data/resources.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>

namespace ads {

namespace fs = std::filesystem;

namespace {

// Returned by reference so that the setter and the reader share one value; an empty path means no
// root was chosen.
fs::path& chosen_root() {
    static fs::path root;
    return root;
}

// Records hold no references to objects or templates.
class RecordContext : public ff::LoadContext {
public:
    void defer_object(const std::string&, std::function<void(ff::GameObject&)>) override {
        // read_members() catches this, so a reference field in a record becomes an ordinary error
        // on that field.
        throw ff::FieldError("records hold no object references");
    }
    ff::TemplateRef template_named(const std::string&) override {
        throw ff::FieldError("records hold no templates");
    }
};

}  // namespace

fs::path ad_data_root() {
    if (!chosen_root().empty()) return chosen_root();
    return ff::asset_root() / "Resources";
}

void set_ad_data_root(fs::path root) { chosen_root() = std::move(root); }

namespace ad_records_detail {

RecordFile read_record_text(std::string file, std::string_view text) {
    RecordFile f;
    f.file = std::move(file);
    std::string why;
    if (std::optional<nlohmann::json> doc = ff::parse_json(text, why)) f.doc = std::move(*doc);
    else f.error = why;
    return f;
}

std::vector<RecordFile> read_folder(const std::string& folder) {
    std::vector<RecordFile> out;
    for (const fs::path& p : ff::resources::json_files_in(ad_data_root() / folder)) {
        const std::string file = folder + "/" + p.filename().string();
        std::ifstream in(p, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        // Catches a file that could not be opened. An empty file passes, since inserting nothing
        // marks `text` as failed and not `in`, and its empty text goes to the parser.
        if (!in) {
            RecordFile f;
            f.file = file;
            f.error = "cannot be read";
            out.push_back(std::move(f));
        } else {
            out.push_back(read_record_text(file, text.str()));
        }
    }
    return out;
}

std::vector<std::string> read_members(const nlohmann::json& doc, const ff::FieldTable& table, void* record) {
    std::vector<std::string> errors;
    if (!doc.is_object()) {
        errors.push_back("expected an object of fields, got " + ff::detail::short_json(doc));
        return errors;
    }
    RecordContext ctx;
    // Goes on after a bad member, so one pass lists every fault. The record may then be half
    // filled, and the caller must drop it when errors come back. Absent members are not visited
    // and keep their defaults.
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const ff::FieldInfo* f = table.find(it.key());
        if (!f) {
            errors.push_back("field " + ff::log::excerpt(it.key(), 60) + ": no such field");
            continue;
        }
        try {
            f->read(record, it.value(), ctx);
        } catch (const ff::FieldError& e) {
            errors.push_back("field " + f->name + ": " + e.what());
        }
    }
    return errors;
}

}  // namespace ad_records_detail

}  // namespace ads
