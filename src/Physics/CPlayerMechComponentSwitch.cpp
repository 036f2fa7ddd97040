// Entering and leaving the mech: what the player hands over to the cockpit and gets back.
#include "Physics/CPlayerMechComponent.h"

#include "AI/CAIController.h"
#include "AI/CActorsCollisionComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Level/CLevel.h"
#include "Level/ILevelUi.h"
#include "Multiplayer/GameMpManager.h"
#include "Navigation/CCharacterController.h"
#include "Objects/CGameObject.h"
#include "Objects/CInteractiveComponent.h"
#include "Objects/ComponentTypeId.h"
#include "Player/CGameCamera.h"
#include "Player/CTargetableComponent.h"
#include "Player/CWeaponComponent.h"
#include "Player/CWeaponManager.h"
#include "Player/IPlayerHost.h"
#include "Scene/NodeSearch.h"
#include "Sound/CSoundManager.h"
#include "Sound/ILevelMusic.h"

#include "bkf/DebugOutput.h"
#include "vantor/ILogSink.h"
#include "vantor/os/Printer.h"
#include "vantor/scene/ICameraSceneNode.h"

#include <algorithm>

namespace {

// Starting only sets the countdown, while stopping also has to end the music event that is
// sounding. Without level music neither happens.
void SetLevelMusicPlaying(bool playing, int fadeMs) {
    ILevelMusic* music = CSoundManager::GetLevelMusic();
    if (music == nullptr) {
        return;
    }
    music->SetMusicActive(playing);
    if (playing) {
        music->SetMusicCountdown(fadeMs);
    } else if (CSoundManager* sound = CSoundManager::Get()) {
        sound->StopMusic(music->GetMusicEventName(), fadeMs);
    }
}

void SetPlayerOnFoot(bool onFoot) {
    if (CAIController* ai = GetAIController()) {
        ai->SetPlayerOnFoot(onFoot);
    }
}

} // namespace

void CPlayerMechComponent::SetEnabled(bool enabled) {
    // Enter and Leave save and restore state in pairs; entering twice would save the cockpit's
    // values over the player's.
    if (enabled == IsEnabled()) {
        return;
    }
    // Enter uses m_cockpit without checking it, so this test must stay ahead of it.
    if (enabled && m_cockpit == nullptr) {
        vantor::os::Printer::logf(vantor::ELL_WARNING, "Player mech: this level allows no mech, not entered\n");
        return;
    }
    // The mech left is named before leaving: in a session the pilot lets go of it on the way out.
    const CGameObject* left = enabled ? nullptr : m_mech.Get();
    // The id is copied now because Leave clears m_mech in a session.
    const int32_t leftId = left != nullptr ? left->GetId() : -1;
    SwitchCommon(enabled);
    if (enabled) {
        Enter();
    } else {
        Leave();
    }
    const CGameObject* entered = enabled ? m_mech.Get() : nullptr;
    bkf::Printf("[mech] %s mech %d\n", enabled ? "entered" : "left",
                enabled ? (entered != nullptr ? entered->GetId() : -1) : leftId);
    RegisterInputEvents(enabled);
    if (m_mover != nullptr) {
        m_mover->SetMode(enabled ? 1 : 0);
    }
    IComponent::SetEnabled(enabled);
}

// Runs before Enter or Leave, while m_mech still names the mech in both directions. What is
// switched off on entering is switched on again on leaving by the same lines.
void CPlayerMechComponent::SwitchCommon(bool entering) {
    ShowPlayerVehicleHud(m_owner, entering);
    ResetInput();
    CGameObject* mech = m_mech.Get();
    if (mech != nullptr) {
        if (GameMpManager::IsMultiplayerGame()) {
            m_airborneFrames = 0;
            // In a session the mech object stays active and only its node and capsule are switched
            // off, with the owner no longer targetable while inside.
            mech->SetNodeVisible(!entering);
            if (auto* capsule =
                    dynamic_cast<CActorsCollisionComponent*>(mech->GetComponent(COMPONENT_ACTORS_COLLISION))) {
                capsule->SetCollisionEnabled(!entering);
            }
            if (auto* targetable =
                    dynamic_cast<CTargetableComponent*>(m_owner->GetComponent(COMPONENT_TARGETABLE))) {
                targetable->SetActive(!entering);
            }
        } else {
            // Outside a session the whole mech is switched off while the cockpit stands in for it.
            mech->SetActive(!entering);
        }
        m_lastMechPosition = mech->GetPosition();
    }
    if (m_cockpitWeapon != nullptr) {
        m_cockpitWeapon->SetEnabled(entering);
    }
}

