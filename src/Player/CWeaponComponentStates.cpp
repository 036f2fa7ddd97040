// The weapon's named states: both main layers, aim and unaim, sprint, the movement rows, the posture sway,
// the camera and power clips, the melee block words and the view angle they give.
#include "Player/CWeaponComponent.h"

#include "Anim/CAnimationComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Device/DeviceOptions.h"
#include "GameThread/GameThreadState.h"
#include "Level/CLevel.h"
#include "Level/ILevelUi.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentStateSet.h"
#include "Objects/Records/CComponentWeapon.h"
#include "Player/CWeaponManager.h"
#include "Player/PlayerComponent.h"
#include "Render/CPostEffectManager.h"
#include "Render/ISceneFrameHost.h"

#include "vantor/collada/CSceneNodeAnimatorBlender.h"
#include "vantor/scene/CSceneManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using vantor::core::vector3df;

namespace {

// The sprint widens the view by this much over the default.
constexpr float kRushFovWiden = 15.0f;
// Length of the sprint zooms and of ForceUnaim. Aim and an animated Unaim take their zoom time
// from the clip instead.
constexpr int32_t kViewChangeMs = 200;
// Also the threshold in UpdateCameraMix: the fade out begins once the camera clip has less than
// this left, so both must stay the same length.
constexpr int32_t kMixerFadeMs = 200;
// Post effects the weapon switches: the aiming effect and the sprint effect.
constexpr int32_t kAimPostEffect = 8;
constexpr int32_t kRushPostEffect = 11;
// Bits of the device profile's post-effect switches that allow them.
constexpr uint32_t kAimPostEffectBit = 1u << 0;
constexpr uint32_t kRushPostEffectBit = 1u << 3;

CPostEffectManager* PostEffects() {
    ISceneFrameHost* host = GetSceneFrameHost();
    return host != nullptr ? host->GetPostEffectManager() : nullptr;
}

// A missing options object counts as permission. Otherwise the bit decides: a postEffects value of
// 9 allows both effects, and 1 allows only the aiming effect.
bool PostEffectAllowed(uint32_t bit) {
    const DeviceOptions* options = DeviceOptions::GetInstance();
    return options == nullptr || (options->postEffects & bit) != 0;
}

PlayerComponent* Player() {
    CLevel* level = GetLevel();
    return level != nullptr ? level->GetPlayerComponent() : nullptr;
}

} // namespace

// A state the weapon lacks holds a negative row, which PlayRow ignores, so callers need not test
// the row before playing it.
void CWeaponComponent::PlayState(EState state, uint32_t flags) {
    PlayRow(m_stateRows[state], flags);
}

void CWeaponComponent::PlayRow(int row, uint32_t flags) {
    if (m_states == nullptr || row < 0) {
        return;
    }
    m_states->SetState(m_mainLayer, row, flags, -1);
    // The inverse layer gets the same row and flags so that both layers stay in step. The second
    // test avoids starting the row twice when both names lead to one layer.
    if (m_invMainLayer >= 0 && m_invMainLayer != m_mainLayer) {
        m_states->SetState(m_invMainLayer, row, flags, -1);
    }
}

int CWeaponComponent::GetCurrentRow() const {
    return m_states != nullptr ? m_states->GetCurrentState(m_mainLayer) : -1;
}

bool CWeaponComponent::IsPlaying(EState state) const {
    const int row = GetCurrentRow();
    // The row test matters: with nothing playing the current row is -1, which would otherwise
    // equal the row of a state the weapon lacks.
    return row >= 0 && row == m_stateRows[state];
}

