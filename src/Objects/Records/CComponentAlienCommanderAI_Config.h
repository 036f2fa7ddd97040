#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 34: configures the alien commander AI (type 33).
class CComponentAlienCommanderAI_Config : public TComponentData<CComponentAlienCommanderAI_Config, 34> {
public:
    bool flag1 = false;
    bool flag2 = false;

    static constexpr auto Fields() {
        return RecordFields<&CComponentAlienCommanderAI_Config::flag1, &CComponentAlienCommanderAI_Config::flag2>();
    }
};
