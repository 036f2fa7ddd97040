// The store's two answer parsers from arbitrary text: the catalogue answer never yields more items than
// its "items" array holds (whatever its "code" says) and a negative result leaves the catalogue as it was;
// the configuration answer only ever takes an "https" address when secure transport is on.
#include "FuzzProperty.h"
#include "in_app_purchase/source/ios/CatalogueAnswer.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

int FuzzStoreAnswers(const uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::shared_ptr<iap::StoreItem>> items{std::make_shared<iap::StoreItem>()};
    const int32_t result = iap::ParseItemList(text, items);
    if (result < 0) {
        RequireProperty(items.size() == 1, "a negative code leaves the catalogue");
    } else if (result > 0) {
        RequireProperty(items.size() == static_cast<std::size_t>(result), "the result is the item count");
        RequireProperty(items.size() <= size, "no more items than the text could describe");
    }
    std::string address = "kept";
    if (iap::ParseConfigResponse(text, true, address)) {
        RequireProperty(address.rfind("https://", 0) == 0, "secure transport takes only https addresses");
    } else {
        RequireProperty(address == "kept", "a refused answer leaves the address");
    }
    return 0;
}
