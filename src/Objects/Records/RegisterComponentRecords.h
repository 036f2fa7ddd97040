#pragma once

#include "Objects/ComponentFactory.h"

#include <cstdint>
#include <span>

namespace record {
struct SFieldLayout;
}

// One declared component data class: its type id, a maker of default objects, and its field layout
// (ComponentRecord.h), whose offsets count from the address fields() gives for an object of the class.
// Tools and tests reach every record through this table without instantiating each class again.
struct SComponentRecordClass {
    int32_t typeId;
    ComponentDataMaker make;
    const record::SFieldLayout& (*layout)();
    void* (*fields)(IComponentData* data);
};

// Every component data class declared so far, in registration order.
std::span<const SComponentRecordClass> GetComponentRecordClasses();

// Registers every class of GetComponentRecordClasses with CreateComponentData. Called once at
// start-up, before any object library loads; each new record declaration adds its line to the table.
void RegisterComponentRecords();
