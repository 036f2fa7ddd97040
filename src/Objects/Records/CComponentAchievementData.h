#pragma once

#include "Objects/ComponentRecord.h"

#include <array>
#include <cstdint>
#include <vector>

// One achievement definition.
struct CContainerAchievements {
    // The player statistics index the definitions by it
    int32_t id = 0;
    std::array<int32_t, 12> values{};
    std::array<vantor::core::stringc, 3> texts;
    int32_t value = 0;

    static constexpr auto Fields() {
        using C = CContainerAchievements;
        return RecordFields<&C::id, &C::values, &C::texts, &C::value>();
    }
};

// Type id 16: the achievement definitions (template 245001).
class CComponentAchievementData : public TComponentData<CComponentAchievementData, 16> {
public:
    std::vector<CContainerAchievements> achievements;

    static constexpr auto Fields() { return RecordFields<&CComponentAchievementData::achievements>(); }
};
