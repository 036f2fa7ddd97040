#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>
#include <vector>

// A weapon upgrade.
struct CContainerUpgrade {
    // What the upgrade improves
    int32_t kind = 0;
    vantor::core::stringc text1;
    float value1 = 0.0f;
    int32_t value2 = 0;
    int32_t value3 = 0;
    vantor::core::stringc text2;
    bool flag = false;
    // False: passed over when the upgrades are applied
    bool applied = false;
    int32_t value4 = 0;

    static constexpr auto Fields() {
        using C = CContainerUpgrade;
        return RecordFields<&C::kind, &C::text1, &C::value1, &C::value2, &C::value3, &C::text2, &C::flag, &C::applied,
                            &C::value4>();
    }
};

// Type id 116: the weapon-upgrade table (template 4510).
class CComponentUpgradesManager : public TComponentData<CComponentUpgradesManager, 116> {
public:
    std::vector<CContainerUpgrade> upgrades;

    static constexpr auto Fields() { return RecordFields<&CComponentUpgradesManager::upgrades>(); }
};