// Resolves names to indexes once so the other methods can work with numbers. Every index is
// written even without an animation or state set, so nothing from an earlier set survives, and a
// negative value then means absent.
void CWeaponComponent::LookUpStates() {
    m_mainLayer = 0;
    m_invMainLayer = -1;
    m_main2Layer = -1;
    m_cameraLayer = -1;
    m_mainRootNode = -1;
    m_postureRootNode = -1;
    if (m_animation != nullptr) {
        // The main layer falls back to 0 instead of staying negative because it is passed on as a
        // layer index without a test. The other layers keep the negative result, and their users
        // check for it.
        m_mainLayer = std::max(0, m_animation->FindLayer("Main"));
        m_invMainLayer = m_animation->FindLayer("InvMain");
        m_main2Layer = m_animation->FindLayer("Main2");
        m_cameraLayer = m_animation->FindLayer("Camera");
        m_mainRootNode = m_animation->FindNode("MainRoot");
        m_postureRootNode = m_animation->FindNode("PostureRoot");
    }
    for (int i = 0; i < STATE_COUNT; ++i) {
        m_stateRows[i] = m_states != nullptr ? m_states->FindState(kStateNames[i]) : -1;
    }
    m_rootMixer = m_states != nullptr ? m_states->FindMixer("Root") : -1;
    m_weaponRootMixer = m_states != nullptr ? m_states->FindMixer("WeaponRoot") : -1;
    m_postureNormal = m_states != nullptr ? m_states->FindCircular("PostureNormal") : -1;
    m_postureAim = m_states != nullptr ? m_states->FindCircular("PostureAim") : -1;
}

// Returns false and changes nothing when the name is null or has no row, so the caller can tell
// whether a clip was started.
bool CWeaponComponent::PlayAnimation(const char* stateName) {
    const int row = m_states != nullptr && stateName != nullptr ? m_states->FindState(stateName) : -1;
    if (row < 0) {
        return false;
    }
    if (std::strcmp(stateName, "Death") == 0 && m_rootMixer >= 0) {
        // Drops the weight that PlayCameraAnimation raises, with a fade of 0 so that a camera clip
        // does not blend on into the death clip.
        m_states->SetMixerWeight(m_rootMixer, 0.0f, 0);
    }
    PlayRow(row, 2);
    return true;
}

// Plays the clip on the second main layer while the main layer goes to its power start state.
// Layer and row are tested before Unaim, so a refused request leaves the aim as it was.
bool CWeaponComponent::PlayPowerAnimation(const char* stateName) {
    const int row = m_states != nullptr && stateName != nullptr ? m_states->FindState(stateName) : -1;
    if (m_main2Layer < 0 || row < 0) {
        return false;
    }
    // Leaves the aim without its clip, because STATE_POWER_START is about to take the main layer
    // anyway.
    Unaim(false);
    m_states->SetState(m_main2Layer, row, 1, -1);
    if (m_weaponRootMixer >= 0) {
        m_states->SetMixerWeight(m_weaponRootMixer, 1.0f, kMixerFadeMs);
    }
    PlayState(STATE_POWER_START);
    return true;
}

// Starts the clip on the camera layer and blends it in through the root mixer. UpdateCameraMix
// blends it out again near the clip's end.
bool CWeaponComponent::PlayCameraAnimation(const char* stateName) {
    const int row = m_states != nullptr && stateName != nullptr ? m_states->FindState(stateName) : -1;
    if (m_cameraLayer < 0 || row < 0) {
        return false;
    }
    m_states->SetState(m_cameraLayer, row, 1, -1);
    if (m_rootMixer >= 0) {
        m_states->SetMixerWeight(m_rootMixer, 1.0f, kMixerFadeMs);
    }
    return true;
}

// Gives an empty string when there is no state set or no current state, so callers can compare the
// result without a null test.
std::string CWeaponComponent::GetCurrentStateName() const {
    const CContainerState* state = m_states != nullptr ? m_states->GetCurrentStateData(m_mainLayer) : nullptr;
    return state != nullptr ? std::string(state->name.c_str()) : std::string();
}

void CWeaponComponent::AddAnimationEndListener(IComponent* listener) {
    if (m_animation != nullptr) {
        m_animation->AddEndListener(listener);
    }
}

void CWeaponComponent::RemoveAnimationEndListener(IComponent* listener) {
    if (m_animation != nullptr) {
        m_animation->RemoveEndListener(listener);
    }
}

// --- State queries ----------------------------------------------------------------------------------------

bool CWeaponComponent::IsGettingDown() const {
    return GetStateId() == kStateGetDown;
}

bool CWeaponComponent::IsPutAway() const {
    return GetStateId() == kStatePutAway;
}

bool CWeaponComponent::IsStandingOrWalking() const {
    const int id = GetStateId();
    return id == kStateIdle || id == kStateWalk;
}

