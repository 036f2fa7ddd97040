#include "Screens/CMatchResultsState.h"

void CMatchResultsState::Paint() {
    if (gxGameState* below = GetPreviousState(0)) {
        below->Paint();
    }
}
