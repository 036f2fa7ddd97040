#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>
#include <vector>

// A killchain of the armory.
struct CContainerKillchain {
    // Which of the four killchains (0 to 3) the entry offers
    int32_t killchainId = 0;
    // Sent with the purchase event
    int32_t itemCode = 0;
    // Sent with the purchase event
    int32_t categoryCode = 0;
    int32_t requiredLevel = 0;
    int32_t price = 0;
    bool purchased = false;
    // Text key of the name
    vantor::core::stringc nameKey;
    vantor::core::stringc text2;

    static constexpr auto Fields() {
        using C = CContainerKillchain;
        return RecordFields<&C::killchainId, &C::itemCode, &C::categoryCode, &C::requiredLevel, &C::price, &C::purchased,
                            &C::nameKey, &C::text2>();
    }
};

// Type id 130: the killchains on offer (template 7009); no header values.
class CComponentMPUnlockTableKillchains : public TComponentData<CComponentMPUnlockTableKillchains, 130> {
public:
    std::vector<CContainerKillchain> killchains;

    static constexpr auto Fields() { return RecordFields<&CComponentMPUnlockTableKillchains::killchains>(); }
};