bool CWeaponComponent::IsInAttackState() const {
    const int id = GetStateId();
    return id == kStateAttack || id == kStateAttackLoop || id == kStateAimedReloadable;
}

bool CWeaponComponent::IsInActionState() const {
    switch (GetStateId()) {
    case kStateIdle:
    case kStateWalk:
    case kStateReloadable:
    case 10:
    case 11:
    case kStateAttack:
    case kStateSecondAttack:
    case 22:
    case kStateAttackStop:
        return true;
    default:
        return false;
    }
}

// Stricter than CanAim: besides an aim row and no completed aim, it wants an idle, walking or
// aimed reloadable state and no sprint.
bool CWeaponComponent::MayAim() const {
    const int id = GetStateId();
    return (id == kStateIdle || id == kStateWalk || id == kStateAimedReloadable) && !m_rushing &&
           m_stateRows[STATE_AIM] >= 0 && !m_aiming;
}

bool CWeaponComponent::CanAim() const {
    return m_stateRows[STATE_AIM] >= 0 && !m_aiming;
}

bool CWeaponComponent::CanSprint() const {
    return m_stateRows[STATE_START_RUSH] >= 0;
}

bool CWeaponComponent::HasAttack() const {
    return m_stateRows[STATE_ATTACK] >= 0;
}

// --- Aim ----------------------------------------------------------------------------------------------------

int32_t CWeaponComponent::ViewChangeDuration() const {
    if (m_animation == nullptr) {
        return 0;
    }
    const float length = static_cast<float>(m_animation->GetLength(0));
    const float speed = std::fabs(m_animation->GetLayerSpeed(0));
    // A stopped clip would give an endless zoom: the view then changes over the clip's length.
    return static_cast<int32_t>(speed > 0.0f ? length / speed : length);
}

void CWeaponComponent::ZoomCamera(float fov, int32_t durationMs) {
    CLevel* level = GetLevel();
    if (level == nullptr) {
        return;
    }
    vantor::scene::CSceneManager* scene = GetSceneManager();
    // The zoom starts from the level's own zoom value, not from a fixed one, so callers name only
    // the end value and the time.
    level->StartCameraZoom(scene != nullptr ? scene->getActiveCamera() : nullptr, level->GetZoomFov(), fov, durationMs);
}

void CWeaponComponent::SetPlayerSpeedFactor(float factor) {
    if (PlayerComponent* player = Player()) {
        player->SetSpeedFactor(factor);
    }
}

void CWeaponComponent::SetPlayerBreath(const char* name) {
    if (PlayerComponent* player = Player()) {
        player->SetBreathState(name);
    }
}

void CWeaponComponent::SetPostEffect(int32_t effect, bool enabled) {
    CPostEffectManager* effects = PostEffects();
    if (effects == nullptr) {
        return;
    }
    if (enabled) {
        effects->EnableEffect(effect);
    } else {
        effects->DisableEffect(effect);
    }
}

// Moves the whole weight between the two posture inputs of the blender: 1 and 0 from the hip, 0
// and 1 when aimed. Nothing happens when the node has no blender or the blender has fewer than two
// weights.
void CWeaponComponent::SetPosture(bool aimed) {
    const CAnimationComponent::SNode* node =
        m_animation != nullptr ? m_animation->GetNode(m_postureRootNode) : nullptr;
    auto* blender =
        node != nullptr ? dynamic_cast<vantor::collada::CSceneNodeAnimatorBlender*>(node->animator) : nullptr;
    if (blender == nullptr || blender->getBlender().getWeightCount() < 2) {
        return;
    }
    blender->setWeight(0, aimed ? 0.0f : 1.0f);
    blender->setWeight(1, aimed ? 1.0f : 0.0f);
}

void CWeaponComponent::CloseScope() {
    // The scope overlay belongs to the level interface; closing it gives the player its speed back.
    if (m_scopeOpen) {
        CLevel* level = GetLevel();
        if (ILevelUi* ui = level != nullptr ? level->GetUi() : nullptr) {
            ui->CloseScopeOverlay();
        }
    }
    m_scopeOpen = false;
    // Runs even when no scope was open, so every Unaim call sets the speed factor back to 1, also
    // without an aim.
    SetPlayerSpeedFactor(1.0f);
}

