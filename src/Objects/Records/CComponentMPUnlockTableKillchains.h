#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>
#include <vector>

// A killchain of the armory.
struct CContainerKillchain {
    int32_t value1 = 0;
    // Sent with the purchase event
    int32_t itemCode = 0;
    // Sent with the purchase event
    int32_t categoryCode = 0;
    int32_t requiredLevel = 0;
    int32_t price = 0;
    bool purchased = false;
    vantor::core::stringc text1;
    vantor::core::stringc text2;

    static constexpr auto Fields() {
        using C = CContainerKillchain;
        return RecordFields<&C::value1, &C::itemCode, &C::categoryCode, &C::requiredLevel, &C::price, &C::purchased,
                            &C::text1, &C::text2>();
    }
};

// Type id 130: the killchains on offer (template 7009); no header values.
class CComponentMPUnlockTableKillchains : public TComponentData<CComponentMPUnlockTableKillchains, 130> {
public:
    std::vector<CContainerKillchain> killchains;

    static constexpr auto Fields() { return RecordFields<&CComponentMPUnlockTableKillchains::killchains>(); }
};
