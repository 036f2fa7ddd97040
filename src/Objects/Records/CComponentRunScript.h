#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 30: a script run by an object.
class CComponentRunScript : public TComponentData<CComponentRunScript, 30> {
public:
    // Run once as the chunk "runScript"
    vantor::core::stringc script;
    // Period of the "Obj%d_OnTimer" calls; 0: none
    int32_t timerMs = 0;

    static constexpr auto Fields() {
        return RecordFields<&CComponentRunScript::script, &CComponentRunScript::timerMs>();
    }
};
