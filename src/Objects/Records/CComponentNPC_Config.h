#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 76: configures the NPC (type 75).
class CComponentNPC_Config : public TComponentData<CComponentNPC_Config, 76> {
public:
    int32_t value1 = 0;
    int32_t value2 = 0;
    bool flag1 = false;
    bool flag2 = false;
    bool flag3 = false;
    bool flag4 = false;

    static constexpr auto Fields() {
        return RecordFields<&CComponentNPC_Config::value1, &CComponentNPC_Config::value2, &CComponentNPC_Config::flag1,
                            &CComponentNPC_Config::flag2, &CComponentNPC_Config::flag3, &CComponentNPC_Config::flag4>();
    }
};
