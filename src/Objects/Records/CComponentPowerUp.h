#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 74: a power-up the player picks up.
class CComponentPowerUp : public TComponentData<CComponentPowerUp, 74> {
public:
    int32_t value1 = 0;
    int32_t value2 = 0;
    bool flag1 = false;
    bool flag2 = false;
    int32_t value3 = 0;
    // A player closer than this plus its collision radius takes the power-up
    float pickUpDistance = 0.0f;
    int32_t value4 = 0;
    vantor::core::stringc sound;
    bool flag3 = false;
    bool flag4 = false;

    static constexpr auto Fields() {
        return RecordFields<&CComponentPowerUp::value1, &CComponentPowerUp::value2, &CComponentPowerUp::flag1,
                            &CComponentPowerUp::flag2, &CComponentPowerUp::value3, &CComponentPowerUp::pickUpDistance,
                            &CComponentPowerUp::value4, &CComponentPowerUp::sound, &CComponentPowerUp::flag3,
                            &CComponentPowerUp::flag4>();
    }
};
