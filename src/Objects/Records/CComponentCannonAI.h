#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 64: a cannon AI, with an empty record.
class CComponentCannonAI : public TComponentData<CComponentCannonAI, 64> {
public:
    static constexpr auto Fields() { return RecordFields<>(); }
};
