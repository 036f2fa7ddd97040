#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 172: an editor marker with an empty record.
class CComponentBuiltinNavSpace : public TComponentData<CComponentBuiltinNavSpace, 172> {
public:
    static constexpr auto Fields() { return RecordFields<>(); }
};
