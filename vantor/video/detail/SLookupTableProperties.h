#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/video/ILookupTableGenerator.h"

namespace vantor::video::detail {

// What the lookup-table collection keeps with each name: the generator that made the table.
struct SLookupTableProperties {
    Ptr<ILookupTableGenerator> generator;
};

} // namespace vantor::video::detail
