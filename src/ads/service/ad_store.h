#pragma once
// The phone stores the ad module serves, in one table: each store's channel,
// its folder name and the folders of its slot data (Ad/Init/<store>) and
// placement rules (Ad/Req/<store>). The manager, the data checker and the
// tools all read the stores from here.

#include "ads/service/channel.h"

#include <array>
#include <string>

namespace ads {

struct AdStore {
    Channel channel;
    const char* folder;       // "OPPO", "VIVO", "XM", "HW"
    const char* init_folder;  // "Ad/Init/OPPO"
    const char* req_folder;   // "Ad/Req/OPPO"
};

// Every store, in channel order.
const std::array<AdStore, 4>& ad_stores();
// The store of a channel or folder name ("OPPO", "XIAOMI", "XM", ...), or nullptr.
const AdStore* ad_store_named(const std::string& name);
// The store of a channel, or nullptr for NONE and values outside the table.
const AdStore* ad_store_of(Channel channel);

}  // namespace ads
