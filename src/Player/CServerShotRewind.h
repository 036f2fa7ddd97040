#pragma once

#include "Multiplayer/GameMpManager.h"
#include "Objects/CHandleTable.h"

#include "vantor/core/vector3d.h"

#include <array>
#include <cstdint>

class CGameObject;

// The server's rewind of the participants for one flight update of a shot: while it lives, every participant
// that may be rewound stands where it was at the shot's time as the shooter saw it (the match time less the
// shot's latency and the shooter's ping), its hit bodies with it; its destructor puts them back. It does
// nothing unless this device hosts a multiplayer session.
//
// A participant is left in place while its object is inactive or dead, while its slot's skip flag or
// override word is set, when it is this device's player riding a mounted gun (component type 51) or a mech
// (type 52), and when it is another device's player whose remote-player component has a state word set.
class CServerShotRewind {
public:
    CServerShotRewind(const CGameObject* shooter, int32_t latencyMs);
    ~CServerShotRewind();
    CServerShotRewind(const CServerShotRewind&) = delete;
    CServerShotRewind& operator=(const CServerShotRewind&) = delete;

    int GetRewoundCount() const { return m_rewoundCount; }

private:
    // A participant moved to its past position, and where it stood.
    struct SRewound {
        ObjectHandle object;
        vantor::core::vector3df savedPosition;
    };
    // Moves the object and refreshes what the shot's tests meet of it: its hit bodies and its ragdoll.
    static void Place(CGameObject& object, const vantor::core::vector3df& position, bool stepRagdoll);
    static bool MayRewind(const GameMpManager& session, const MpPlayer& player);

    std::array<SRewound, GameMpManager::kParticipantSlots> m_rewound;
    int m_rewoundCount = 0;
};
