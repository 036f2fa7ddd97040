// The player taking a mounted gun, entering and leaving a mech, and what a multiplayer session learns each
// frame: the elevator the player rides and the enemy player under its aim.
#include "Player/PlayerComponent.h"

#include "AI/CMachineGunAIComponent.h"
#include "Level/CLevel.h"
#include "Level/ILevelUi.h"
#include "Multiplayer/CRemoteMechComponent.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/CInteractiveComponent.h"
#include "Objects/CMotionOnPathComponent.h"
#include "Objects/Records/CComponentPlayerComponent.h"
#include "Physics/CPhysicsWorld.h"
#include "Physics/CPlayerBikeComponent.h"
#include "Physics/CPlayerMachineGunComponent.h"
#include "Physics/CPlayerRideComponents.h"
#include "Player/CHealthComponent.h"
#include "Scene/NodeSearch.h"

#include "bkf/DebugOutput.h"

#include <algorithm>
#include <vector>

using vantor::core::vector3df;

namespace {

// The mech exits, tried in this order; the rear one is the last resort.
constexpr const char* kMechExits[] = {"dummy_exit_front", "dummy_exit_left", "dummy_exit_right"};
constexpr const char* kMechRearExit = "dummy_exit_rear";
// The exit's rays: the way out and the ground under the exit; then the room for the player there.
constexpr uint16_t kExitRayGroup = 1;
// The way-out ray and the ground ray share this mask, while the room sweep and the rear exit's ray
// use the wider pair below.
constexpr uint16_t kExitRayMask = 2;
constexpr uint16_t kExitSweepGroup = 1025;
constexpr uint16_t kExitSweepMask = 0xFFFF;
// Keeps the swept sphere off the floor and below the player's full height. With radius 0.4 and
// height 1.8 its centre goes from 0.45 to 1.35 above the ground, so it covers 0.05 to 1.75.
constexpr float kExitGap = 0.05f;
// Players of these templates may stand in the targeting ray.
constexpr int32_t kRidePlayerTemplates[] = {1002, 6003};
constexpr int kSessionSlots = 12;
constexpr float kTargetEyeShare = 0.6f;
constexpr uint16_t kTargetRayGroup = 1;
// As 16 bits this is every bit except 4, 7, 10 and 11, since 3216 = 16 + 128 + 1024 + 2048.
constexpr uint16_t kTargetRayMask = static_cast<uint16_t>(-3217);

// Gives null for a missing mech as well as for one without the component, so callers need a single
// check. A non-null result does not mean that somebody drives the mech; GetControllingPlayer tells
// that.
CRemoteMechComponent* PilotedMechControl(const CGameObject* mech) {
    return mech != nullptr ? dynamic_cast<CRemoteMechComponent*>(mech->GetComponent(COMPONENT_REMOTE_MECH)) : nullptr;
}

// Gives -1 outside a session, the same value that marks a mech without a controlling player.
int32_t MyPlayerIndex(const GameMpManager* session) {
    return session != nullptr ? session->GetMyPlayerId() : -1;
}

} // namespace

// Puts the player on a mounted gun. With request set, a session's client just asks the server and
// changes nothing locally; with it clear, or on the server or in single player, the mounting is
// done here.
void PlayerComponent::MountMachineGun(CGameObject* gun, bool request) {
    if (gun == nullptr) {
        return;
    }
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    if (request && session != nullptr && !session->IsServer()) {
        session->SendGunMountRequest(gun);
        return;
    }
    auto* ai = dynamic_cast<CMachineGunAIComponent*>(gun->GetComponent(COMPONENT_MACHINE_GUN_AI));
    auto* mount = dynamic_cast<CPlayerMachineGunComponent*>(m_owner->GetComponent(COMPONENT_PLAYER_MACHINE_GUN));
    // All refusals come before the first change, so a taken gun or a missing component leaves the
    // player walking as before.
    if (ai == nullptr || ai->IsTaken() || mount == nullptr) {
        return;
    }
    mount->AttachToGun(gun, -1);
    // The walker goes off before the mount component goes on, so the two are not enabled together.
    // While disabled, OnEvent drops every event, platform moves included.
    SetEnabled(false);
    mount->SetEnabled(true);
    ai->SetUser(m_owner);
    // The server alone announces the mounting; a client that gets here sends nothing, so an answer
    // cannot set off another message.
    if (session != nullptr && session->IsServer()) {
        session->SendGunMounted(gun, MyPlayerIndex(session));
    }
}

