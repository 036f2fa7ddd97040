#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 171: an editor marker with an empty record.
class CComponentBuiltinNavMeshAuto : public TComponentData<CComponentBuiltinNavMeshAuto, 171> {
public:
    static constexpr auto Fields() { return RecordFields<>(); }
};
