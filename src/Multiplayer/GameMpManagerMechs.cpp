// The match's mechs: a player leaving the one it drives.
#include "Multiplayer/GameMpManager.h"

#include "Multiplayer/CRemoteMechComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"

#include <cstddef>

void GameMpManager::MP_LeaveMech(int32_t playerIndex, int32_t mechIndex, bool send) {
    // A mech the list does not hold has no index the others could read.
    if (mechIndex < 0 || static_cast<size_t>(mechIndex) >= m_mechs.size()) {
        return;
    }
    if (send) {
        RecordValueMessage(kMessageLeftMech, playerIndex, mechIndex);
    }
    const CGameObject* mech = m_mechs[static_cast<size_t>(mechIndex)].Get();
    auto* control =
        mech != nullptr ? dynamic_cast<CRemoteMechComponent*>(mech->GetComponent(COMPONENT_REMOTE_MECH)) : nullptr;
    if (control != nullptr && control->GetControllingPlayer() == playerIndex) {
        control->SetControllingPlayer(-1);
    }
}
