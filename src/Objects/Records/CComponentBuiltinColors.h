#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 177: an editor marker with an empty record.
class CComponentBuiltinColors : public TComponentData<CComponentBuiltinColors, 177> {
public:
    static constexpr auto Fields() { return RecordFields<>(); }
};
