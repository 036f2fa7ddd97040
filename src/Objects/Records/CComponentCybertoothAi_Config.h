#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 88: configures the cybertooth AI (type 87).
class CComponentCybertoothAi_Config : public TComponentData<CComponentCybertoothAi_Config, 88> {
public:
    // The patrol point the creature starts on; negative for none.
    int32_t patrolPointId = -1;

    static constexpr auto Fields() { return RecordFields<&CComponentCybertoothAi_Config::patrolPointId>(); }
};
