#pragma once

#include "Objects/ComponentRecord.h"

#include <vector>

// A sub-state of a script state machine: its name and the Lua source that defines its hooks.
struct CContainerSubStateName {
    vantor::core::stringc name;
    vantor::core::stringc script;

    static constexpr auto Fields() {
        return RecordFields<&CContainerSubStateName::name, &CContainerSubStateName::script>();
    }
};

// A state of a script state machine: its name, the Lua source of its hooks and its sub-states.
struct CContainerStateName {
    vantor::core::stringc name;
    vantor::core::stringc script;
    std::vector<CContainerSubStateName> subStates;

    static constexpr auto Fields() {
        return RecordFields<&CContainerStateName::name, &CContainerStateName::script,
                            &CContainerStateName::subStates>();
    }
};

// Type id 83: a template's script state machine. The scripts define the hook functions named after the
// template id and the state and sub-state positions ("Templ<T>_OnInit", "Templ<T>_<S>_Update", ...).
class CComponentHFSM : public TComponentData<CComponentHFSM, 83> {
public:
    vantor::core::stringc initScript;
    vantor::core::stringc eventScript;
    std::vector<CContainerStateName> states;

    static constexpr auto Fields() {
        return RecordFields<&CComponentHFSM::initScript, &CComponentHFSM::eventScript, &CComponentHFSM::states>();
    }
};
