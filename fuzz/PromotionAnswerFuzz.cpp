// The promotions answer from arbitrary text: never more records than the cap, and text that is not JSON
// leaves the list as it was.
#include "FuzzProperty.h"
#include "in_app_purchase/source/ios/PromotionAnswer.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

int FuzzPromotionAnswer(const uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    constexpr std::size_t kCap = 4;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<StorePromotion> promotions(1);
    promotions[0].id = 7;
    if (!iap::ParsePromotions(text, promotions, kCap + 1)) {
        RequireProperty(promotions.size() == 1 && promotions[0].id == 7, "text that is not JSON changes nothing");
    } else {
        RequireProperty(promotions.size() <= kCap + 1, "the list never passes its cap");
        for (const StorePromotion& promotion : promotions) {
            for (const auto& [language, description] : promotion.descriptions) {
                RequireProperty(!description.empty(), "no empty description is kept");
            }
        }
    }
    return 0;
}
