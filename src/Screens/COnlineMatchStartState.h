#pragma once

#include "Screens/CMenuGameState.h"

// Where an online room's match starts; so far it stands on the stack and answers "PopState".
class COnlineMatchStartState : public COnlineMenuDrivenState {};
