/*
 * Runs the local player's life cycle and its frame. Construction puts it in a reset state,
 * CreateData builds the weapon manager and special powers from the data record, and Init then
 * binds a character mover and subscribes the controls; before that binding Update returns at once.
 * A frame takes the owner's angles, turns input into a velocity or turn, moves by the branch that
 * m_movementState selects, and ends with effects and the platform underfoot. Weapons and powers
 * run in a separate step that can start a view turn for a later frame. The flags m_moverBound and
 * m_controlsRegistered tie enabling, cinematics and teardown together, so that controls are not
 * subscribed twice.
 */
#include "Player/PlayerComponent.h"

#include "GameThread/GameTime.h"
#include "Level/CLevel.h"
#include "Level/ILevelHost.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/Records/CComponentPlayerComponent.h"
#include "Objects/Records/CComponentPlayerControl.h"
#include "Objects/Records/CComponentSkin_Config.h"
#include "Objects/Records/CComponentWeaponManager.h"
#include "Physics/CPhysicsWorld.h"
#include "Player/CGameCamera.h"
#include "Player/CHealthComponent.h"
#include "Player/CPlayerPowersComponent.h"
#include "Player/CWeaponManager.h"
#include "Player/IPlayerHost.h"
#include "Player/PlayerBaseComponent.h"
#include "Player/TDamageInfo.h"
#include "Progress/CPlayerStats.h"
#include "Sound/CSoundManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

using vantor::core::vector3df;

namespace {

constexpr float kPlayerDegreesToRadians = 0.017453292f;

} // namespace

// The handler base is constructed before m_yaw and m_pitch get their initial values, so it is
// handed their addresses and the body fills them from the owner. Reset runs here without weapons,
// which is why it tests m_weapons.
PlayerComponent::PlayerComponent(CGameObject* owner)
    : IComponent(owner), CPlayerControlHandler(&m_yaw, &m_pitch) {
    SyncAngles();
    Reset();
}

// The flags tell which subscriptions are still held, so only those are taken back. m_mover starts
// out pointing at the component's own mover, so Unbind has a target even when Init never ran.
PlayerComponent::~PlayerComponent() {
    if (m_controlsRegistered) {
        RegisterInputEvents(false);
    }
    if (m_stickOnly) {
        RegisterStickEvents(false);
    }
    SubscribePlatformMoves(false);
    SetPlatform(nullptr);
    m_mover->Unbind();
}

// Gives null both when there is no data and when the record is of another type, so callers test
// the result before reading it.
const CComponentPlayerComponent* PlayerComponent::Data() const {
    return dynamic_cast<const CComponentPlayerComponent*>(m_data);
}

void PlayerComponent::SyncAngles() {
    m_yaw = m_owner->GetRotation().Z;
    m_pitch = m_owner->GetRotation().X;
}

vector3df PlayerComponent::GetEyePoint() const {
    return m_owner->GetPosition() + vector3df(0.0f, 0.0f, m_owner->GetCollisionHeight());
}

void PlayerComponent::SetWeaponManager(std::unique_ptr<CWeaponManager> weapons) {
    m_weapons = std::move(weapons);
}

void PlayerComponent::CreateData(CDataStream* stream) {
    IComponent::CreateData(stream);
    const CComponentPlayerComponent* data = Data();
    if (data == nullptr) {
        return;
    }
    // A manager that already exists is kept, whether it was handed in through SetWeaponManager or
    // made by an earlier call. The same holds for the powers below.
    if (!m_weapons) {
        m_weapons = std::make_unique<CWeaponManager>(m_owner, data->WeaponSetup);
    }
    if (!m_powers) {
        m_powers = std::make_unique<CSpecialPowersComponent>(m_owner, data->PowersSetup);
    }
    // The data holds the full cone angle in degrees, and the stored value is the cosine of half of
    // it. An angle of 60 gives 30 degrees and a cosine of about 0.866, so a wider cone means a
    // smaller number.
    m_viewConeCos = std::cos(data->TargetViewAngle * 0.5f * kPlayerDegreesToRadians);
    m_jumpDamageFactor = data->JumpDamageFactor;
}

