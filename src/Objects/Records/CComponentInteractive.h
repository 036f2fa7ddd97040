#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 68: an object the player can use.
class CComponentInteractive : public TComponentData<CComponentInteractive, 68> {
public:
    bool enabledAtStart = false;
    // Lua source run as a chunk; it defines the object's hooks
    vantor::core::stringc script;
    // A use does not disarm the enter hook
    bool repeatable = false;
    // A use opens the hacking minigame
    bool minigame = false;
    // The board file of the minigame
    vantor::core::stringc minigameFile;

    static constexpr auto Fields() {
        return RecordFields<&CComponentInteractive::enabledAtStart, &CComponentInteractive::script,
                            &CComponentInteractive::repeatable, &CComponentInteractive::minigame,
                            &CComponentInteractive::minigameFile>();
    }
};
