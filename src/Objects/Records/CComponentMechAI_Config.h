#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 36: configures the mech AI (type 35).
class CComponentMechAI_Config : public TComponentData<CComponentMechAI_Config, 36> {
public:
    bool flag = false;

    static constexpr auto Fields() { return RecordFields<&CComponentMechAI_Config::flag>(); }
};