void CWeaponComponent::SetScopeZoom(float fov) {
    const CComponentWeapon* data = GetWeaponData();
    if (data == nullptr) {
        return;
    }
    // The data may give the two limits in either order, and std::clamp needs the lower one first.
    const float low = std::min(data->ScopeFovMin, data->ScopeFovMax);
    const float high = std::max(data->ScopeFovMin, data->ScopeFovMax);
    // Stored even while the scope is closed, so that the next Aim can start from it.
    m_scopeFov = std::clamp(fov, low, high);
    if (m_scopeOpen) {
        // The player's speed follows the slider between the two scope speed factors.
        const float range = data->ScopeFovMax - data->ScopeFovMin;
        // With limits 10 and 40, a view of 25 gives t = 0.5, and speeds 0.4 and 0.8 then give 0.6.
        // Reversed limits work too, as both differences change sign. Equal limits give t = 0, the
        // speed at the minimum, instead of a division by zero.
        const float t = range != 0.0f ? (m_scopeFov - data->ScopeFovMin) / range : 0.0f;
        SetPlayerSpeedFactor(data->ScopeSpeedAtMin + t * (data->ScopeSpeedAtMax - data->ScopeSpeedAtMin));
    }
}

void CWeaponComponent::UpdateScopeSpeed() {
    // The player may move the overlay's slider at any time, so the speed follows it every frame.
    CLevel* level = m_scopeOpen ? GetLevel() : nullptr;
    // With the scope closed the level stays null, so the slider is not read and the speed is left
    // alone.
    const ILevelUi* ui = level != nullptr ? level->GetUi() : nullptr;
    float fov = 0.0f;
    if (ui != nullptr && ui->GetScopeOverlayValue(fov)) {
        SetScopeZoom(fov);
    }
}

// First half of aiming: picks the zoom, starts the clip and slows the player, but m_aiming stays
// false until CompleteAim. Without weapon data nothing changes.
void CWeaponComponent::Aim() {
    const CComponentWeapon* data = GetWeaponData();
    if (data == nullptr) {
        return;
    }
    float fov = data->AimFov;
    if (data->Scoped) {
        // The overlay's slider keeps the zoom the player chose, but for the first aim after a draw.
        m_scopeOpen = true;
        if (m_scopeReset) {
            m_scopeFov = data->AimFov;
        } else {
            fov = m_scopeFov;
        }
        // With a level interface its zoom slider holds that zoom and the weapon's scope range.
        CLevel* level = GetLevel();
        ILevelUi* ui = level != nullptr ? level->GetUi() : nullptr;
        // Starts as the zoom picked above and counts only if the overlay opens. If it does not,
        // the weapon zooms to its own value.
        float sliderFov = fov;
        if (ui != nullptr &&
            ui->OpenScopeOverlay(data->ScopeFovMin, data->ScopeFovMax, m_scopeReset ? &data->AimFov : nullptr,
                                 sliderFov)) {
            fov = sliderFov;
            m_scopeFov = sliderFov;
        }
    }
    // Must come before ViewChangeDuration, which reads the clip that is playing.
    PlayState(STATE_AIM, 0);
    ZoomCamera(fov, ViewChangeDuration());
    SetPlayerSpeedFactor(data->AimSpeedFactor);
    SetPosture(true);
    m_aimStarting = true;
    // Cleared only here, after both the zoom choice and the overlay call have read it. From now on
    // the chosen zoom is kept.
    m_scopeReset = false;
    SendWeaponCode(kWeaponCodeAimStarted);
}

void CWeaponComponent::ClearLock() {
    // Only a weapon that holds or builds a lock takes the level's marker away.
    const bool hadLock = m_lockTimer >= 0 || !m_lockedTarget.IsNone();
    // A timer of 0 or more already counts as a lock being built, so the idle value is -1, not 0.
    // The earlier state is read before these resets, which would otherwise hide it.
    m_lockTimer = -1;
    m_lockedTarget.Reset();
    m_lockedPart = -1;
    if (hadLock) {
        if (CLevel* level = GetLevel()) {
            level->ClearLockOnTarget();
        }
    }
}

