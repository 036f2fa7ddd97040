#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>
#include <vector>

// One surface material.
struct CContainerTypeInfo {
    // Selects the surface material
    int32_t type = 0;
    bool flag = false;
    float friction = 0.0f;
    float restitution = 0.0f;

    static constexpr auto Fields() {
        return RecordFields<&CContainerTypeInfo::type, &CContainerTypeInfo::flag, &CContainerTypeInfo::friction,
                            &CContainerTypeInfo::restitution>();
    }
};

// Type id 26: the surface materials of the physics world (template 4527).
class CComponentCollisionTypesInfos : public TComponentData<CComponentCollisionTypesInfos, 26> {
public:
    std::vector<CContainerTypeInfo> types;

    static constexpr auto Fields() { return RecordFields<&CComponentCollisionTypesInfos::types>(); }
};
