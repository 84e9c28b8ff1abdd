// Ad records (Resources/Ad/Init/<store>, Resources/Ad/Req/<store>): any bytes
// as a slot record file and as a placement rule file either give a record or
// an unusable entry with its problems, each problem short.

#include "ads/service/ad_data.h"
#include "ads/service/ad_records.h"
#include "ads/service/ads_types.h"
#include "ads/service/kvx_show_ad.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

template <class R> void read_as(const ads::ad_records_detail::RecordFile& file) {
    ads::AdRecords<R> out;
    ads::add_ad_record(out, file);
    if (out.records.size() != 1 || (out.records[0] == nullptr) == out.problems.empty()) std::abort();
    for (const auto& p : out.problems)
        if (p.line().size() > 1000) {
            std::fprintf(stderr, "a problem line is too long: %.300s\n", p.line().c_str());
            std::abort();
        }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (ads::register_ads_types(), true);
    (void)ready;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto file = ads::ad_records_detail::read_record_text("Ad/Req/OPPO/fuzz.json", text);
    read_as<ads::KVXShowAD>(file);
    read_as<ads::OPPOData>(file);
    read_as<ads::HWData>(file);
    return 0;
}
