#pragma once

#include "vantor/collada/CAnimationTrackEx.h"

namespace vantor::collada::animation_track {

// A track class built from a value type and a mixin that names the target and the key encoding.
template <class T, class Mixin> class CApplyValueEx : public CAnimationTrackEx {
public:
    using ValueType = T;
    using MixinType = Mixin;
};

// The one instance of a track class, made on first request (thread-safe) and kept to the end.
template <class Base> class CVirtualEx final : public Base {
public:
    static const CVirtualEx& getInstance() {
        static const CVirtualEx s_Instance;
        return s_Instance;
    }

private:
    CVirtualEx() = default;
};

} // namespace vantor::collada::animation_track