// Moves the player from walking to piloting. Single player skips the session block; the server
// claims the mech and announces it; a client either asks and returns or, with request clear, goes
// straight to the local switch.
void PlayerComponent::EnterMech(CGameObject* mech, bool request) {
    if (mech == nullptr) {
        return;
    }
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    if (session != nullptr) {
        const int32_t mechIndex = session->GetMechIndex(mech);
        if (!session->IsServer()) {
            // A client asks the server; the server's answer brings the player in without a request.
            if (request) {
                session->SendMechEnterRequest(MyPlayerIndex(session), mechIndex);
                return;
            }
        } else {
            CRemoteMechComponent* remote = PilotedMechControl(mech);
            // A controlling player other than -1 means the mech is occupied, so of two requests
            // the first one handled wins.
            if (remote == nullptr || remote->GetControllingPlayer() != -1) {
                return;
            }
            // The claim is written before the announcement, so the next EnterMech on the server
            // already finds the mech taken.
            remote->SetControllingPlayer(MyPlayerIndex(session));
            session->SendMechEntered(MyPlayerIndex(session), mechIndex);
        }
    }
    auto* pilot = dynamic_cast<CPlayerMechComponent*>(m_owner->GetComponent(CPlayerMechComponent::kTypeId));
    if (pilot == nullptr) {
        return;
    }
    // A carried flag is dropped while the player is still on foot, before the pilot component
    // takes the mech.
    if (auto* health = dynamic_cast<CHealthComponent*>(m_owner->GetComponent(COMPONENT_HEALTH))) {
        health->DropCarriedFlag(nullptr);
    }
    pilot->EnterMech(mech);
    SetEnabled(false);
    pilot->SetEnabled(true);
    if (const auto* interactive =
            dynamic_cast<const CInteractiveComponent*>(mech->GetComponent(COMPONENT_INTERACTIVE))) {
        interactive->PlayUseSound();
    }
}

// Gives up the mech, turns walking back on, then looks for a place to stand. Control changes hands
// first, so the early returns below still leave a walking player, just without a new position.
void PlayerComponent::ExitMech() {
    auto* pilot = dynamic_cast<CPlayerMechComponent*>(m_owner->GetComponent(CPlayerMechComponent::kTypeId));
    // A second call finds the pilot component disabled and does nothing, so the exit cannot run
    // twice for one ride.
    if (pilot == nullptr || !pilot->IsEnabled()) {
        return;
    }
    CGameObject* mech = pilot->GetMech();
    if (CRemoteMechComponent* remote = PilotedMechControl(mech)) {
        remote->SetControllingPlayer(-1);
    }
    pilot->SetEnabled(false);
    SetEnabled(true);
    if (mech == nullptr || mech->GetSceneNode() == nullptr) {
        return;
    }
    vantor::scene::ISceneNode* root = mech->GetSceneNode().get();
    // The exit nodes are read by absolute position below, so the mech's whole node tree is brought
    // up to date first; otherwise they could lag behind the mech's last move.
    root->updateAbsolutePositionTree(true);
    CPhysicsWorld* physics = CPhysicsWorld::Get();
    if (physics == nullptr) {
        return;
    }
    const float radius = m_owner->GetCollisionRadius();
    const float height = m_owner->GetCollisionHeight();
    const vector3df up(0.0f, 0.0f, 2.0f);
    const vector3df from = m_owner->GetPosition() + vector3df(0.0f, 0.0f, 1.0f);
    // The list ends with a null entry. The mech is in it because the exits lie around it and it
    // would block its own rays.
    CGameObject* const ignore[] = {m_owner, mech, nullptr};
    bool blockedFound = false;
    vector3df blockedGround;
    for (const char* name : kMechExits) {
        const vantor::Ptr<vantor::scene::ISceneNode> dummy = FindNodeByName(name, root);
        if (!dummy) {
            continue;
        }
        const vector3df exit = dummy->getAbsolutePosition();
        vector3df point;
        vector3df normal;
        // A hit means something stands between the player and the exit, so this exit is dropped
        // without being remembered as a fallback.
        if (physics->RayTest(from, exit + up, point, normal, kExitRayGroup, kExitRayMask, ignore)) {
            continue;
        }
        vector3df ground;
        // Looks for ground from 2 above the exit to 2 below it: an exit at height 10 is searched
        // from 12 down to 8. No ground there rules the exit out.
        if (!physics->RayTest(exit + up, exit - up, ground, normal, kExitRayGroup, kExitRayMask, ignore)) {
            continue;
        }
        float fraction = 0.0f;
        CGameObject* hit = nullptr;
        // False means that nothing was met, so the player fits and the first such exit is taken.
        if (!physics->SphereSweepTest(radius, ground + vector3df(0.0f, 0.0f, radius + kExitGap),
                                      ground + vector3df(0.0f, 0.0f, height - radius - kExitGap), point, normal,
                                      fraction, hit, kExitSweepGroup, kExitSweepMask, ignore)) {
            m_owner->SetPosition(ground);
            return;
        }
        // Reachable ground without enough room is kept as a fallback. A later exit overwrites an
        // earlier one, so if left and right are both blocked, the right one's ground remains.
        blockedFound = true;
        blockedGround = ground;
    }
    const vantor::Ptr<vantor::scene::ISceneNode> rear = FindNodeByName(kMechRearExit, root);
    if (!rear) {
        // Without a rear exit, cramped ground is still preferred; if there is none either, the
        // player's position stays unchanged.
        if (blockedFound) {
            m_owner->SetPosition(blockedGround);
        }
        return;
    }
    const vector3df exit = rear->getAbsolutePosition();
    vector3df ground;
    vector3df normal;
    // Covers the same 2 above to 2 below as the other exits, but with the sweep's group and mask.
    // Neither the way out nor the room is tested here, as nothing better is left to try.
    if (physics->RayTest(exit + up, exit + up - vector3df(0.0f, 0.0f, 4.0f), ground, normal, kExitSweepGroup,
                         kExitSweepMask, ignore)) {
        m_owner->SetPosition(ground);
    } else {
        m_owner->SetPosition(blockedFound ? blockedGround : exit);
    }
}

