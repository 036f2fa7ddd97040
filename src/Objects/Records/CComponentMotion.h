#pragma once

#include "Objects/ComponentRecord.h"

#include <array>
#include <cstdint>

// One of the four clip pairs of a motion record; they travel without a count.
struct CContainerMotionClip {
    vantor::core::stringc clip;
    float value = 0.0f;

    static constexpr auto Fields() { return RecordFields<&CContainerMotionClip::clip, &CContainerMotionClip::value>(); }
};

// Type id 20: motion clips, looked up in the owner's animation component.
class CComponentMotion : public TComponentData<CComponentMotion, 20> {
public:
    vantor::core::stringc name;
    std::array<CContainerMotionClip, 4> clips{};
    bool flag = false;

    static constexpr auto Fields() {
        return RecordFields<&CComponentMotion::name, &CComponentMotion::clips, &CComponentMotion::flag>();
    }
};
