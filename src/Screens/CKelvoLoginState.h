#pragma once

#include "Screens/gxGameState.h"

// The front end's login screen of the social feature. So far it only stands on the stack: its screen comes with the
// front end.
class CKelvoLoginState : public gxGameState {
public:
    void Update() override {}
    void Paint() override {}
};
