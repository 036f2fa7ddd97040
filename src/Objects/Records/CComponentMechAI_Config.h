#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 36: configures the mech AI (type 35) of one object.
class CComponentMechAI_Config : public TComponentData<CComponentMechAI_Config, 36> {
public:
    // The mech never walks toward its target nor steps around a blocker.
    bool noChase = false;

    static constexpr auto Fields() { return RecordFields<&CComponentMechAI_Config::noChase>(); }
};