// Shared end of Unaim and ForceUnaim: view, speed, visible root, flags and effect all return to
// the hip state. It starts no clip, so the caller plays one beforehand if it wants one.
void CWeaponComponent::EndAimView(int32_t durationMs) {
    ZoomCamera(kDefaultFov, durationMs);
    SetPlayerSpeedFactor(1.0f);
    SetRootVisible(true);
    m_aimStarting = false;
    m_aiming = false;
    // Switching off does not ask the device profile, so the effect also goes away if the profile
    // stopped allowing it during the aim.
    SetPostEffect(kAimPostEffect, false);
    SendWeaponCode(kWeaponCodeAimEnded);
}

void CWeaponComponent::Unaim(bool animated) {
    CloseScope();
    // The scope is closed before this test, so a call before CompleteAim still removes the overlay
    // but leaves the rest of the aim state alone.
    if (!m_aiming) {
        return;
    }
    ClearLock();
    SetPosture(false);
    // Without a clip there is no length to follow, so the view changes within 1 ms, in effect a
    // cut.
    int32_t duration = 1;
    if (animated) {
        PlayState(STATE_UN_AIM, 0);
        duration = ViewChangeDuration();
    }
    EndAimView(duration);
}

// Unlike Unaim, it does not look at m_aiming, so it also ends an aim that is still starting. The
// zoom takes a fixed time instead of the clip's.
void CWeaponComponent::ForceUnaim() {
    CloseScope();
    ClearLock();
    PlayState(STATE_UN_AIM, 0);
    EndAimView(kViewChangeMs);
}

// Returns true only when the sprint really begins. All refusals come before the first side effect,
// so a false result leaves sounds, breath, view and flags untouched.
bool CWeaponComponent::StartRush() {
    const int id = GetStateId();
    if (m_rushing || m_stateRows[STATE_START_RUSH] < 0 || IsPlaying(STATE_RELOAD) || id == 10 || id == 11 ||
        id == kStateAttack || id == 23 || id == kStatePutAway) {
        return false;
    }
    // Drawing the weapon does not block the sprint by itself, only while the manager has an
    // animation request.
    if (id == kStateGetDown) {
        const CWeaponManager* manager = CWeaponManager::Get();
        if (manager != nullptr && manager->HasAnimationRequest()) {
            return false;
        }
    }
    StopFireSounds(m_mode, true);
    SetPlayerBreath("breath_running");
    EState row = STATE_START_RUSH;
    if (m_aiming) {
        m_aimStarting = false;
        m_aiming = false;
        CloseScope();
        SetPosture(false);
        SetPostEffect(kAimPostEffect, false);
        ZoomCamera(kDefaultFov, kViewChangeMs);
        SetPlayerSpeedFactor(1.0f);
        SendWeaponCode(kWeaponCodeAimEnded);
        // From an aim the clip must lead straight from the aimed pose into the sprint, so it
        // replaces the normal start clip.
        row = STATE_AIM_TO_RUSH;
    }
    ZoomCamera(kDefaultFov + kRushFovWiden, kViewChangeMs);
    if (PostEffectAllowed(kRushPostEffectBit)) {
        SetPostEffect(kRushPostEffect, true);
    }
    m_rushing = true;
    PlayState(row);
    return true;
}

// Does nothing and returns false when no sprint is on, so it can be called again without
// restarting the end clip or the recovery breath.
bool CWeaponComponent::EndRush() {
    if (!m_rushing) {
        return false;
    }
    ZoomCamera(kDefaultFov, kViewChangeMs);
    SetPostEffect(kRushPostEffect, false);
    SetPlayerBreath("breath_recovery");
    m_rushing = false;
    PlayState(STATE_END_RUSH);
    return true;
}

// Second half of Aim: only from here do the queries, sway factors and Unaim treat the weapon as
// aimed.
void CWeaponComponent::CompleteAim() {
    m_aimStarting = false;
    m_aiming = true;
    if (PostEffectAllowed(kAimPostEffectBit)) {
        SetPostEffect(kAimPostEffect, true);
    }
}

// --- Each frame -----------------------------------------------------------------------------------------------

