#pragma once

#include "vantor/collada/CAnimationTrackEx.h"

namespace vantor::collada::animation_track {

// A float value (particle-emitter parameters with one value): one instance, made on first request.
class CFloatEx final : public CAnimationTrackEx {
public:
    static const CFloatEx& getInstance() {
        static const CFloatEx s_Instance;
        return s_Instance;
    }

private:
    CFloatEx() = default;
};

} // namespace vantor::collada::animation_track
