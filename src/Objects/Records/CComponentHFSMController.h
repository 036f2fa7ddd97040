#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 84: the script state-machine manager's record (template 1047).
class CComponentHFSMController : public TComponentData<CComponentHFSMController, 84> {
public:
    vantor::core::stringc name;

    static constexpr auto Fields() { return RecordFields<&CComponentHFSMController::name>(); }
};