void CWeaponComponent::UpdateMovementRows() {
    const PlayerComponent* player = Player();
    const bool moving = player != nullptr && player->IsMovingOnGround();
    const int id = GetStateId();
    if (!moving) {
        // Only these states give way to idle when the player stands. Others, such as an attack,
        // run on.
        if (id == kStateWalk || id == kStateAttackStop || id == 40) {
            PlayState(m_aiming ? STATE_AIM_IDLE : STATE_IDLE);
        }
        return;
    }
    // Without a walking variant no later branch matches this id either, so the attack clip goes on
    // undisturbed.
    if (id == kStateSecondAttack && m_stateRows[STATE_SECOND_ATTACK_WALK] >= 0) {
        PlayState(STATE_SECOND_ATTACK_WALK);
    } else if (id == kStateAttack && m_stateRows[STATE_ATTACK_WALK] >= 0) {
        PlayState(STATE_ATTACK_WALK);
    } else if (id == kStateIdle && !m_aimStarting) {
        // While an aim is starting the walk must wait, as it would replace the aim clip on the
        // main layer.
        PlayState(m_aiming ? STATE_AIM_WALK : (m_rushing ? STATE_RUSH_WALK : STATE_WALK));
    }
}

void CWeaponComponent::SetSwayInput(const vector3df& point) {
    const CComponentWeapon* data = GetWeaponData();
    if (data == nullptr) {
        return;
    }
    const float fx = m_aiming ? data->AimSwayFactorX : data->HipSwayFactorX;
    const float fz = m_aiming ? data->AimSwayFactorZ : data->HipSwayFactorZ;
    // The old input is kept because UpdatePostureSway compares the two sizes to tell whether the
    // sway is building or returning.
    m_previousSwayInput = m_swayInput;
    // Scaled and limited to the range -1 to 1: an X of 0.8 with factor 2 gives 1.6 and is stored
    // as 1.
    m_swayInput = vector3df(std::clamp(point.X * fx, -1.0f, 1.0f), 0.0f, std::clamp(point.Z * fz, -1.0f, 1.0f));
}

void CWeaponComponent::UpdatePostureSway(int elapsedMs) {
    const CComponentWeapon* data = GetWeaponData();
    // The sway returns twice as fast as it builds.
    const float bx = std::fabs(m_previousSwayInput.X) > std::fabs(m_swayInput.X) ? 2.0f * data->PostureBlendX
                                                                                 : data->PostureBlendX;
    const float by = std::fabs(m_previousSwayInput.Z) > std::fabs(m_swayInput.Z) ? 2.0f * data->PostureBlendY
                                                                                 : data->PostureBlendY;
    // Each call moves the smoothed value by a share of the gap to the input. With blend 0.1 and
    // input 1 it goes 0, 0.1, 0.19. If the input then drops to 0, the share is 0.2 and the value
    // falls to 0.152.
    m_smoothSwayX = m_smoothSwayX * (1.0f - bx) + m_swayInput.X * bx;
    m_smoothSwayY = m_smoothSwayY * (1.0f - by) + m_swayInput.Z * by;

    const PlayerComponent* player = Player();
    if (m_aiming || player == nullptr) {
        // Only the output is cleared. m_walkSwayTarget keeps its value, so the walk sway goes on
        // from there after the aim.
        m_walkSway = 0.0f;
    } else {
        // A move speed of 4 with a percentage of 20 gives a target of 0.8.
        const float target = player->GetMoveSpeed() * data->SwaySpeedPercent * 0.01f;
        // Despite its name, m_walkSwayTarget is the running value that moves towards the local
        // target. This is the gap between them, limited to 1 either way.
        const float d = std::clamp(target - m_walkSwayTarget, -1.0f, 1.0f);
        // Squaring makes a wide gap close faster, whatever its sign, and the base keeps some speed
        // near the target. With gap 0.8, scale 1 and base 0.1 the result is 0.74, and a frame of
        // 50 ms then gives a step of 0.074.
        m_swayAmplitude = data->SwayAmplitudeScale * d * d + data->SwayAmplitudeBase;
        const float step = m_swayAmplitude * static_cast<float>(elapsedMs) * 0.001f * 2.0f;
        if (m_walkSwayTarget < target) {
            // The limit stops the step at the target. Overshooting would make the value swing back
            // and forth around it.
            m_walkSwayTarget = std::min(target, m_walkSwayTarget + step);
        } else if (m_walkSwayTarget > target) {
            m_walkSwayTarget = std::max(target, m_walkSwayTarget - step);
        }
        m_walkSway = m_walkSwayTarget;
    }
    if (m_states != nullptr) {
        // The sum of posture and walk sway can pass 1 even when each part is within range, so X is
        // limited again. The input's Z becomes the Y of the direction.
        const vector3df direction(std::clamp(m_smoothSwayX + m_walkSway, -1.0f, 1.0f), m_smoothSwayY, 0.0f);
        if (m_postureNormal >= 0) {
            m_states->SetCircularDirection(m_postureNormal, &direction);
        }
        if (m_postureAim >= 0) {
            // Both postures get the same direction whether aimed or not, so a switch between them
            // does not jump.
            m_states->SetCircularDirection(m_postureAim, &direction);
        }
    }
}

