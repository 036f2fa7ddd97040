// The avatar's motion: following the positions the session renders for the player, keeping it on the ground,
// riding elevators.
#include "Multiplayer/RemotePlayerComponent.h"

#include "Multiplayer/GameMpManager.h"
#include "Objects/CActorSoundsComponent.h"
#include "Objects/CGameObject.h"
#include "Physics/CPhysicsWorld.h"

#include "bkf/DebugOutput.h"

#include <array>

namespace {

constexpr int32_t kRemoteFootstepRunMs = 220;
constexpr int32_t kRemoteFootstepWalkStepMs = 350;
// Game events the actor sounds hear: a footstep (value 1 running, 0 walking) and leaving (1) or reaching (0)
// the ground.
constexpr int32_t kRemoteFootstepEvent = 37;
constexpr int32_t kRemoteGroundEvent = 44;
constexpr int kRemoteSoundGameEvent = 9;
constexpr uint16_t kRemoteGroundTestGroup = 1;
constexpr uint16_t kRemoteGroundTestMask = 2;

// The message is a pair of event and value that lives only for the length of the call. An owner
// without the sounds component stays silent.
void SendRemoteSoundEvent(CGameObject* owner, int32_t eventId, int32_t value) {
    if (IComponent* sounds = owner->GetComponent(CActorSoundsComponent::kTypeId)) {
        std::array<int32_t, 2> event{eventId, value};
        sounds->OnMessage(kRemoteSoundGameEvent, event.data());
    }
}

} // namespace

// Takes the avatar to the rendered position and picks one of three poses: airborne, moving on the
// ground or idle. m_onGround still holds the previous call's result until the last line, which is
// how leaving and reaching the ground are noticed.
void RemotePlayerComponent::UpdateRemotePlayerPosition(int elapsedMs, const vantor::core::vector3df& rendered) {
    vantor::core::vector3df target = rendered;
    const vantor::core::vector3df position = m_owner->GetPosition();
    MpPlayer* player = GetMpPlayer();
    GameMpManager* session = GameMpManager::Get();
    // Done before the elevator's height is put in and before the early returns, so the session
    // gets the sample for a player on a gun or in a mech too.
    if (player != nullptr && session != nullptr) {
        session->AddPositionSample(target, player->renderedPositions);
    }
    // On an elevator the height comes from the elevator's own moves.
    if (m_elevatorMoving) {
        target.Z = position.Z;
    }
    // On a mounted gun UpdateMountedGunPose places the avatar, and a second position from here
    // would pull it off the seat.
    if (m_mountedGunId != 0 || m_mech.Get() != nullptr) {
        return;
    }
    // An avatar with an empty weapon list passes; only a list without a current weapon stops the
    // move.
    if (CurrentWeapon() == nullptr && !m_weapons.empty()) {
        bkf::Printf("UpdateRemotePlayerPosition - no weapons on player!!\n");
        return;
    }
    // Ground test: a sphere of the avatar's radius swept down through its feet.
    bool groundHit = true;
    if (CPhysicsWorld* physics = CPhysicsWorld::Get()) {
        // The sphere's lowest point goes from 0.1 above the feet to 0.2 below them, so ground up
        // to 0.2 under the target counts as standing. With a radius of 0.5 the centre moves from
        // 0.6 to 0.3 above the target. Without a physics world the avatar counts as grounded.
        const float r = m_owner->GetCollisionRadius();
        vantor::core::vector3df point;
        vantor::core::vector3df normal;
        float fraction = 0.0f;
        CGameObject* object = nullptr;
        // Keeps the avatar's own body from counting as ground; the null ends the list.
        CGameObject* const ignore[] = {m_owner, nullptr};
        groundHit = physics->SphereSweepTest(r, {target.X, target.Y, target.Z + r + 0.1f},
                                             {target.X, target.Y, target.Z + r - 0.2f}, point, normal, fraction, object,
                                             kRemoteGroundTestGroup, kRemoteGroundTestMask, ignore);
    }
    vantor::core::vector3df move = target - position;
    if (m_elevatorMoving) {
        move.Z = 0.0f;
    }
    const int renderedCount = player != nullptr ? player->renderedPositions.GetCount() : 0;
    // A short history counts as moving even when the step is tiny, so a newly shown avatar is
    // still put at its target. On a moving elevator that rule is off and only the horizontal step
    // decides.
    m_moving = move.getLength() > kIdleStep || (!m_elevatorMoving && renderedCount < kSettledHistory);
    if (m_moving && !groundHit) {
        SetAirbornePose();
        m_owner->SetPositionKeepZone(target);
        if (m_onGround) {
            SendRemoteSoundEvent(m_owner, kRemoteGroundEvent, 1);
        }
    } else if (m_moving) {
        UpdateGroundMovement(target);
        // UpdateGroundMovement has to run first, because it settles m_running, which picks the
        // interval and the event's value. Running at 16 ms a call, a fresh 220 falls below zero on
        // the 14th call.
        m_footstepMs -= elapsedMs;
        if (m_footstepMs < 0) {
            m_footstepMs = m_running ? kRemoteFootstepRunMs : kRemoteFootstepWalkStepMs;
            SendRemoteSoundEvent(m_owner, kRemoteFootstepEvent, m_running ? 1 : 0);
        }
        if (!m_onGround) {
            SendRemoteSoundEvent(m_owner, kRemoteGroundEvent, 0);
        }
    } else {
        // The avatar is not moved here, so differences too small to count stay and add up until
        // they exceed kIdleStep. The footstep timer is refilled, and the first step after a rest
        // comes a full interval later.
        SetIdlePose();
        m_footstepMs = m_running ? kRemoteFootstepRunMs : kRemoteFootstepWalkStepMs;
    }
    m_onGround = groundHit;
}

