#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 170: an editor marker with an empty record.
class CComponentBuiltinNavMesh : public TComponentData<CComponentBuiltinNavMesh, 170> {
public:
    static constexpr auto Fields() { return RecordFields<>(); }
};
