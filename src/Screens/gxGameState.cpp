#include "Screens/gxGameState.h"

gxGameState* gxGameState::GetPreviousState(int depth) const {
    gxGameState* state = m_previousState;
    for (int step = 0; step < depth && state != nullptr; ++step) {
        state = state->m_previousState;
    }
    return state;
}
