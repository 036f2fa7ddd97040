#pragma once

#include "Objects/Records/CComponentBuiltinBox.h"
#include "Objects/TBuiltinShapeComponent.h"

// The behaviour of type id 166: the editor box of an object. Its x and y sizes are centred on the
// object, its height runs up from the object's origin; readers scale each by the object's scale.
class CBuiltinBoxComponent : public TBuiltinShapeComponent<CComponentBuiltinBox> {
public:
    using TBuiltinShapeComponent::TBuiltinShapeComponent;
};
