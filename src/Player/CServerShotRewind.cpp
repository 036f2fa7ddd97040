/*
 * Puts the hit shapes of a match's players back to where they stood when a shot was fired, and
 * returns them afterwards. The constructor computes the shot's time, filters the players through
 * MayRewind, saves each one's present position and calls Place with the past one. The destructor
 * walks the saved list and calls Place again, so the object's scope must enclose the hit tests.
 */
#include "Player/CServerShotRewind.h"

#include "Multiplayer/MpPlayer.h"
#include "Multiplayer/RemotePlayerComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"
#include "Physics/CPhysicsRagdollComponent.h"
#include "Physics/CPlayerMechComponent.h"
#include "Player/CTargetableComponent.h"

using vantor::core::vector3df;

namespace {

bool IsComponentEnabled(const CGameObject& object, int32_t typeId) {
    const IComponent* component = object.GetComponent(typeId);
    return component != nullptr && component->IsEnabled();
}

} // namespace

CServerShotRewind::CServerShotRewind(const CGameObject* shooter, int32_t latencyMs) {
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    if (session == nullptr || !session->IsServer()) {
        return;
    }
    const MpPlayer* shooterPlayer = session->GetMpPlayerForObject(shooter);
    // Match time 10000 with latency 50 and ping 80 gives 9870. A shooter without a player entry
    // counts as ping 0.
    const int32_t shotTime =
        session->GetMatchTime() - latencyMs - (shooterPlayer != nullptr ? shooterPlayer->pingMs : 0);
    for (const MpPlayer& player : session->GetPlayers()) {
        // The null test comes before MayRewind, which dereferences the game object. The count test
        // keeps the index inside the fixed array.
        if (player.playerIndex < 0 || player.playerIndex >= GameMpManager::kParticipantSlots ||
            player.gameObject == nullptr || !MayRewind(*session, player) ||
            m_rewoundCount == GameMpManager::kParticipantSlots) {
            continue;
        }
        CGameObject& object = *player.gameObject;
        // The present position must be saved before Place overwrites it, or the destructor would
        // have nothing to go back to.
        m_rewound[static_cast<size_t>(m_rewoundCount++)] = {object.GetHandle(), object.GetPosition()};
        Place(object, player.positionHistory.GetPositionAt(shotTime, object.GetPosition()), true);
    }
}

CServerShotRewind::~CServerShotRewind() {
    // Every rewound participant goes back, also one the shot killed: a dead player left at its past
    // position would lie there, and be found there, until it respawns.
    for (int i = 0; i < m_rewoundCount; ++i) {
        const SRewound& rewound = m_rewound[static_cast<size_t>(i)];
        // The handle is resolved again here, and an object that no longer resolves is skipped.
        if (CGameObject* object = rewound.object.Get()) {
            Place(*object, rewound.savedPosition, false);
        }
    }
}

bool CServerShotRewind::MayRewind(const GameMpManager& session, const MpPlayer& player) {
    const CGameObject& object = *player.gameObject;
    if (!object.IsActive() || object.IsDead() || player.rewindSkipped || player.positionOverride != 0) {
        return false;
    }
    if (player.playerIndex == session.GetMyPlayerId()) {
        return !IsComponentEnabled(object, COMPONENT_PLAYER_MACHINE_GUN) &&
               !IsComponentEnabled(object, CPlayerMechComponent::kTypeId);
    }
    const auto* remote = dynamic_cast<const RemotePlayerComponent*>(object.GetComponent(COMPONENT_REMOTE_PLAYER));
    return remote == nullptr || !remote->HasStateWordSet();
}

void CServerShotRewind::Place(CGameObject& object, const vector3df& position, bool stepRagdoll) {
    object.SetPositionKeepZone(position);
    auto* targetable = static_cast<CTargetableComponent*>(object.GetComponent(COMPONENT_TARGETABLE));
    if (targetable == nullptr) {
        return;
    }
    // Returns at once for an owner with a ragdoll component, whose limbs are moved by the step
    // below instead.
    targetable->UpdateBodies();
    if (stepRagdoll) {
        if (IComponent* ragdoll = object.GetComponent(CTargetableComponent::kRagdollTypeId)) {
            ragdoll->Update(1);
            // The limbs now stand at the past place; the shot's ray tests go by their broadphase boxes.
            const auto* limbs = dynamic_cast<const CPhysicsRagdollComponent*>(ragdoll);
            if (limbs != nullptr && limbs->GetRagdoll() != nullptr) {
                limbs->GetRagdoll()->RefreshBroadphaseBoxes();
            }
        }
    }
}