void PlayerComponent::OnNodesChanged() {
    if (m_weapons) {
        m_weapons->OnNodesChanged();
    }
    // Arms at once, unlike SetFallDamage(true), which leaves the arming to the next landing.
    m_fallDamageArmed = true;
}

void PlayerComponent::Reset() {
    if (m_killCamera.IsOn()) {
        CLevel* level = GetLevel();
        m_killCamera.Stop(level != nullptr ? level->GetCamera() : nullptr, m_weapons.get());
    }
    // Goes through SetMovementState so that a reset in mid-flight gives the mover its gravity
    // back. It has to come before the fall start is cleared below, because leaving a cinematic
    // writes the current height there.
    SetMovementState(kMovementAirborne);
    ResetInput();
    m_invisibilityCounter = 0;
    m_hurtSlowTimer = 0;
    m_secondSlowTimer = 0;
    m_invulnerabilityTimer = 0;
    m_groundNormal = vector3df(0.0f, 0.0f, 1.0f);
    m_turnScripted = false;
    m_turnTimeLeft = -1;
    m_walkVelocity = vector3df();
    m_fallStartHeight = -std::numeric_limits<float>::max();
    m_sprintAllowed = true;
    m_slowTimer = -1;
    m_jetpackThrustEnabled = true;
    m_jetpackVelocity = vector3df();
    m_deathTime = 0;
    m_deathSeen = false;
    m_killer = ObjectHandle();
    m_reviveCandidate = ObjectHandle();
    m_battleBreathTimer = 0;
    if (m_weapons) {
        m_weapons->Reset();
    }
    if (CLevel* level = GetLevel(); level != nullptr && level->GetCamera() != nullptr) {
        level->GetCamera()->MakeActive();
    }
}

void PlayerComponent::Init() {
    const CComponentPlayerComponent* data = Data();
    if (data == nullptr) {
        return;
    }
    m_base = dynamic_cast<PlayerBaseComponent*>(m_owner->GetComponent(PlayerBaseComponent::kTypeId));
    // The health's sets hold one listener per type: a second Init (a respawn) adds nothing.
    if (auto* health = dynamic_cast<CHealthComponent*>(m_owner->GetComponent(COMPONENT_HEALTH))) {
        health->AddHitListener(this);
        health->AddDeathListener(this);
    }
    ResolveHurtSounds();
    ResolveLandingSounds();
    m_jetpackEnergy = data->JetpackEnergyMax;
    m_reviveCandidate = ObjectHandle();
    if (m_powers) {
        m_powers->Init();
    }
    if (m_weapons) {
        m_weapons->Init();
    }
    if (CLevel* level = GetLevel(); level != nullptr && level->GetCamera() != nullptr) {
        level->GetCamera()->SetTarget(m_owner);
    }
    // The world's mover is claimed only while none is held, so a repeated Init keeps its claim. If
    // the claim yields nothing, the component's own mover is used instead.
    if (m_worldMover == nullptr) {
        if (CPhysicsWorld* physics = CPhysicsWorld::Get()) {
            m_worldMover = physics->ClaimCharacterController(CPhysicsWorld::kPlayerController);
        }
    }
    m_mover = m_worldMover != nullptr ? m_worldMover.get() : &m_ownMover;
    m_mover->Init(m_owner, kCapsuleRadius, m_owner->GetCollisionHeight() + kCapsuleExtraHeight);
    m_mover->SetSlideIterations(4);
    // The position in this array is the tuning index passed to the mover, so the order must not
    // change: the fall damage per unit sits at index 4 and the minimum fall height at index 7.
    const float tuning[CCharacterController::kTuningCount] = {
        data->MoverTuning1, data->MoverTuning2,      data->MoverTuning3, data->MoverTuning4,
        data->FallDamagePerUnit, data->MoverTuning6, data->MoverTuning7, data->FallDamageMinHeight};
    for (int i = 0; i < CCharacterController::kTuningCount; ++i) {
        m_mover->SetTuning(i, tuning[i]);
    }
    m_mover->SetGravity(data->MoverVector);
    // Must be set before SetStickOnly below, which returns without doing anything while the mover
    // is unbound.
    m_moverBound = true;
    // The mover starts airborne, but the level places the player at its start only after this: the first
    // landing, at the start, has no fall height (a height taken here would count from where the object was
    // made, and a start below it would hurt the player as the level begins).
    m_fallStartHeight = -std::numeric_limits<float>::max();
    m_footstepTimer = 0;
    m_sprintSoundTimer = 0;
    m_sprintUsed = 0;
    m_restTime = 0;
    m_slowTimer = -1;
    SyncAngles();
    // The controls are taken whatever the enabled flag said before: a player built enabled would otherwise
    // never subscribe.
    ResetInput();
    // Takes back the stick-only subscription of a downed player before the full set of controls is
    // subscribed.
    SetStickOnly(false);
    if (!m_controlsRegistered) {
        RegisterInputEvents(true);
        m_controlsRegistered = true;
    }
    SubscribePlatformMoves(true);
    // Calls the base version on purpose: this class's SetEnabled would return early for a player
    // that is already enabled, and otherwise would also change weapon visibility and the mover's
    // mode.
    IComponent::SetEnabled(true);
    SetBreathState("breath_normal");
    // A session player starts (and respawns) at its chosen spawn point.
    if (GameMpManager::IsMultiplayerGame()) {
        PlaceAtSpawnPoint();
    }
}

