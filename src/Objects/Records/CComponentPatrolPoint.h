#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>
#include <vector>

// The id of a linked patrol point.
struct CContainerLink {
    int32_t patrolPointId = 0;

    static constexpr auto Fields() { return RecordFields<&CContainerLink::patrolPointId>(); }
};

// Type id 9: a patrol point and the patrol points it links to.
class CComponentPatrolPoint : public TComponentData<CComponentPatrolPoint, 9> {
public:
    // The zone keeps its patrol points sorted by it
    int32_t id = 0;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    std::vector<CContainerLink> links;

    static constexpr auto Fields() {
        return RecordFields<&CComponentPatrolPoint::id, &CComponentPatrolPoint::x, &CComponentPatrolPoint::y,
                            &CComponentPatrolPoint::z, &CComponentPatrolPoint::links>();
    }
};
