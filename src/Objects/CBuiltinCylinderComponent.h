#pragma once

#include "Objects/Records/CComponentBuiltinCylinder.h"
#include "Objects/TBuiltinShapeComponent.h"

// The behaviour of type id 168: the editor cylinder of an object. Readers scale its radius by the
// object's x scale and its height by its z scale.
class CBuiltinCylinderComponent : public TBuiltinShapeComponent<CComponentBuiltinCylinder> {
public:
    using TBuiltinShapeComponent::TBuiltinShapeComponent;

    void Init() override { m_initialised = true; }
    bool IsInitialised() const { return m_initialised; }

private:
    bool m_initialised = false;
};