void CPlayerMechComponent::Enter() {
    CGameObject* mech = m_mech.Get();
    // Cleared first, so that after a ride in a mech without health Leave does not write back
    // values saved on an earlier ride.
    m_healthSwapped = false;
    if (mech != nullptr) {
        // The player is put into the mech, not walked there: no trigger on the way sees it pass.
        m_owner->SetPosition(mech->GetPosition());
        m_owner->StorePreviousPosition();
    }
    // A mech without health of its own leaves the owner's alone.
    if (mech != nullptr && mech->GetMaxHealth() > 0.0f) {
        // The owner carries the mech's health while inside, so its own is put aside here for Leave
        // to restore.
        m_savedMaxHealth = static_cast<int32_t>(m_owner->GetMaxHealth());
        m_savedHealth = static_cast<int32_t>(m_owner->GetHealth());
        m_owner->SetMaxHealth(mech->GetMaxHealth());
        m_owner->SetHealth(mech->GetHealth());
        m_healthSwapped = true;
    }
    SetLevelMusicPlaying(false, kSoundFadeMs);
    if (CSoundManager* sound = CSoundManager::Get()) {
        sound->PlaySoundByName(kInteriorLoop, -1, kSoundFadeMs);
    }
    // A starting value only: UpdateWalk sets grounded or airborne from the mover each frame
    // outside cut-scenes.
    SetControlMode(MODE_AIRBORNE);
    if (mech != nullptr) {
        m_cockpit->SetPosition(mech->GetPosition());
        // The mover starts where the mech stands.
        if (m_mover != nullptr) {
            // Has to follow the owner's SetPosition above, since the mover is set up from the
            // owner.
            m_mover->Init(m_owner, kMoverRadius, kMoverHeight);
        }
        // The owner faces the way the mech does.
        m_owner->RotateZ(mech->GetRotation().Z - m_owner->GetRotation().Z);
        // The owner is turned by the difference: a mech pitch of 5 and an owner pitch of -10 give
        // a turn of 15.
        m_owner->RotateX(mech->GetRotation().X - m_owner->GetRotation().X);
    }
    if (m_cockpit->GetSceneNode()) {
        m_cockpit->GetSceneNode()->setPosition(m_cockpit->GetPosition());
        m_cockpit->GetSceneNode()->updateAbsolutePositionTree(true);
    }
    m_cockpit->SetActive(true);
    if (m_shield != nullptr) {
        m_shield->SetActive(true);
    }
    // Comes after the owner has taken the mech's heading, because it copies the owner's angles to
    // the cockpit.
    TurnMechAndCockpit();

    if (IPlayerHost* host = GetPlayerHost(); host != nullptr && host->HasLevelInterface()) {
        // Saved before anything is changed; Leave pops it under the same condition, so the two
        // calls must stay paired. All controls are then hidden and just move, rotate and shoot are
        // brought back.
        host->PushControlsState();
        host->ShowControls(false);
        host->EnableMoveControl(true);
        host->EnableRotateControl(true);
        host->EnableShootControl(true);
    }
    if (CLevel* level = GetLevel()) {
        if (ILevelUi* ui = level->GetUi()) {
            ui->ShowHud(true);
            // The action button shows where the mech's script has an action for it.
            const auto* interactive =
                mech != nullptr ? dynamic_cast<const CInteractiveComponent*>(mech->GetComponent(COMPONENT_INTERACTIVE))
                                : nullptr;
            ui->ShowUseButton(interactive != nullptr && interactive->HasExitAction());
        }
        level->GetWeaponHud().EnableShootControl(true);
        level->GetWeaponHud().EnableShootSecondControl(true);
    }

    // -1 stands for no weapon in hand, and Leave then picks the first owned one.
    m_savedWeapon = -1;
    if (CWeaponManager* weapons = Weapons()) {
        weapons->SetFireMode(0);
        if (CWeaponComponent* inHand = weapons->GetCurrentWeapon()) {
            // The index is read before holstering, and a negative one is stored as 0.
            m_savedWeapon = std::max(weapons->GetCurrentIndex(), 0);
            inHand->Holster();
        }
    }
    // The cockpit's model may have come after Init.
    if (!m_cockpitCamera) {
        // A camera found once is kept for later entries, so the search runs again only while there
        // is none.
        m_cockpitCamera = FindCameraNode(m_cockpit->GetSceneNode().get(), nullptr);
    }
    if (CGameCamera* camera = GetCamera()) {
        // Saved even when the cockpit has no camera and the view stays where it is; Leave then
        // simply follows the same node again.
        m_savedCameraNode = camera->GetCameraNode();
        if (m_cockpitCamera) {
            camera->FollowNode(m_cockpitCamera, false, true);
        }
    }
    SetPlayerOnFoot(false);
    if (m_cockpitStates != nullptr) {
        // The move layer stands still until UpdateWalk sets its speed from the stick.
        m_cockpitStates->SetLayerSpeed(m_moveLayer, 0.0f);
        m_cockpitStates->SetState(m_idleLayer, m_getUpState, 1, -1);
    }
}

