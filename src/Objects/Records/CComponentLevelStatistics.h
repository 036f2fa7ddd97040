#pragma once

#include "Objects/ComponentRecord.h"

#include <array>
#include <cstdint>

// Type id 164: the mission score settings (template 3038, 52 bytes); percentages and bonuses are rounded by adding
// 0.5 and truncating.
class CComponentLevelStatistics : public TComponentData<CComponentLevelStatistics, 164> {
public:
    // Points per unit of five mission statistics: the base score
    std::array<int32_t, 5> pointsPerUnit{};
    // Percent of the base score when a sixth statistic is 0
    int32_t noneBonus = 0;
    // Percent when it is 1 to 3
    int32_t fewBonus = 0;
    // Percent subtracted when it is above 3
    int32_t manyPenalty = 0;
    // Weight of the ratio bonus
    int32_t ratioWeight = 0;
    // Percent of the base score per unit of a further statistic
    int32_t unitPenalty = 0;
    // Percent when the mission took no longer than the level's first limit
    float firstTimeBonus = 0.0f;
    // Percent within the second limit
    float secondTimeBonus = 0.0f;
    // Percent otherwise
    float otherTimeBonus = 0.0f;

    static constexpr auto Fields() {
        using C = CComponentLevelStatistics;
        return RecordFields<&C::pointsPerUnit, &C::noneBonus, &C::fewBonus, &C::manyPenalty, &C::ratioWeight,
                            &C::unitPenalty, &C::firstTimeBonus, &C::secondTimeBonus, &C::otherTimeBonus>();
    }
};
