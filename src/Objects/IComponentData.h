#pragma once

// Base of the component data classes (CComponent...): the designer data of one component type id,
// read from the object library or from a level record. It has no fields of its own; the virtual
// destructor lets a holder destroy any data object without knowing its class.
class IComponentData {
public:
    virtual ~IComponentData() = default;
};
