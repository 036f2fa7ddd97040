#pragma once

#include "vantor/collada/CAnimationTrackEx.h"

namespace vantor::collada::animation_track {

// A material's texture transform (offset, rotation and scale components): one instance, made on first request.
class CTextureTransformEx final : public CAnimationTrackEx {
public:
    static const CTextureTransformEx& getInstance() {
        static const CTextureTransformEx s_Instance;
        return s_Instance;
    }

private:
    CTextureTransformEx() = default;
};

} // namespace vantor::collada::animation_track