void PlayerComponent::SetStickOnly(bool on) {
    if (on == m_stickOnly || !m_moverBound) {
        return;
    }
    RegisterStickEvents(on);
    m_stickOnly = on;
}

void PlayerComponent::SetEnabled(bool enabled) {
    if (enabled == IsEnabled()) {
        return;
    }
    ResetInput();
    if (m_weapons) {
        if (enabled) {
            // Enabling shows the weapon only if the current slot is available, so a player without
            // a usable weapon keeps empty hands.
            m_weapons->SetWeaponsVisible(m_weapons->IsWeaponAvailable(m_weapons->GetCurrentIndex()));
        } else {
            m_weapons->StopFire(0);
            m_weapons->SetWeaponsVisible(false);
        }
    }
    // Compares with the subscription itself, not the enabled flag, since a cinematic may already
    // have dropped the controls.
    if (m_moverBound && enabled != m_controlsRegistered) {
        RegisterInputEvents(enabled);
        m_controlsRegistered = enabled;
    }
    m_mover->SetMode(enabled ? 1 : 0);
    IComponent::SetEnabled(enabled);
    if (enabled) {
        SetBreathState("breath_normal");
    } else {
        StopBreathing();
    }
}

void PlayerComponent::SetMovementState(int32_t state) {
    const int32_t current = m_movementState;
    // Recorded even when the state does not change: asking for the current state again makes
    // previous and current equal, and the state to return to is lost.
    m_previousMovementState = current;
    if (state == kMovementGround && current != kMovementGround) {
        SendSound(kJumpLandSound, 0);
    }
    // Leaving.
    if (current == kJetpackFlight && state != kJetpackFlight) {
        m_mover->SetNoGravity(false);
    }
    // The jump latches belong to one airborne phase, so they are cleared even when airborne
    // follows airborne.
    if (current == kMovementAirborne) {
        m_jumpLatch = false;
        m_airJumpLatch = false;
    } else if (current == kMovementCinematic && state != kMovementCinematic) {
        // Controls come back only for an enabled player. One that was disabled during the
        // cut-scene gets them from SetEnabled(true) later.
        if (m_moverBound && !m_controlsRegistered && IsEnabled()) {
            RegisterInputEvents(true);
            m_controlsRegistered = true;
        }
        // A fall after the cut-scene counts from where it left the player, not from a height noted
        // before it.
        m_fallStartHeight = m_owner->GetPosition().Z;
    }
    m_movementState = state;
    // Entering. The jetpack flies the mover without its gravity.
    if (state == kJetpackFlight) {
        m_mover->SetNoGravity(true);
    }
    if (state == kMovementCinematic) {
        FadeOutBreathing();
        ResetInput();
        if (m_weapons) {
            m_weapons->StopFire(0);
        }
        m_walkVelocity = vector3df();
    }
}