// Undoes Enter, but each part checks its own object, so a mech or cockpit that is gone does not
// stop the rest from being restored.
void CPlayerMechComponent::Leave() {
    CGameObject* mech = m_mech.Get();
    if (mech != nullptr) {
        if (m_healthSwapped) {
            // Damage taken inside goes back to the mech, which must happen before the owner's own
            // health is written over it. In a session the mech's health is left alone here.
            if (!GameMpManager::IsMultiplayerGame()) {
                mech->SetHealth(m_owner->GetHealth());
            }
            m_owner->SetMaxHealth(static_cast<float>(m_savedMaxHealth));
            m_owner->SetHealth(static_cast<float>(m_savedHealth));
        }
        SetLevelMusicPlaying(true, kSoundFadeMs);
        if (CSoundManager* sound = CSoundManager::Get()) {
            sound->StopSoundAll(sound->GetSoundId(kInteriorLoop), kSoundFadeMs);
        }
    }
    if (m_cockpit != nullptr) {
        m_cockpit->SetActive(false);
    }
    if (m_shield != nullptr) {
        m_shield->SetActive(false);
    }
    if (m_cockpitWeapon != nullptr) {
        // The cockpit weapon is reset and both fire modes are selected afresh, so a shot held on
        // the way out does not carry over to the next ride.
        m_cockpitWeapon->ResetWeapon();
        m_cockpitWeapon->SelectFireMode(0, true);
        m_cockpitWeapon->SelectFireMode(1, true);
    }
    if (IPlayerHost* host = GetPlayerHost(); host != nullptr && host->HasLevelInterface()) {
        host->PopControlsState();
    }
    CGameCamera* camera = GetCamera();
    if (camera != nullptr && m_savedCameraNode) {
        camera->FollowNode(m_savedCameraNode, false, true);
    }
    // Dropped even when there was no camera to hand it to, so the component does not keep the node
    // alive between rides.
    m_savedCameraNode = nullptr;
    if (GameMpManager::IsMultiplayerGame() && mech != nullptr) {
        // The mech is left standing upright, facing the way the pilot looked. The handle is then
        // cleared, so a session needs a new mech set before the next ride; outside one the same
        // mech stays assigned.
        mech->SetRotation(0.0f, 0.0f, m_owner->GetRotation().Z);
        m_mech = ObjectHandle();
    }
    if (CWeaponManager* weapons = Weapons()) {
        // Index 0 takes the same way as no saved weapon: 2 switches back to weapon 2, while 0 and
        // -1 go to the first owned.
        if (m_savedWeapon > 0) {
            weapons->SwitchTo(m_savedWeapon);
        } else {
            weapons->SwitchToFirstOwned();
        }
    }
    m_savedWeapon = -1;
    SetPlayerOnFoot(true);
    if (CWeaponManager* weapons = Weapons()) {
        // Enter forced fire mode 0; the player's own mode returns once the weapon has been
        // switched.
        weapons->RestoreFireMode();
    }
    if (CLevel* level = GetLevel()) {
        level->SetInterfaceMode(0);
    }
}
