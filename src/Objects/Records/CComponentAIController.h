#pragma once

#include "Objects/ComponentRecord.h"

#include <array>
#include <cstdint>

// Type id 32: the level's AI controller settings, taken from template 63.
class CComponentAIController : public TComponentData<CComponentAIController, 32> {
public:
    std::array<int32_t, 6> values{};

    static constexpr auto Fields() { return RecordFields<&CComponentAIController::values>(); }
};
