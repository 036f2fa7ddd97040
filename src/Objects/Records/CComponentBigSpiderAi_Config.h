#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 86: configures the big spider AI (type 85).
class CComponentBigSpiderAi_Config : public TComponentData<CComponentBigSpiderAi_Config, 86> {
public:
    int32_t value = 0;

    static constexpr auto Fields() { return RecordFields<&CComponentBigSpiderAi_Config::value>(); }
};
