#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>
#include <vector>

// A grenade kind of enemies.
struct CContainerGrenadeType {
    int32_t kind = 0;

    static constexpr auto Fields() { return RecordFields<&CContainerGrenadeType::kind>(); }
};

// Type id 124: the grenade kinds of enemies.
class CComponentEnemyGrenades : public TComponentData<CComponentEnemyGrenades, 124> {
public:
    std::vector<CContainerGrenadeType> kinds;

    static constexpr auto Fields() { return RecordFields<&CComponentEnemyGrenades::kinds>(); }
};
