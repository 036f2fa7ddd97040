// The match's mechs: a player leaving the one it drives, and players a mech walks over.
#include "Multiplayer/GameMpManager.h"

#include "Multiplayer/CRemoteMechComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"
#include "Player/TDamageInfo.h"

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

void GameMpManager::CrushPlayer(CGameObject* touched, const CGameObject* mech) {
    MpPlayer* victim = GetMpPlayerForObject(touched);
    if (victim == nullptr || mech == nullptr) {
        return;
    }
    // The pilot: the participant the mech's seat names, else this device's own (the local pilot walks it).
    const auto* seat = dynamic_cast<const CRemoteMechComponent*>(mech->GetComponent(COMPONENT_REMOTE_MECH));
    MpPlayer* pilot = seat != nullptr && seat->GetControllingPlayer() >= 0 ? FindPlayer(seat->GetControllingPlayer())
                                                                           : GetMyMpPlayer();
    if (pilot == nullptr || pilot == victim || (IsTeamGameMode() && pilot->team == victim->team)) {
        return;
    }
    if (!IsServer()) {
        RecordValueMessage(kMessageCrush, pilot->playerIndex, victim->playerIndex);
        MP_ApplyCrush(touched, mech, pilot->playerIndex);
        return;
    }
    TDamageInfo damage;
    damage.amount = kCrushDamage;
    damage.source = pilot->gameObject;
    touched->ApplyDamage(&damage, false, false);
}
