#pragma once
// Reading the stores' record folders: channel ad data (Ad/Init/<store>) and
// placement rules (Ad/Req/<store>), one record per JSON file, in file-name
// order (format: docs/ad-data.md).
//
// Each file gives one list entry. A file that is not valid JSON, is not an
// object, names an unknown field, holds a value of the wrong type or an
// unknown enumeration name, or (placement rules) values that cannot work gives
// an empty entry (nullptr) and one problem naming the file and the field; the
// other files load as usual. A missing
// folder gives an empty list. Nothing here throws.

#include "engine/data/reflection.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ads {

// The folder the store folders are read from: Resources of the asset root,
// unless set_ad_data_root chose another (the ads tool's --data DIR).
std::filesystem::path ad_data_root();
// Another root laid out like Resources (DIR/Ad/Init/OPPO, ...); empty: back
// to the shipped Resources. Main thread only.
void set_ad_data_root(std::filesystem::path root);

struct AdRecordProblem {
    std::string file;  // relative to the data root: "Ad/Req/OPPO/nat1.json"
    std::string what;  // "field CDTime: expected an integer, got \"30\""
    std::string line() const { return file + ": " + what; }
};

template <class R> struct AdRecords {
    std::vector<std::shared_ptr<const R>> records;  // one per file; nullptr: unusable file
    std::vector<std::string> files;                 // the file of each entry
    std::vector<AdRecordProblem> problems;          // in file order
};

namespace ad_records_detail {
// Not a finding: the json member's noexcept move checks its invariant, which
// clang-tidy counts as a possible throw.
struct RecordFile {      // NOLINT(bugprone-exception-escape)
    std::string file;    // relative path, for messages
    nlohmann::json doc;  // the parsed document (when error is empty)
    std::string error;   // why the file could not be parsed
};
// One record file's text, parsed (nesting limited, docs/formats.md).
RecordFile read_record_text(std::string file, std::string_view text);
std::vector<RecordFile> read_folder(const std::string& folder);
// Reads every member of `doc` onto `record`; returns one text per bad member
// (or one for a document that is not an object). Empty: the record is good.
std::vector<std::string> read_members(const nlohmann::json& doc, const ff::FieldTable& table, void* record);
}  // namespace ad_records_detail

// Adds the record of one parsed file to `out`: the record, or nullptr with its
// problems. A record type with a `store` constant (the AdData subtypes) gets it
// written into `channel`. A record type with `problems()` (the placement rule)
// has its values checked too: one it finds fault with is unusable, in the game
// as in `flagfront ads check`.
template <class R> void add_ad_record(AdRecords<R>& out, const ad_records_detail::RecordFile& f) {
    out.files.push_back(f.file);
    std::vector<std::string> errors;
    auto record = std::make_shared<R>();
    if (!f.error.empty()) errors.push_back(f.error);
    else errors = ad_records_detail::read_members(f.doc, ff::field_table<R>(), record.get());
    if constexpr (requires(const R& r) { r.problems(); })
        if (errors.empty()) errors = record->problems();
    if (!errors.empty()) {
        for (auto& e : errors) out.problems.push_back({f.file, e});
        out.records.push_back(nullptr);
        return;
    }
    if constexpr (requires { R::store; }) record->channel = R::store;
    out.records.push_back(std::move(record));
}

// Every record of type R under `folder` ("Ad/Req/OPPO").
template <class R> AdRecords<R> load_ad_records(const std::string& folder) {
    AdRecords<R> out;
    for (const auto& f : ad_records_detail::read_folder(folder)) add_ad_record(out, f);
    return out;
}

}  // namespace ads
