#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One promotion of the e-commerce server, as its "get_promos" answer lists it. The start and end texts are
// the server's own and are never read here. Held by value in the store's promotion list.
struct StorePromotion {
    uint32_t id = 0;
    std::string start;
    std::string end;
    int32_t reductionPercentage = 0;
    // The promoted items' identifiers, in the answer's order.
    std::vector<std::string> itemIds;
    // One text per language (the member names of "promo_descriptions"); empty texts are not kept.
    std::map<std::string, std::string> descriptions;
};
