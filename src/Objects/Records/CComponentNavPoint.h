/*
 * Plain data of type 8: three floats for a position between an integer and a flag, with a second
 * integer last, listed in that order by Fields().
 */
#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 8: a navigation point.
class CComponentNavPoint : public TComponentData<CComponentNavPoint, 8> {
public:
    int32_t value1 = 0;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    bool flag = false;
    int32_t value2 = 0;

    static constexpr auto Fields() {
        return RecordFields<&CComponentNavPoint::value1, &CComponentNavPoint::x, &CComponentNavPoint::y,
                            &CComponentNavPoint::z, &CComponentNavPoint::flag, &CComponentNavPoint::value2>();
    }
};
