#pragma once

#include "Math/CapsuleTests.h"

// The volume a trigger watches. An activator is tested as a vertical segment from its feet to the top
// of its collision, with its collision radius (an SCapsule); the trigger's world is z-up.
class ITriggerVolume {
public:
    virtual ~ITriggerVolume() = default;
    // The segment in world space against the volume placed in the world.
    virtual bool TestWorld(const SCapsule& segment) const = 0;
    // The segment already carried into the trigger's local space against the volume's local shape.
    virtual bool TestLocal(const SCapsule& segment) const = 0;
};
