#pragma once

#include "vantor/collada/CAnimationTrackEx.h"

namespace vantor::collada::animation_track {

// A node's visibility switch: one instance, made on first request.
class CVisibilityEx final : public CAnimationTrackEx {
public:
    static const CVisibilityEx& getInstance() {
        static const CVisibilityEx s_Instance;
        return s_Instance;
    }

private:
    CVisibilityEx() = default;
};

} // namespace vantor::collada::animation_track