// Ends whichever ride is active and returns the player to walking. Unlike ExitMech it looks for no
// exit, so placing the player is left to the caller.
void PlayerComponent::TakeBackFromRides() {
    // The bike hands the camera, the controls and its engine sound back before the walker takes over.
    if (IComponent* bike = m_owner->GetComponent(CPlayerBikeComponent::kTypeId); bike != nullptr && bike->IsEnabled()) {
        bike->SetEnabled(false);
    }
    auto* mount = dynamic_cast<CPlayerMachineGunComponent*>(m_owner->GetComponent(COMPONENT_PLAYER_MACHINE_GUN));
    if (mount != nullptr && mount->IsEnabled()) {
        // An enabled mount is ended through its own call, and this branch does not enable the
        // walker itself.
        mount->FinishLeaving();
    } else {
        SetEnabled(true);
    }
    auto* pilot = dynamic_cast<CPlayerMechComponent*>(m_owner->GetComponent(CPlayerMechComponent::kTypeId));
    // The test is for a held mech, not for an enabled pilot component, so the mech is released
    // even if that component is already off.
    if (pilot != nullptr && pilot->GetMech() != nullptr) {
        if (CRemoteMechComponent* remote = PilotedMechControl(pilot->GetMech())) {
            remote->SetControllingPlayer(-1);
        }
        pilot->SetEnabled(false);
    }
}

// Compares the current platform with what was last reported and sends a message just when the
// state flips, so a long ride costs one message at its start and one at its end.
void PlayerComponent::ReportElevator() {
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    if (session == nullptr) {
        return;
    }
    const CGameObject* platform = GetPlatformObject();
    const bool elevator = platform != nullptr && platform->GetComponent(CMotionOnPathComponent::kTypeId) != nullptr;
    if (elevator && !m_elevatorReported) {
        bkf::Printf("I am entering/exiting an elevator %d\n", 1);
        session->MP_SendElevator(MyPlayerIndex(session), true, platform->GetId());
        m_elevatorReported = true;
        // The id is stored because the platform may be null by the time the player has left, and
        // the leaving message still has to name it.
        m_elevatorObjectId = platform->GetId();
    } else if (!elevator && m_elevatorReported) {
        bkf::Printf("I am entering/exiting an elevator %d\n", 0);
        session->MP_SendElevator(MyPlayerIndex(session), false, m_elevatorObjectId);
        m_elevatorReported = false;
    }
}

