#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 106: the sprites of a menu widget.
class CComponentMenuSprites : public TComponentData<CComponentMenuSprites, 106> {
public:
    int32_t value1 = 0;
    int32_t value2 = 0;

    static constexpr auto Fields() {
        return RecordFields<&CComponentMenuSprites::value1, &CComponentMenuSprites::value2>();
    }
};
