/*
 * Runs a team flag that players pick up and bring back by touch. Init records the spot where the
 * flag stands as its home, both in the level's record for the team and in the component. On the
 * server, Update looks for a player within reach of an uncarried flag: a team mate sends a
 * displaced flag home, an opponent takes it through PickUp. m_carrier ties these together, since
 * PickUp sets it, PlaceAt clears it, and Update does nothing while it is set.
 */
#include "Objects/CFlagComponent.h"

#include "Level/CLevel.h"
#include "Level/CZone.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentFlag.h"
#include "Render/CVeskSceneManager.h"

namespace {

constexpr int32_t kFlashMs = 2000;
constexpr int32_t kFlashFadeOutMs = 1000;
constexpr float kFlashFadeRate = 8.0f;

// Whether the participant drives a mech: the local player's mech behaviour is enabled, or a remote
// player's behaviour holds a mech. Remote mechs come with the session's remote players.
bool IsMounted(const GameMpManager& multiplayer, int32_t playerIndex) {
    if (playerIndex != multiplayer.GetMyPlayerId()) {
        return false;
    }
    const CLevel* level = GetLevel();
    const IComponent* mech = level != nullptr ? level->GetPlayerMechComponent() : nullptr;
    return mech != nullptr && mech->IsEnabled();
}

} // namespace

const CComponentFlag* CFlagComponent::GetFlagData() const {
    return ComponentDataCast<CComponentFlag>(m_data);
}

// Must run while the flag is at its base, because the present position and zone become its home.
// Outside game mode 3 the object is left inactive, which also stops Update.
void CFlagComponent::Init() {
    const CComponentFlag* data = GetFlagData();
    if (CLevel* level = GetLevel(); level != nullptr && data != nullptr) {
        CLevel::SFlagRecord& record = level->GetFlagRecord(data->team);
        record.home = m_owner->GetPosition();
        record.objectId = m_owner->GetId();
    }
    m_homeZoneId = m_owner->GetZone() != nullptr ? m_owner->GetZone()->GetId() : -1;
    m_homePosition = m_owner->GetPosition();
    m_owner->SetActive(true);
    const GameMpManager* multiplayer = GameMpManager::Get();
    if (multiplayer == nullptr || !multiplayer->IsGameMode3()) {
        m_owner->SetActive(false);
    }
}

void CFlagComponent::Update(int /*elapsedMs*/) {
    GameMpManager* multiplayer = GameMpManager::Get();
    const CComponentFlag* data = GetFlagData();
    CLevel* level = GetLevel();
    if (multiplayer == nullptr || data == nullptr || level == nullptr || !multiplayer->IsMatchRunning() ||
        !m_owner->IsActive() || !multiplayer->IsMultiplayer() || m_carrier != -1 || !multiplayer->IsServer() ||
        !multiplayer->IsGameMode3()) {
        return;
    }
    const int32_t players = static_cast<int32_t>(multiplayer->GetPlayers().size());
    // Players are tried in index order and the first one who can act ends the search, so at most
    // one return or pick-up happens per update.
    for (int32_t i = 0; i < players; ++i) {
        const MpPlayer& player = multiplayer->GetPlayer(i);
        const CGameObject* object = player.gameObject;
        if (object == nullptr || !multiplayer->IsPlayerActive(i) || object->IsDead() || IsMounted(*multiplayer, i) ||
            player.linkedVehicle != 0) {
            continue;
        }
        const float distanceSq = m_owner->GetPosition().getDistanceFromSQ(object->GetPosition());
        // Both sides are compared squared, which spares the root. A pick-up radius of 100 and a
        // body radius of 40 reach 140, or 19600 squared; a player 130 away gives 16900 and is
        // accepted.
        const float reach = data->pickUpRadius + object->GetCollisionRadius();
        if (!(distanceSq < reach * reach)) {
            continue;
        }
        if (player.team == data->team) {
            const vantor::core::vector3df& home = level->GetFlagRecord(data->team).home;
            // A team mate standing at a flag that is already home is passed over, and the search
            // goes on because an opponent may be within reach too.
            if (m_owner->GetPosition().getDistanceFrom(home) <= kAtHomeDistance) {
                continue;
            }
            ReturnToBase();
            // Sent after ReturnToBase, so the position in the message is the home position and not
            // where the flag was lying.
            multiplayer->MP_SendFlagStateMessage(m_owner->GetId(), i, 0, m_owner->GetPosition(), m_homeZoneId, 1, 255);
            level->StartScreenFlash(i, m_owner->GetId(), kFlashMs, 0, 0, 0, kFlashFadeOutMs, kFlashFadeRate);
            multiplayer->AwardFlagScore(GameMpManager::FLAG_RETURNED, i);
            const MpPlayer* me = multiplayer->GetMyMpPlayer();
            multiplayer->AddVoiceQueueEntry(me != nullptr && me->team == player.team
                                                ? GameMpManager::VOICE_FLAG_RETURNED_BY_OWN_TEAM
                                                : GameMpManager::VOICE_FLAG_RETURNED_BY_OTHER_TEAM,
                                            0);
            return;
        }
        // Ids below 1 mean that the player carries nothing; one who already has a flag cannot take
        // a second.
        if (player.carriedFlagId < 1) {
            PickUp(i);
            multiplayer->AwardFlagScore(GameMpManager::FLAG_TAKEN, i);
            return;
        }
    }
}

