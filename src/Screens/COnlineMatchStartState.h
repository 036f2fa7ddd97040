#pragma once

#include "Screens/CMenuGameState.h"

#include <cstdint>

// Takes the player of an online room into the match the lobby launched: a client transport asks the game server
// the lobby named (the transport reads it from the lobby's launch data), joins the game it answers with, and once
// that server says to load the match, the match's level loads on a cleared stack as a local client's does. A game
// server that cannot be asked, does not answer within kFindTimeoutMs or refuses the player leaves the lobby's room
// and ends on the connection-lost screen. "PopState" gives up the same way.
class COnlineMatchStartState : public COnlineMenuDrivenState {
public:
    static constexpr int32_t kFindTimeoutMs = 20000;
    // The connection-lost screen's kind: the connection simply went.
    static constexpr int32_t kLostKind = 0;

    int Enter() override;
    void Update() override;

    bool IsJoining() const { return m_joining; }

private:
    // True when the state left the stack.
    bool FollowServer();
    void GiveUp(const char* why);

    int32_t m_elapsedMs = 0;
    bool m_startFailed = false;
    bool m_joining = false;
};
