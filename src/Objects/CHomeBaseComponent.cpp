/*
 * Runs on the session's server and turns a flag carrier standing at this object into a score. Init
 * leaves the owner active only in game mode 3, and Update does nothing while the owner is
 * inactive. Each Update walks the player list for a living carrier of the right team within reach,
 * then uses the level's flag records to find both flag objects. The enemy flag is returned first,
 * then the player's carried id is cleared, and messages and the voice line go out last.
 */
#include "Objects/CHomeBaseComponent.h"

#include "Level/CLevel.h"
#include "Level/CZone.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CFlagComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentHomeBase.h"

namespace {

// The flag behaviour of a flag object, or null.
CFlagComponent* FlagOf(CGameObject* flag) {
    return flag != nullptr ? dynamic_cast<CFlagComponent*>(flag->GetComponent(CFlagComponent::kTypeId)) : nullptr;
}

} // namespace

const CComponentHomeBase* CHomeBaseComponent::GetBaseData() const {
    return ComponentDataCast<CComponentHomeBase>(m_data);
}

void CHomeBaseComponent::Init() {
    m_owner->SetActive(true);
    const GameMpManager* multiplayer = GameMpManager::Get();
    if (multiplayer == nullptr || !multiplayer->IsGameMode3()) {
        m_owner->SetActive(false);
    }
}

void CHomeBaseComponent::Update(int /*elapsedMs*/) {
    GameMpManager* multiplayer = GameMpManager::Get();
    const CComponentHomeBase* data = GetBaseData();
    CLevel* level = GetLevel();
    if (multiplayer == nullptr || data == nullptr || level == nullptr || !multiplayer->IsMatchRunning() ||
        !m_owner->IsActive() || !multiplayer->IsMultiplayer() || !multiplayer->IsServer() ||
        !multiplayer->IsGameMode3()) {
        return;
    }
    const int32_t players = static_cast<int32_t>(multiplayer->GetPlayers().size());
    for (int32_t i = 0; i < players; ++i) {
        MpPlayer& player = multiplayer->GetPlayer(i);
        const CGameObject* object = player.gameObject;
        if (object == nullptr || !multiplayer->IsPlayerActive(i) || object->IsDead()) {
            continue;
        }
        // Comparing squares avoids a root. With a radius of 2 and a collision radius of 0.5 the
        // reach is 2.5, so a squared distance of 6 is inside (6.25 > 6) and exactly 6.25 is not.
        const float reach = data->radius + object->GetCollisionRadius();
        const bool inside = reach * reach > m_owner->GetPosition().getDistanceFromSQ(object->GetPosition());
        if (!inside || player.carriedFlagId < 1 || player.team != data->team) {
            continue;
        }
        // The first qualifying player ends the check, whether it scores or not.
        const int32_t team = player.team;
        if (team != 1 && team != 2) {
            return;
        }
        const int32_t otherTeam = team == 1 ? 2 : 1;
        CGameObject* own = level->FindObject(level->GetFlagRecord(team).objectId);
        CGameObject* enemy = level->FindObject(level->GetFlagRecord(otherTeam).objectId);
        CFlagComponent* ownFlag = FlagOf(own);
        CFlagComponent* enemyFlag = FlagOf(enemy);
        // A carrier of -1 means that nobody holds the flag. A non-null ownFlag also proves that
        // own is non-null, so its position can be read in the second half of the test.
        if (ownFlag == nullptr || enemyFlag == nullptr || ownFlag->GetCarrier() != -1 ||
            own->GetPosition().getDistanceFrom(level->GetFlagRecord(team).home) >= kOwnFlagAtHomeDistance) {
            return;
        }
        enemyFlag->ReturnToBase();
        // Without this the same player would pass the carriedFlagId test again on the next Update
        // and score twice.
        player.carriedFlagId = 0;
        // Zone and position are read after ReturnToBase, so the message carries the flag's state
        // after its return; -1 stands for no zone.
        const int32_t zoneId = enemy->GetZone() != nullptr ? enemy->GetZone()->GetId() : -1;
        multiplayer->MP_SendFlagStateMessage(enemy->GetId(), i, 1, enemy->GetPosition(), zoneId, 1, 255);
        multiplayer->MP_SendFlagCaptured(team, i);
        const MpPlayer* me = multiplayer->GetMyMpPlayer();
        multiplayer->AddVoiceQueueEntry(me != nullptr && me->team == team
                                            ? GameMpManager::VOICE_FLAG_CAPTURED_BY_OWN_TEAM
                                            : GameMpManager::VOICE_FLAG_CAPTURED_BY_OTHER_TEAM,
                                        0);
        return;
    }
}
