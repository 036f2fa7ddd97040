#pragma once

#include <cstdint>

class CGameObject;

// One hit: the amount, the kind of damage and the object it came from (null when none). Hit data
// joins it with the damage road.
struct TDamageInfo {
    float amount = 0.0f;
    int32_t kind = 0;
    CGameObject* source = nullptr;
};