// Without a player, a session or a received position the avatar's own position is returned, which
// asks for no movement.
vantor::core::vector3df RemotePlayerComponent::GetRenderTarget() {
    MpPlayer* player = GetMpPlayer();
    GameMpManager* session = GameMpManager::Get();
    if (player == nullptr || session == nullptr || player->receivedPositions.GetCount() == 0) {
        return m_owner->GetPosition();
    }
    // Shown the render delay behind the present, between the positions received around that time (or a little
    // ahead of the newest); the position drawn joins the participant's history, which the rewind reads too.
    bool snapped = false;
    const vantor::core::vector3df at = session->GetNextRender(m_playerId >= 0 ? m_playerId : player->playerIndex,
                                                              m_owner->GetPosition(), player->receivedPositions,
                                                              player->positionHistory, snapped);
    player->positionHistory.Record(at, session->GetMatchTime());
    return at;
}

// The moving flag is cleared on attaching and detaching alike, so the height follows the rendered
// positions until the elevator reports a real move.
void RemotePlayerComponent::SetElevator(bool attach, int32_t elevatorId) {
    m_elevatorAttached = attach;
    m_elevatorId = elevatorId;
    m_elevatorMoving = false;
    bkf::Printf("RemotePlayer - %s to elevator %d\n", attach ? "attaching" : "detaching", elevatorId);
}

// Ignores other events, other elevators and an avatar that is not attached. The displacement is
// added straight to the avatar, and m_elevatorMoving tells UpdateRemotePlayerPosition to keep that
// height. A displacement within kElevatorStillStep clears the flag but is still added.
void RemotePlayerComponent::OnElevatorEvent(int32_t eventId, int32_t objectId,
                                            const vantor::core::vector3df& displacement) {
    if (eventId != kElevatorMovedEvent || !m_elevatorAttached || objectId != m_elevatorId) {
        return;
    }
    m_elevatorMoving = displacement.getLength() > kElevatorStillStep;
    bkf::Printf("RemotePlayer - received event from elevator %4.4f, %4.4f, %4.4f\n", displacement.X, displacement.Y,
                displacement.Z);
    m_owner->SetPosition(m_owner->GetPosition() + displacement);
}
