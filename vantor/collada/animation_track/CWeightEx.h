#pragma once

#include "vantor/collada/CAnimationTrackEx.h"

namespace vantor::collada::animation_track {

// A morph target's weight: one instance, made on first request.
class CWeightEx final : public CAnimationTrackEx {
public:
    static const CWeightEx& getInstance() {
        static const CWeightEx s_Instance;
        return s_Instance;
    }

private:
    CWeightEx() = default;
};

} // namespace vantor::collada::animation_track
