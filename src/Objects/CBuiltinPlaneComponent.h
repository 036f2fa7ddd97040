#pragma once

#include "Objects/Records/CComponentBuiltinPlane.h"
#include "Objects/TBuiltinShapeComponent.h"

// The behaviour of type id 167: the editor plane of an object.
class CBuiltinPlaneComponent : public TBuiltinShapeComponent<CComponentBuiltinPlane> {
public:
    using TBuiltinShapeComponent::TBuiltinShapeComponent;
};