void CFlagComponent::PickUp(int32_t playerIndex) {
    GameMpManager* multiplayer = GameMpManager::Get();
    if (multiplayer == nullptr || playerIndex < 0 ||
        static_cast<size_t>(playerIndex) >= multiplayer->GetPlayers().size()) {
        return;
    }
    MpPlayer& player = multiplayer->GetPlayer(playerIndex);
    // The link is kept on both sides: the player holds the flag's id and the flag holds the
    // player's index. PlaceAt clears only the flag's side and leaves carriedFlagId as it is.
    player.carriedFlagId = m_owner->GetId();
    m_carrier = playerIndex;
    m_owner->SetActive(false);
    multiplayer->MP_SendFlagStateMessage(m_owner->GetId(), playerIndex, 1, m_owner->GetPosition(), m_homeZoneId, 0,
                                         255);
    if (CLevel* level = GetLevel()) {
        level->StartScreenFlash(playerIndex, m_owner->GetId(), kFlashMs, 1, 0, 0, kFlashFadeOutMs, kFlashFadeRate);
    }
    const MpPlayer* me = multiplayer->GetMyMpPlayer();
    // The announcement is for the other participants; the local player hears none for a flag they
    // took themselves.
    if (me != nullptr && playerIndex != multiplayer->GetMyPlayerId()) {
        multiplayer->AddVoiceQueueEntry(me->team == player.team ? GameMpManager::VOICE_FLAG_TAKEN_BY_OWN_TEAM
                                                                : GameMpManager::VOICE_OWN_FLAG_TAKEN,
                                        0);
    }
    multiplayer->AttachFlagToCarrier(m_owner, playerIndex);
}

void CFlagComponent::ReturnToBase() {
    PlaceAt(m_homePosition, m_homeZoneId);
}

// Reset comes first so that the active state, position and zone set afterwards stand. The node
// goes back under the scene root before it is positioned, since a carried flag has been attached
// to its carrier. Clearing m_carrier last opens the flag to Update's search again.
void CFlagComponent::PlaceAt(const vantor::core::vector3df& position, int32_t zoneId) {
    m_owner->Reset();
    m_owner->SetActive(true);
    AddToSceneRoot(m_owner->GetSceneNode());
    m_owner->SetPosition(position);
    CLevel* level = GetLevel();
    m_owner->SetZone(level != nullptr ? level->GetZoneManager()->FindZone(zoneId) : nullptr);
    m_carrier = -1;
}
