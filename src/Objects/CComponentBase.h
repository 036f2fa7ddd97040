#pragma once

#include "Objects/IComponentData.h"

#include "vantor/core/vector3d.h"

#include <cstdint>

// The record of component type id 0, applied by the game object itself: the object's id, its
// placement and two flags.
class CComponentBase : public IComponentData {
public:
    int32_t id = -1;
    vantor::core::vector3df position;
    vantor::core::vector3df rotation; // Euler angles in degrees
    vantor::core::vector3df scale{1.0f, 1.0f, 1.0f};
    bool visible = true;
    bool savesTransform = false;
};
