// The server's side of the power hits of a session (the melee power's).
#include "Multiplayer/GameMpManager.h"

#include "Objects/CGameObject.h"
#include "Player/TDamageInfo.h"

void GameMpManager::MP_ServerApplyPowerHit(float amount, int32_t attacker, int32_t victim, int32_t /*time*/) {
    MpPlayer* target = FindPlayer(victim);
    if (target == nullptr || target->gameObject == nullptr) {
        return;
    }
    const MpPlayer* source = FindPlayer(attacker);
    const bool friendlyFire = m_friendlyFire && !IsGameMode2();
    if (source != nullptr && IsTeamGameMode() && source->team == target->team && !friendlyFire) {
        return;
    }
    TDamageInfo damage;
    // One hit kills in mode 5.
    damage.amount = IsGameMode5() ? target->gameObject->GetHealth() : amount;
    damage.kind = kPowerHitKind;
    damage.source = source != nullptr ? source->gameObject : nullptr;
    target->gameObject->ApplyDamage(&damage, false, false);
    PlayPowerHitSound(victim, kPowerHitKind);
}
