#include "Multiplayer/CLobbySkin.h"

void CLobbySkin::SetLobbyState(int32_t state, int32_t subState) {
    m_lobbyState = state;
    m_lobbySubState = subState;
    m_errorId = 0;
}

void CLobbySkin::Connect(const std::string& serverAddress, const std::string& userName) {
    if (m_mpLobby == nullptr) {
        m_mpLobby = std::make_unique<BKXPlayerMPLobby>(this, serverAddress.c_str());
    }
    m_mpLobby->setUserName(userName.c_str());
    m_mpLobby->mpSendEstablishConnection();
}

void CLobbySkin::Update() {
    if (m_mpLobby != nullptr) {
        m_mpLobby->mpUpdate();
    }
}

void CLobbySkin::OnMPNetworkError(int code) {
    if (m_errorId != kErrorLoggedInElsewhere) {
        m_errorId = code;
    }
}

void CLobbySkin::OnMPRequestError(const char* /*text*/, int code) {
    m_errorId = code;
}