// Ends what PlayCameraAnimation began. A root weight of 0 means no camera clip is mixed in, and
// the method returns at once.
void CWeaponComponent::UpdateCameraMix() {
    if (m_states == nullptr || m_animation == nullptr || m_rootMixer < 0 || m_cameraLayer < 0 ||
        m_states->GetMixerWeight(m_rootMixer) <= 0.0f) {
        return;
    }
    const int32_t left = m_animation->GetLength(m_cameraLayer) - m_animation->GetTime(m_cameraLayer);
    // With a length of 1000 and a time of 850 there are 150 left, so the fade out starts now.
    if (left < kMixerFadeMs) {
        m_states->SetMixerWeight(m_rootMixer, 0.0f, kMixerFadeMs);
    }
}

// During an aim or unaim clip the angle follows the clip's progress, otherwise it is one of the
// two end values. The clips are tested before m_aiming because Unaim clears that flag as soon as
// its clip starts, and the angle would jump.
float CWeaponComponent::GetViewAngleOffset() const {
    if (m_animation != nullptr && GetCurrentRow() >= 0) {
        const float length = static_cast<float>(m_animation->GetLength(m_mainLayer));
        const float time = static_cast<float>(m_animation->GetTime(m_mainLayer));
        // A clip of one frame has no way between its ends: the offset is the one it leads to.
        const float t = length > 1.0f ? time / (length - 1.0f) : 1.0f;
        if (IsPlaying(STATE_AIM)) {
            // The last position counts as length - 1. With length 21 and time 10, t is 0.5, so a
            // hip value of 2 and an aim value of 6 give 4.
            return m_hipViewOffset + t * (m_aimViewOffset - m_hipViewOffset);
        }
        if (IsPlaying(STATE_UN_AIM) || IsPlaying(STATE_AIM_TO_RUSH)) {
            return m_aimViewOffset + t * (m_hipViewOffset - m_aimViewOffset);
        }
    }
    return m_aiming ? m_aimViewOffset : m_hipViewOffset;
}

// --- Melee block ------------------------------------------------------------------------------------------

void CWeaponComponent::OnNamedEvent(const char* name, const int32_t* time) {
    if (m_states == nullptr || name == nullptr) {
        return;
    }
    const std::string current = GetCurrentStateName();
    if (std::strcmp(name, "block") == 0) {
        // A repeated block word is ignored during these states, so it does not restart the block
        // from its beginning.
        if (current != "BlockFire" && current != "BlockIdle" && current != "BlockUp" && current != "Block") {
            m_states->SetStateByName(0, "Block");
            if (m_animation != nullptr && time != nullptr) {
                // Applied after the state switch so that it moves the new clip, not the one before
                // it.
                m_animation->SetTime(*time);
            }
        }
    } else if (std::strcmp(name, "block_fire") == 0) {
        // The strike is taken only from the idle block, so it cannot cut into another block state
        // or start without a block.
        if (current == "BlockIdle") {
            m_states->SetStateByName(0, "BlockFire");
        }
    } else if (std::strcmp(name, "block_end") == 0) {
        if (GetStateId() == kStateBlock) {
            m_states->SetStateByName(0, "BlockEnd");
        }
    }
}