// Picks the enemy to mark in four steps: gather the other players, sort them by distance, drop
// those that fail a cheap test, and cast a ray for the rest. Outside a session the target is
// cleared.
void PlayerComponent::UpdateTargetedEnemy() {
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    const CComponentPlayerComponent* data = Data();
    if (session == nullptr || data == nullptr) {
        m_targetedEnemy = ObjectHandle();
        return;
    }
    CLevel* level = GetLevel();
    ILevelUi* ui = level != nullptr ? level->GetUi() : nullptr;
    // While the indicator plays out, it stays on and the target stays.
    if (ui != nullptr && ui->IsTargetIndicatorBusy()) {
        return;
    }
    // Cleared before the scan, so a spectator or a scan without a match ends with no target
    // instead of last frame's.
    m_targetedEnemy = ObjectHandle();
    const auto showIndicator = [ui](bool shown) {
        // The interface is called on a change only, so repeated calls with the same state do not
        // restart anything there.
        if (ui != nullptr && ui->IsTargetIndicatorShown() != shown) {
            ui->ShowTargetIndicator(shown);
        }
    };
    if (const MpPlayer* me = session->GetMyMpPlayer(); me != nullptr && me->spectator) {
        showIndicator(false);
        return;
    }
    // The other active players, nearest first (by minus a hundred times the distance, as whole numbers).
    struct TPlayerStat {
        int32_t index;
        int32_t value;
    };
    const vector3df here = m_owner->GetPosition();
    std::vector<TPlayerStat> stats;
    for (int32_t index = 0; index < kSessionSlots; ++index) {
        const MpPlayer* other = session->FindPlayer(index);
        if (other == nullptr || !other->active || index == session->GetMyPlayerId() || other->gameObject == nullptr ||
            other->gameObject == m_owner) {
            continue;
        }
        const float distance = other->gameObject->GetPosition().getDistanceFrom(here);
        // A distance of 3 becomes -300 and one of 12.34 about -1234; the larger value is the
        // nearer player. Differences below a hundredth can be lost in the truncation.
        stats.push_back({index, static_cast<int32_t>(-(distance * 100.0f))});
    }
    // Equal values keep their slot order, so ties come out the same way each frame.
    std::stable_sort(stats.begin(), stats.end(),
                     [](const TPlayerStat& a, const TPlayerStat& b) { return a.value > b.value; });
    // Mechs their pilots drive.
    auto pilotsMech = [session](int32_t index) {
        for (const ObjectHandle& handle : session->GetMechs()) {
            const CRemoteMechComponent* remote = PilotedMechControl(handle.Get());
            if (remote != nullptr && remote->GetControllingPlayer() == index) {
                return true;
            }
        }
        return false;
    };
    vector3df forward = m_owner->GetForwardAxis();
    // Both vectors need unit length for the dot product below to be the cosine of the angle
    // between them.
    forward.normalize();
    const float eyeLift = kTargetEyeShare * m_owner->GetCollisionHeight();
    const vector3df eye = here + vector3df(0.0f, 0.0f, eyeLift);
    CPhysicsWorld* physics = CPhysicsWorld::Get();
    for (const TPlayerStat& stat : stats) {
        // Not checked for null again: the list holds just slots that had an active player with an
        // object moments ago in this same call.
        const MpPlayer* other = session->FindPlayer(stat.index);
        CGameObject* enemy = other->gameObject;
        if (other->dead || enemy->IsDead() || m_owner->IsSameTeam(*enemy) || other->linkedVehicle != 0) {
            continue;
        }
        if (pilotsMech(stat.index)) {
            // Someone inside a mech is never marked.
            showIndicator(false);
            continue;
        }
        const vector3df offset = enemy->GetPosition() - here;
        // The list runs from near to far, so the first enemy out of range ends the scan instead of
        // being skipped.
        if (offset.getLength() > data->TargetMaxDistance) {
            break;
        }
        vector3df direction = offset;
        direction.normalize();
        // A smaller cosine is a wider angle: with a limit of 0.5, enemies more than 60 degrees off
        // the forward axis are dropped.
        if (forward.dotProduct(direction) < m_viewConeCos) {
            continue;
        }
        if (physics != nullptr) {
            vector3df point;
            vector3df normal;
            CGameObject* const ignore[] = {m_owner, nullptr};
            // The same lift, taken from this player's height, is used at both ends of the ray, so
            // it runs parallel to the line between the two positions.
            if (physics->RayTest(eye, enemy->GetPosition() + vector3df(0.0f, 0.0f, eyeLift), point, normal,
                                 kTargetRayGroup, kTargetRayMask, ignore)) {
                // Anything but a player between hides the enemy (the level's walls belong to its world object).
                const CGameObject* hit = physics->GetLastHitObject();
                // A hit on one of the listed templates, or one without an object, does not hide
                // the enemy.
                if (hit != nullptr && std::find(std::begin(kRidePlayerTemplates), std::end(kRidePlayerTemplates),
                                                hit->GetTemplateId()) == std::end(kRidePlayerTemplates)) {
                    continue;
                }
            }
        }
        // The scan goes on: the farthest enemy that passes is kept.
        showIndicator(true);
        m_targetedEnemy = enemy->GetHandle();
    }
    // Turned off after the whole scan, since a single rejected enemy says nothing about the
    // others.
    if (m_targetedEnemy.Get() == nullptr) {
        showIndicator(false);
    }
}
