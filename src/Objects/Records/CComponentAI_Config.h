#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 79: configures the AI (type 78).
class CComponentAI_Config : public TComponentData<CComponentAI_Config, 79> {
public:
    int32_t value = 0;

    static constexpr auto Fields() { return RecordFields<&CComponentAI_Config::value>(); }
};
