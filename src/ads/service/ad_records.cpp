#include "ads/service/ad_records.h"

#include "engine/data/asset_root.h"
#include "engine/data/resources.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace ads {

namespace fs = std::filesystem;

namespace {

fs::path& chosen_root() {
    static fs::path root;
    return root;
}

// Records hold no references to objects or templates.
class RecordContext : public ff::LoadContext {
public:
    void defer_object(const std::string&, std::function<void(ff::GameObject&)>) override {
        throw ff::FieldError("records hold no object references");
    }
    ff::TemplateRef template_named(const std::string&) override {
        throw ff::FieldError("records hold no templates");
    }
};

class RecordDumpContext : public ff::DumpContext {
public:
    nlohmann::json object_ref(const ff::GameObject*) override { return nullptr; }
    nlohmann::json template_ref(const ff::Template*) override { return nullptr; }
};

}  // namespace

fs::path ad_data_root() {
    if (!chosen_root().empty()) return chosen_root();
    return ff::asset_root() / "Resources";
}

void set_ad_data_root(fs::path root) { chosen_root() = std::move(root); }

namespace ad_records_detail {

std::vector<RecordFile> read_folder(const std::string& folder) {
    std::vector<RecordFile> out;
    for (const fs::path& p : ff::resources::json_files_in(ad_data_root() / folder)) {
        RecordFile f;
        f.file = folder + "/" + p.filename().string();
        std::ifstream in(p, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        if (!in) {
            f.error = "cannot be read";
        } else {
            f.doc = nlohmann::json::parse(text.str(), nullptr, false);
            if (f.doc.is_discarded()) f.error = "not valid JSON";
        }
        out.push_back(std::move(f));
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
    RecordDumpContext dump;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const ff::FieldInfo* f = table.find(it.key());
        if (!f) {
            errors.push_back("field " + it.key() + ": no such field");
            continue;
        }
        try {
            f->read(record, it.value(), ctx);
            // An integer beyond the field's 32 bits would be read as another
            // number (4294967298 as slot 2): refuse it.
            if (it.value().is_number_integer()) {
                const nlohmann::json back = f->write(record, dump);
                if (back.is_number_integer() && back != it.value())
                    throw ff::FieldError("expected a 32-bit integer, got " +
                                         ff::detail::short_json(it.value()));
            }
        } catch (const ff::FieldError& e) {
            errors.push_back("field " + f->name + ": " + e.what());
        }
    }
    return errors;
}

}  // namespace ad_records_detail

}  // namespace ads
