#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>
#include <vector>

// A kill signature of the armory.
struct CContainerSignature {
    // Sent with the purchase event
    int32_t itemCode = 0;
    // Sent with the purchase event
    int32_t categoryCode = 0;
    int32_t requiredLevel = 0;
    vantor::core::stringc text1;
    int32_t price = 0;
    bool purchased = false;
    vantor::core::stringc text2;

    static constexpr auto Fields() {
        using C = CContainerSignature;
        return RecordFields<&C::itemCode, &C::categoryCode, &C::requiredLevel, &C::text1, &C::price, &C::purchased,
                            &C::text2>();
    }
};

// Type id 129: the armory's kill signatures (template 8001).
class CComponentMPUnlockTableKillSignatures : public TComponentData<CComponentMPUnlockTableKillSignatures, 129> {
public:
    int32_t header1 = 0;
    int32_t header2 = 0;
    // The selected one is remembered by its index
    std::vector<CContainerSignature> signatures;

    static constexpr auto Fields() {
        using C = CComponentMPUnlockTableKillSignatures;
        return RecordFields<&C::header1, &C::header2, &C::signatures>();
    }
};
