#pragma once

#include "Screens/gxGameState.h"

// The screen of a received match invitation. So far it only stands on the stack: its screen comes with the front end.
class CInvitationState : public gxGameState {
public:
    void Update() override {}
    void Paint() override {}
};