void PlayerComponent::EnterCinematic(bool /*useCamera*/) {
    // Without this guard a second call would record the cinematic as the previous state, and
    // LeaveCinematic would then return to the cinematic itself.
    if (m_movementState == kMovementCinematic) {
        return;
    }
    // The cinematic component that takes the level camera's node comes with the cut-scene player.
    if (m_controlsRegistered) {
        // The unsubscribing happens here and not in SetMovementState, yet the subscribing again is
        // done there on leaving. The cleared flag is what tells it to do so.
        RegisterInputEvents(false);
        m_controlsRegistered = false;
    }
    ResetInput();
    SetMovementState(kMovementCinematic);
}

// Pairs with EnterCinematic: from ground (0) the cinematic (3) stores 0 as previous, and this call
// goes back to 0 while storing 3.
void PlayerComponent::LeaveCinematic() {
    SetMovementState(m_previousMovementState);
    ResetInput();
}

void PlayerComponent::SetSkinConfig(const CComponentSkin_Config& config) {
    // The old copy is destroyed here, so a pointer taken earlier from GetSkinConfig is no longer
    // valid. Only the name and the list are carried over.
    m_skinConfig = std::make_unique<CComponentSkin_Config>();
    m_skinConfig->SkinName = config.SkinName;
    m_skinConfig->SkinList = config.SkinList;
}

void PlayerComponent::SendSound(int32_t id, int32_t value) const {
    if (IComponent* sounds = m_owner->GetComponent(kActorSoundsTypeId)) {
        // The block lives on the stack and is valid only during the call. With kJumpLandSound the
        // value tells the two uses apart: 1 for a jump, 0 for a landing.
        int32_t block[2] = {id, value};
        sounds->OnMessage(kSoundMessage, block);
    }
}

void PlayerComponent::Jump() {
    const CComponentPlayerComponent* data = Data();
    if (data == nullptr || !m_moverBound || m_owner->IsDead()) {
        return;
    }
    if (m_mover->IsJumping() || m_mover->IsAirborne()) {
        return;
    }
    // Counted after the checks above, so a refused jump does not reach the statistic. The movement
    // state is not changed here; only the mover is started.
    if (CPlayerStats* stats = CPlayerStats::Get()) {
        stats->IncrementStat(kJumpStat);
    }
    m_mover->StartJump(data->JumpSpeed * WeaponMoveFactor(), data->JumpTime);
    SendSound(kJumpLandSound, 1);
}

void PlayerComponent::Update(int elapsedMs) {
    if (!m_moverBound) {
        return;
    }
    if (m_base != nullptr) {
        m_base->UpdateTimers(elapsedMs);
    }
    // Cleared before the death check, so a dead player does not keep reporting last frame's
    // walking.
    m_movingOnGround = false;
    // The session's countdown and respawn run while the player lies dead.
    if (GameMpManager::IsMultiplayerGame()) {
        UpdateMpDeath();
    }
    if (m_owner->IsDead()) {
        return;
    }
    SyncAngles();
    UpdateInput(elapsedMs);
    if (m_movementState == kMovementItemInteraction || m_movementState == kMovementInteraction) {
        UpdateInteraction(elapsedMs);
    }
    UpdateTurn(elapsedMs);
    UpdateTimers(elapsedMs);
    // The state is read after input, interaction and turn, which may have changed it. The chain
    // runs at most one kind of motion per frame, even if that motion changes the state again.
    if (m_movementState == kMovementGround || m_movementState == kMovementAirborne) {
        Walk(elapsedMs);
        SelectInteractiveObject();
        RegenerateJetpackEnergy(elapsedMs);
    } else if (m_movementState == kMovementLaunched) {
        UpdateLaunch(elapsedMs);
    } else if (m_movementState == kJetpackFlight) {
        UpdateJetpack(elapsedMs);
    }
    UpdateFlashlight();
    UpdateArmsDistort();
    UpdateBreathing(elapsedMs);
    FindPlatform(elapsedMs);
    if (GameMpManager::IsMultiplayerGame()) {
        ReportElevator();
        UpdateTargetedEnemy();
    }
}

