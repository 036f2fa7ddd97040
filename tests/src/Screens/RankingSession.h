#pragma once

#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"

#include <memory>

// A session of faked players for the match screens: hosting, over a local link or an online one, with the
// local player in slot 0.
class RankingSession : public GameMpManager {
public:
    explicit RankingSession(bool localConnection = true) {
        m_transport = std::make_unique<Comms>(true, localConnection);
        m_myPlayerId = 0;
    }
    MpPlayer& Add(int32_t id, int32_t score, int32_t team = 0, const char* name = "") {
        MpPlayer& player = GetPlayer(id);
        player.active = true;
        player.score = score;
        player.team = team;
        player.name = name;
        return player;
    }
};
