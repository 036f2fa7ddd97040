#include "Multiplayer/CLobbySkin.h"

void CLobbySkin::SetLobbyState(int32_t state, int32_t subState) {
    m_lobbyState = state;
    m_lobbySubState = subState;
    m_errorId = 0;
}
