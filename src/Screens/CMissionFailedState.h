#pragma once

#include "Screens/gxGameState.h"

// The screen over a mission that was lost, pushed by the level script's "EndLevel" with false. So far it
// answers its state kind; the fade, the music and the restart and quit buttons come with the front end's
// screens.
class CMissionFailedState : public gxGameState {
public:
    static constexpr int kTypeId = 36;

    bool IsType(int typeId) const override { return typeId == kTypeId; }
    void Update() override {}
    void Paint() override {}
};
