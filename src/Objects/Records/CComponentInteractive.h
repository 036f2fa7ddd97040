#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 68: an object the player can use.
class CComponentInteractive : public TComponentData<CComponentInteractive, 68> {
public:
    bool flag1 = false;
    vantor::core::stringc text1;
    bool flag2 = false;
    bool flag3 = false;
    vantor::core::stringc text2;

    static constexpr auto Fields() {
        return RecordFields(&CComponentInteractive::flag1, &CComponentInteractive::text1, &CComponentInteractive::flag2,
                            &CComponentInteractive::flag3, &CComponentInteractive::text2);
    }
};
