#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 81: configures the actor (type 80).
class CComponentActor_Config : public TComponentData<CComponentActor_Config, 81> {
public:
    int32_t value = 0;

    static constexpr auto Fields() { return RecordFields<&CComponentActor_Config::value>(); }
};