void PlayerComponent::UpdateTimers(int elapsedMs) {
    // These timers may end below zero: 10 ms left and a 16 ms frame give -6. Readers should
    // therefore test for above 0, not for a value other than 0.
    for (int32_t* timer : {&m_hurtSlowTimer, &m_secondSlowTimer, &m_invulnerabilityTimer}) {
        if (*timer > 0) {
            *timer -= elapsedMs;
        }
    }
    if (m_invisibilityCounter > 0) {
        m_invisibilityCounter -= elapsedMs;
        // The arms wear their own material again when the invisibility runs out.
        if (m_invisibilityCounter <= 0) {
            ClearArmsDistort();
        }
    }
    // Here 0 still counts as running and only a negative value is off, so a timer that lands
    // exactly on 0 lasts one more frame.
    if (m_slowTimer >= 0) {
        m_slowTimer -= elapsedMs;
    }
}

void PlayerComponent::UpdateWeaponsAndPowers(int elapsedMs, bool /*flag*/) {
    if (m_weapons) {
        vantor::core::quaternion rotation;
        m_owner->GetRotationQuat(rotation);
        vector3df aimPoint;
        int32_t turnTime = 0;
        m_weapons->Update(elapsedMs, GetEyePoint(), rotation, aimPoint, turnTime, m_movingOnGround);
        // A turn time of 0 means the weapons ask for nothing, and a scripted turn is not
        // overridden by aiming. A request of 400 ms at a bullet-time scale of 0.5 becomes 200 ms.
        // A negative time is stored unscaled, which makes IsTurning false and so ends the
        // automatic turn.
        if (turnTime != 0 && !m_turnScripted) {
            if (turnTime > 0) {
                // A bullet-time scale of 0 would stop the turn for good: the turn keeps its time then.
                const float scale = PlayerBulletTimeScale();
                if (scale > 0.0f) {
                    turnTime = static_cast<int32_t>(static_cast<float>(turnTime) * scale);
                }
            } else {
                pitchStep = 0.0f;
            }
            m_turnTarget = aimPoint;
            m_turnTimeLeft = turnTime;
            m_turnTimeTotal = turnTime;
            lookHoldReload = m_weapons->GetAimAssistLookHold();
            m_turnStarted = false;
        }
    }
    if (m_powers) {
        m_powers->Update(elapsedMs);
    }
}

// Sends the damage through the health component, where Init registered this player as hit and
// death listener, instead of lowering health directly. An owner without health takes none.
void PlayerComponent::TakeOwnDamage(float amount, int32_t kind, CGameObject* source) {
    auto* health = dynamic_cast<CHealthComponent*>(m_owner->GetComponent(COMPONENT_HEALTH));
    if (health == nullptr) {
        return;
    }
    TDamageInfo damage;
    damage.amount = amount;
    damage.kind = kind;
    damage.hitEffectType = -1;
    damage.reactionIndex = TDamageInfo::kAnyReaction;
    damage.useHurtCooldown = 1;
    damage.source = source;
    health->TakeDamage(&damage, false, false);
}

void PlayerComponent::TogglePower(bool power) {
    if (!m_powers || !m_powers->CanUse(power)) {
        return;
    }
    if (power) {
        m_powers->ActivatePower(false);
    } else {
        m_powers->UseSelectedItem();
    }
}
