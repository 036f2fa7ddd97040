#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>
#include <vector>

// A power-up of a health configuration.
struct CContainerPowerUp_ {
    int32_t templateId = 0;
    int32_t weight = 0;

    static constexpr auto Fields() {
        return RecordFields<&CContainerPowerUp_::templateId, &CContainerPowerUp_::weight>();
    }
};

// Type id 18: configures the health (type 17) of one object.
class CComponentHealth_Config : public TComponentData<CComponentHealth_Config, 18> {
public:
    // Replaces the data's maximum health when above 0
    float maxHealth = 0.0f;
    bool ownPowerUps = false;
    std::vector<CContainerPowerUp_> powerUps;

    static constexpr auto Fields() {
        return RecordFields<&CComponentHealth_Config::maxHealth, &CComponentHealth_Config::ownPowerUps,
                            &CComponentHealth_Config::powerUps>();
    }
};
