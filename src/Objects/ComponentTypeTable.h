#pragma once

#include <cstdint>

// One row of the component type-id table: the names of the id's data class and behaviour class, and
// for a configuration id the behaviour ids it configures.
struct SComponentType {
    const char* dataClass;
    // Null for an id whose record is data only.
    const char* behaviourClass;
    // The behaviour that a configuration record sets up; -1 when the id configures nothing. Id 45
    // configures 42, else 44.
    int32_t configures;
    int32_t configuresOtherwise;
};

// The row of a type id 0 to 181; null for any other id.
const SComponentType* GetComponentType(uint32_t typeId);
