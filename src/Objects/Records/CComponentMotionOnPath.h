#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 22: motion along the path of another object.
class CComponentMotionOnPath : public TComponentData<CComponentMotionOnPath, 22> {
public:
    vantor::core::stringc name;
    // The object whose path component is followed
    int32_t pathObjectId = 0;
    float setting1 = 0.0f;
    float setting2 = 0.0f;
    float setting3 = 0.0f;
    bool flag = false;

    static constexpr auto Fields() {
        return RecordFields<&CComponentMotionOnPath::name, &CComponentMotionOnPath::pathObjectId,
                            &CComponentMotionOnPath::setting1, &CComponentMotionOnPath::setting2,
                            &CComponentMotionOnPath::setting3, &CComponentMotionOnPath::flag>();
    }
};
