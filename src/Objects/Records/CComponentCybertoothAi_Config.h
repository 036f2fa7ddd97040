#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 88: configures the cybertooth AI (type 87).
class CComponentCybertoothAi_Config : public TComponentData<CComponentCybertoothAi_Config, 88> {
public:
    int32_t value = 0;

    static constexpr auto Fields() { return RecordFields<&CComponentCybertoothAi_Config::value>(); }
};
