#pragma once

#include <string>
#include <string_view>

namespace kelvo {

// A reply to a store-data read: "n|owner|data|..." names the store's owner before the data, any
// other reply is the data alone (its first '|' field).
struct StoreDataReply {
    std::string owner; // at most 15 characters
    std::string data;
};

StoreDataReply ReadStoreDataReply(std::string_view text);

} // namespace kelvo
