#pragma once

#include "Screens/CMenuGameState.h"

// The room list's filters; so far it stands on the stack and answers "PopState".
class CRoomFilterState : public COnlineMenuDrivenState {};
