#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 2: two designer values of zone occlusion.
class CComponentZonesOcclusion : public TComponentData<CComponentZonesOcclusion, 2> {
public:
    int32_t value1 = 0;
    int32_t value2 = 0;

    static constexpr auto Fields() {
        return RecordFields<&CComponentZonesOcclusion::value1, &CComponentZonesOcclusion::value2>();
    }
};
