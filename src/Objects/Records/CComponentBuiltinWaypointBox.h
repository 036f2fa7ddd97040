#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 178: an editor marker with an empty record.
class CComponentBuiltinWaypointBox : public TComponentData<CComponentBuiltinWaypointBox, 178> {
public:
    static constexpr auto Fields() { return RecordFields<>(); }
};
