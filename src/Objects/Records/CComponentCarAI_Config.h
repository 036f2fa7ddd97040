#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 96: configures the car AI (type 95) (5 bytes).
class CComponentCarAI_Config : public TComponentData<CComponentCarAI_Config, 96> {
public:
    int32_t value = 0;
    bool flag = false;

    static constexpr auto Fields() {
        return RecordFields<&CComponentCarAI_Config::value, &CComponentCarAI_Config::flag>();
    }
};
