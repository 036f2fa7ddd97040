#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 86: configures the big spider AI (type 85).
class CComponentBigSpiderAi_Config : public TComponentData<CComponentBigSpiderAi_Config, 86> {
public:
    // The patrol point the spider starts on; negative for none.
    int32_t patrolPointId = 0;

    static constexpr auto Fields() { return RecordFields<&CComponentBigSpiderAi_Config::patrolPointId>(); }
};
