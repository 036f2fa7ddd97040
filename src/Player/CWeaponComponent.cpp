/*
 * Drives a weapon object from its data record: ammunition and timers per fire mode, heat, attached
 * flashes and gauges, and the animation states that pace them. Setup sizes the per-mode arrays and
 * finds nodes and sounds, then ResetWeapon fills the ammunition, so Setup has to come first.
 * Methods such as Reload merely start an animation state; the effect follows when that animation's
 * event arrives through OnMessage and OnTrackEvent. Update counts the timers down each frame,
 * retries a pending reload and skips the visual updates while the weapon is put away. A reserve of
 * -1 means unlimited throughout.
 */
#include "Player/CWeaponComponent.h"

#include "Anim/CAnimationComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Data/CDataStream.h"
#include "Device/ScreenSize.h"
#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Level/CLevel.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/CEffectsComponent.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/IComponentData.h"
#include "Objects/NodeGameDataFlags.h"
#include "Objects/SScriptCommand.h"
#include "Objects/Records/CComponentWeapon.h"
#include "Player/CPlayerPowersComponent.h"
#include "Player/CWeaponManager.h"
#include "Player/IPlayerHost.h"
#include "Player/PlayerComponent.h"
#include "Progress/CPlayerStats.h"
#include "Scene/NodeSearch.h"

#include <algorithm>
#include <cmath>

using vantor::core::vector3df;

namespace {

// The screen the weapon view's angle offsets are computed for before the game view records its own.
constexpr float kWeaponViewScreenWidth = 480.0f;
constexpr float kWeaponViewScreenHeight = 320.0f;
constexpr float kWeaponDegreesToRadians = 0.017453292f;

// Gives 0 at kDefaultFov and grows with the distance from it. On a 480 by 320 screen, 9 degrees
// above the default become 320 * 9 / 480 = 6 degrees, about 0.105 radians. Both screen sizes must
// be positive to be used, which also keeps the division away from a zero width.
float ViewOffset(float fov) {
    const bool known = ScreenWidth > 0 && ScreenHeight > 0;
    const float width = known ? static_cast<float>(ScreenWidth) : kWeaponViewScreenWidth;
    const float height = known ? static_cast<float>(ScreenHeight) : kWeaponViewScreenHeight;
    return height * (fov - CWeaponComponent::kDefaultFov) / width * kWeaponDegreesToRadians;
}

} // namespace

// Converts toward zero and saturates, because casting a NaN or an out-of-range double to int is
// undefined behaviour. 12.9 gives 12, -12.9 gives -12, 1e12 gives 2147483647 and NaN gives 0.
int CWeaponComponent::Truncate(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= 2147483647.0) {
        return 2147483647;
    }
    if (value <= -2147483648.0) {
        // Written as a difference because 2147483648 does not fit in a 32-bit int, so its negation
        // would not be an int literal.
        return -2147483647 - 1;
    }
    return static_cast<int>(value);
}

// If STATE_COUNT grows without a new name here, the code still compiles and the extra entries are
// null pointers.
const char* const CWeaponComponent::kStateNames[STATE_COUNT] = {
    "Idle",         "AimIdle",          "Walk",       "AimWalk",   "AttackWalk",    "Run",
    "Attack",       "Attack_Loop",      "Attack_End", "AimAttack", "AimLoopAttack", "AimStopAttack",
    "SecondAttack", "SecondAttackWalk", "Reload",     "GetDown",   "GetUp",         "Aim",
    "UnAim",        "StartRush",        "RushWalk",   "EndRush",   "AimToRush",     "PowerStart",
    "PowerStop",    "ThrowGrenade_Wait"};

CWeaponComponent::CWeaponComponent(CGameObject* owner) : IComponent(owner) {
    // A negative row means that the weapon has no such state; Reload and Draw test for it before
    // they rely on a row.
    std::fill(std::begin(m_stateRows), std::end(m_stateRows), -1);
    m_owner->AddMessageListener(this);
    if (const vantor::Ptr<vantor::scene::ISceneNode> node = m_owner->GetSceneNode()) {
        m_cameraNode = FindCameraNode(node.get(), nullptr);
    }
}

CWeaponComponent::~CWeaponComponent() {
    // The owner and the state set hold this component as a listener, so it has to leave their
    // lists before it dies, or a later message would reach a destroyed object.
    m_owner->RemoveMessageListener(this);
    // Asked again: the state set may have gone before this component.
    if (auto* states = static_cast<CStatesSetComponent*>(m_owner->GetComponent(COMPONENT_STATE_SET))) {
        states->GetTrackEventListeners().Remove(this);
        states->GetStateEndListeners().Remove(this);
    }
    DestroyAttachedObjects();
    if (m_laserBeam) {
        m_laserBeam->remove();
    }
    if (m_previewObject && m_previewObject->GetSceneNode()) {
        m_previewObject->GetSceneNode()->remove();
    }
}

const CComponentWeapon* CWeaponComponent::GetWeaponData() const {
    return ComponentDataCast<CComponentWeapon>(m_data);
}

// --- Life cycle ------------------------------------------------------------------------------------------

void CWeaponComponent::CreateData(CDataStream* stream) {
    IComponent::CreateData(stream);
    const CComponentWeapon* data = GetWeaponData();
    if (data == nullptr) {
        return;
    }
    if (CLevel* level = GetLevel()) {
        // The pools learn of the projectile and drop templates as soon as the record is there;
        // AcquireDropObject later asks the level for the same drop template.
        for (const CContainerMultiFire& mode : data->FireModes) {
            level->AddObjectPoolRef(mode.ProjectileTemplate);
        }
        level->AddObjectPoolRef(data->DropTemplate);
    }
    // Both offsets use the screen size of this moment. Init and Setup do not compute them again.
    m_hipViewOffset = ViewOffset(data->HipViewFov);
    m_aimViewOffset = ViewOffset(data->AimViewFov);
}

void CWeaponComponent::Init() {
    SetEnabled(true);
    auto* states = static_cast<CStatesSetComponent*>(m_owner->GetComponent(COMPONENT_STATE_SET));
    // Init may run again on the same state set. Comparing with m_states keeps the listener from
    // being added twice, which could make one animation event fire two shots.
    if (states != nullptr && states != m_states) {
        states->GetTrackEventListeners().Add(this);
        states->GetStateEndListeners().Add(this);
    }
    m_states = states;
    m_animation = static_cast<CAnimationComponent*>(m_owner->GetComponent(COMPONENT_ANIMATED));
    if (m_animation != nullptr) {
        m_animation->AddTrackEventListener(this);
    }
    // The order matters: Setup sizes the per-mode arrays and zeroes them, and ResetWeapon then
    // writes reserves and clips into them.
    Setup();
    ResetWeapon();
    RefillAllClips();
    const CComponentWeapon* data = GetWeaponData();
    if (data == nullptr || !data->StartEnabled) {
        SetEnabled(false);
    }
    if (data != nullptr && data->MarkMeshNodes) {
        SetNodeTreeGameDataFlags(m_owner->GetSceneNode().get(), 1, true);
    }
    m_swayAmplitude = 0.0f;
    m_walkSway = 0.0f;
    m_walkSwayTarget = 0.0f;
}

void CWeaponComponent::OnNodesChanged() {
    // The cached nodes, and the flashes and gauges attached to them, belong to the old node tree.
    // Clearing m_setUp makes Setup look them up and build them again; without it Setup would only
    // reset the values.
    m_setUp = false;
    Setup();
    ResetWeapon();
}

vantor::Ptr<vantor::scene::ISceneNode> CWeaponComponent::FindNode(const vantor::core::stringc& name) const {
    if (name.empty()) {
        return nullptr;
    }
    // The search falls back to the whole object when there is no root node. Setup therefore has to
    // settle m_rootNode before it looks up the muzzle nodes, or they would be searched under the
    // wrong node.
    vantor::scene::ISceneNode* under = m_rootNode ? m_rootNode.get() : m_owner->GetSceneNode().get();
    return FindNodeByName(name.c_str(), under);
}

// m_attachedObjects owns the counter and gauge objects, while m_ammoCounter and m_heatGauge merely
// refer to them. The handles are reset before the list is cleared, so neither is left pointing at
// a destroyed object.
void CWeaponComponent::DestroyAttachedObjects() {
    m_secondFlashes.clear();
    m_hipFlashes.clear();
    m_aimFlashes.clear();
    m_ammoCounter.Reset();
    m_heatGauge.Reset();
    m_attachedObjects.clear();
}

// A gauge is an animation whose time on layer 0 is the reading, so setting the time moves the
// needle. A handle that no longer resolves, or an object without an animation, is passed over.
void CWeaponComponent::EvaluateGauge(const ObjectHandle& handle, int32_t time) {
    CGameObject* gauge = handle.Get();
    auto* animation =
        gauge != nullptr ? static_cast<CAnimationComponent*>(gauge->GetComponent(COMPONENT_ANIMATED)) : nullptr;
    if (animation != nullptr) {
        animation->SetLayerTime(0, time);
    }
}

int32_t CWeaponComponent::GaugeLength(const ObjectHandle& handle) {
    const CGameObject* gauge = handle.Get();
    const auto* animation =
        gauge != nullptr ? static_cast<const CAnimationComponent*>(gauge->GetComponent(COMPONENT_ANIMATED)) : nullptr;
    return animation != nullptr ? animation->GetLength(0) : 0;
}

// Resets the firing and aiming values on each call, but does the costly lookups of states, nodes,
// sounds and flashes only while m_setUp is false. Without data it returns early with m_setUp
// unchanged, so a first setup that came too soon is done in full by a later call.
void CWeaponComponent::Setup() {
    const CComponentWeapon* data = GetWeaponData();
    m_heat = 0;
    m_heatHold = 0;
    m_reloadPending = false;
    m_aiming = false;
    m_rushing = false;
    m_lockTimer = -1;
    m_lockHold = -1;
    m_lockedOnAim = false;
    m_spread = 0.0f;
    m_fireSoundCursor = -1;
    if (data == nullptr) {
        return;
    }
    const size_t modes = data->FireModes.size();
    if (!m_setUp) {
        LookUpStates();
        PlayState(m_aiming ? STATE_AIM_IDLE : STATE_IDLE, 0);

        // The flash, node and sound lists are filled by push_back further down, one entry per fire
        // mode. They must start empty, or index i would no longer belong to mode i.
        DestroyAttachedObjects();
        m_fireSounds.assign(modes, {});
        m_muzzleNodes.clear();
        m_secondMuzzleNodes.clear();
        m_reloadSounds.clear();
        m_loopSounds.clear();
        m_stopSounds.clear();
        m_rootNode = data->RootNodeName.empty()
                         ? nullptr
                         : FindNodeByName(data->RootNodeName.c_str(), m_owner->GetSceneNode().get());
        // The probes are looked up only below a root node; without this test FindNode would search
        // the whole object instead.
        m_probeNodeA = m_rootNode ? FindNode(data->ProbeNodeA) : nullptr;
        m_probeNodeB = m_rootNode ? FindNode(data->ProbeNodeB) : nullptr;
        if (m_rootNode) {
            if (auto* effects = static_cast<CEffectsComponent*>(m_owner->GetComponent(COMPONENT_EFFECTS))) {
                effects->SetAttachNode(m_rootNode);
            }
        }
    }
    // These arrays are reset even when the lookups are skipped, so clips and reserves stand at 0
    // after any Setup with data. A caller that wants a loaded weapon follows with ResetWeapon, as
    // Init and OnNodesChanged do.
    m_reserve.assign(modes, 0);
    m_clip.assign(modes, 0);
    m_flashTimer.assign(modes, -1);
    m_secondFlashTimer.assign(modes, -1);
    m_cooldown.assign(modes, 0);
    m_burstCount.assign(modes, 0);
    m_burstPause.assign(modes, 0);
    m_reserveFactor = 1.0f;
    m_clipFactor = 1.0f;
    if (!m_setUp) {
        CSoundManager* sound = CSoundManager::Get();
        // Each sound is loaded with the weapon, so that its first use reads nothing while the level plays.
        const auto soundId = [sound](const vantor::core::stringc& name) {
            const int32_t id = sound != nullptr && !name.empty() ? sound->GetSoundId(name.c_str()) : -1;
            if (id >= 0) {
                sound->LoadSound(id, false);
            }
            return id;
        };
        CLevel* level = GetLevel();
        CGameObjectManager* objects = level != nullptr ? level->GetObjectManager() : nullptr;
        // Builds a flash on the node and leaves it initialised but inactive and invisible until it
        // is needed. Without a template, a node or an object manager the result is null, and that
        // null is still stored to keep the list aligned with the fire modes.
        const auto makeFlash = [objects](int32_t templateId, const vantor::Ptr<vantor::scene::ISceneNode>& node) {
            std::unique_ptr<CGameObject> flash;
            if (templateId >= 0 && node && objects != nullptr) {
                flash.reset(objects->CreateObject(templateId, nullptr, node));
                if (flash != nullptr) {
                    flash->Init(nullptr);
                    flash->SetActive(false);
                    flash->SetNodeVisible(false);
                }
            }
            return flash;
        };
        for (size_t i = 0; i < modes; ++i) {
            const CContainerMultiFire& mode = data->FireModes[i];
            m_muzzleNodes.push_back(FindNode(mode.MuzzleNode));
            m_secondMuzzleNodes.push_back(FindNode(mode.SecondMuzzleNode));
            m_secondFlashes.push_back(makeFlash(mode.FlashTemplate, m_secondMuzzleNodes.back()));
            m_hipFlashes.push_back(makeFlash(mode.FlashTemplate, m_muzzleNodes.back()));
            // The aim flash depends on the ordinary one: a mode with a negative FlashTemplate gets
            // none, even if AimFlashTemplate is set.
            m_aimFlashes.push_back(mode.FlashTemplate >= 0 ? makeFlash(mode.AimFlashTemplate, m_muzzleNodes.back())
                                                           : std::unique_ptr<CGameObject>());
            for (const CContainerFireSound__& fire : mode.FireSounds) {
                m_fireSounds[i].push_back(soundId(fire.Sound));
            }
            m_reloadSounds.push_back(soundId(mode.ReloadSound));
            m_loopSounds.push_back(soundId(mode.LoopSound));
            m_stopSounds.push_back(soundId(mode.StopSound));
        }
    }
    // The handle is tested rather than m_setUp, so a repeated Setup keeps a counter that still
    // exists and replaces one that has gone. The heat gauge follows the same rule.
    if (data->AmmoCounterTemplate >= 0 && m_ammoCounter.Get() == nullptr) {
        m_ammoCounter = MakeAttachedObject(data->AmmoCounterTemplate, data->AmmoCounterNode);
    }
    if (data->HeatGaugeTemplate >= 0 && m_heatGauge.Get() == nullptr) {
        m_heatGauge = MakeAttachedObject(data->HeatGaugeTemplate, data->HeatGaugeNode);
    }
    m_loopEmitter = CSoundManager::kNoEmitter;
    if (!m_setUp) {
        UpdateBeamCapable();
        BuildPreviewAndLaser();
    }
    HidePreviewAndLaser();
    m_lockedTarget.Reset();
    m_lockedPart = -1;
    m_setUp = true;
}

// Creates an object on the named node, keeps it in m_attachedObjects and returns a handle to it.
// If the node is not found the object is still created and kept, but it is neither initialised nor
// activated. The handle is empty when no object could be made.
ObjectHandle CWeaponComponent::MakeAttachedObject(int32_t templateId, const vantor::core::stringc& nodeName) {
    CLevel* level = GetLevel();
    CGameObjectManager* objects = level != nullptr ? level->GetObjectManager() : nullptr;
    const vantor::Ptr<vantor::scene::ISceneNode> node = FindNode(nodeName);
    CGameObject* object = objects != nullptr ? objects->CreateObject(templateId, nullptr, node) : nullptr;
    if (object == nullptr) {
        return ObjectHandle();
    }
    m_attachedObjects.emplace_back(object);
    ForEachNodeInTree(0, object->GetSceneNode().get());
    if (node) {
        object->Init(nullptr);
        object->SetActive(true);
        object->LoadSceneNode();
    }
    return object->GetHandle();
}

CGameObject* CWeaponComponent::GetHeatGauge() const {
    return m_heatGauge.Get();
}

// Puts ammunition, fire mode, lock, spread and sway back to their starting values. It does not
// itself write the cooldowns, the burst pauses or m_heat, which Setup clears.
void CWeaponComponent::ResetWeapon() {
    m_spread = 0.0f;
    for (int i = 0; i < GetModeCount(); ++i) {
        // RefillClip then loads the clip out of this full reserve: with a maximum of 90 and a
        // capacity of 30, an empty clip ends at 30 with 60 in reserve, while a clip that still
        // held 10 leaves 70.
        m_reserve[static_cast<size_t>(i)] = TruncatedMaxReserve();
        RefillClip(i);
    }
    m_mode = 0;
    PlayState(m_aiming ? STATE_AIM_IDLE : STATE_IDLE);
    ClearLock();
    m_crosshairPulse = 0.0f;
    m_pulseTarget = 0.0f;
    HideFlashes();
    m_rayNormal = vector3df();
    m_swayAmplitude = 0.0f;
    m_walkSway = 0.0f;
    m_walkSwayTarget = 0.0f;
    m_overheated = false;
    SetPosture(false);
    // ResetWeapon can run without a level, and the scope is closed only when there is one.
    if (GetLevel() != nullptr) {
        CloseScope();
    }
    if (m_states != nullptr && m_weaponRootMixer >= 0) {
        m_states->SetMixerWeight(m_weaponRootMixer, 0.0f, 200);
    }
    PlayState(STATE_POWER_STOP);
}

int CWeaponComponent::TruncatedMaxReserve() const {
    const CComponentWeapon* data = GetWeaponData();
    if (data == nullptr) {
        return 0;
    }
    // -1 is unlimited whatever the factors.
    if (data->MaxReserve == -1) {
        return -1;
    }
    // A maximum of 90 with a factor of 1.0 and an upgrade of 1.25 gives 112.5, so 112. Scaling -1
    // by 0.5 would truncate to 0 and turn an unlimited reserve into an empty one, which the test
    // above prevents.
    return Truncate(static_cast<double>(m_reserveFactor) * m_reserveUpgrade * data->MaxReserve);
}

int CWeaponComponent::GetMaxReserve() const {
    return TruncatedMaxReserve();
}

int CWeaponComponent::GetClipCapacity() const {
    const CComponentWeapon* data = GetWeaponData();
    // A clip of 30 with a factor of 1.25 gives 37.5, so 37 rounds. Without data the capacity is 0.
    return data != nullptr ? Truncate(static_cast<double>(data->ClipSize) * m_clipFactor) : 0;
}

void CWeaponComponent::TakeRound() {
    // The count stops at 0, and an invalid current mode is ignored.
    if (IsMode(m_mode) && m_clip[static_cast<size_t>(m_mode)] > 0) {
        --m_clip[static_cast<size_t>(m_mode)];
    }
}

int CWeaponComponent::GetClip(int mode) const {
    return IsMode(mode) ? m_clip[static_cast<size_t>(mode)] : 0;
}

int CWeaponComponent::GetReserve(int mode) const {
    return IsMode(mode) ? m_reserve[static_cast<size_t>(mode)] : 0;
}

int CWeaponComponent::GetCooldown(int mode) const {
    return IsMode(mode) ? m_cooldown[static_cast<size_t>(mode)] : 0;
}

int CWeaponComponent::GetBurstPause(int mode) const {
    return IsMode(mode) ? m_burstPause[static_cast<size_t>(mode)] : 0;
}

// Moves rounds from the reserve into the clip of one mode, up to the capacity. It acts at once,
// without an animation; a played reload gets here through kEventReloadDone.
void CWeaponComponent::RefillClip(int mode) {
    if (!IsMode(mode)) {
        return;
    }
    int& clip = m_clip[static_cast<size_t>(mode)];
    int& reserve = m_reserve[static_cast<size_t>(mode)];
    const int old = clip;
    clip = GetClipCapacity();
    // The clip is already full at this point. Returning keeps the -1 intact, since subtracting
    // from it would destroy the unlimited mark.
    if (reserve == -1) {
        return;
    }
    // With a capacity of 30 and 10 in the clip, 20 rounds are wanted: a reserve of 50 drops to 30,
    // while a reserve of 5 gives a clip of 15 and ends at 0. If the clip holds more than the
    // capacity, the difference is negative and the surplus goes back to the reserve.
    int taken = clip - old;
    if (reserve < taken) {
        clip = old + reserve;
        taken = reserve;
    }
    // With free reloads the reserve is not charged, but it has already limited the clip above: 5
    // rounds in reserve still add only 5. Multiplayer games always charge it.
    if (PlayerFreeReload() && !GameMpManager::IsMultiplayerGame()) {
        return;
    }
    reserve -= taken;
}

void CWeaponComponent::RefillAllClips() {
    for (int i = 0; i < GetModeCount(); ++i) {
        RefillClip(i);
    }
}

// Sets the reserve of a mode, capped at the maximum, and returns how many rounds it gained. With
// 40 in reserve, a value of 120 and a maximum of 90, the reserve becomes 90 and the result is 50.
// The result is negative when the value is below the old reserve.
int CWeaponComponent::SetReserve(int value, int mode) {
    if (!IsMode(mode)) {
        return 0;
    }
    int& reserve = m_reserve[static_cast<size_t>(mode)];
    const int old = reserve;
    const int max = TruncatedMaxReserve();
    const CWeaponManager* manager = CWeaponManager::Get();
    const bool current = manager != nullptr && manager->GetCurrentWeaponObject() == m_owner;
    if (max == -1) {
        reserve = value;
    } else if (old > max) {
        // A reserve already above the maximum is neither cut nor raised, and the call reports no
        // gain. An empty clip may still be filled from it if the weapon is not the one in hand.
        if (!current && m_clip[static_cast<size_t>(mode)] == 0) {
            RefillClip(mode);
        }
        return 0;
    } else {
        reserve = std::min(value, max);
    }
    // Measured before RefillClip, which takes rounds out of the same reserve and would make the
    // gain look smaller.
    const int gained = reserve - old;
    // In single player the empty clip of the weapon in hand is left alone, so that it is filled by
    // a visible reload instead. Weapons not in hand, and all weapons in multiplayer, are filled at
    // once.
    if ((GameMpManager::IsMultiplayerGame() || !current) && m_clip[static_cast<size_t>(mode)] == 0) {
        RefillClip(mode);
    }
    return gained;
}

void CWeaponComponent::EmptyClip(int mode) {
    if (IsMode(mode)) {
        m_clip[static_cast<size_t>(mode)] = 0;
    }
}

bool CWeaponComponent::HasAmmo() const {
    for (int i = 0; i < GetModeCount(); ++i) {
        // The reserve is compared with 0 rather than tested for being positive, because -1 counts
        // as ammunition.
        if (m_clip[static_cast<size_t>(i)] > 0 || m_reserve[static_cast<size_t>(i)] != 0) {
            return true;
        }
    }
    return false;
}

bool CWeaponComponent::HasSeveralFireModes() const {
    return GetModeCount() > 1;
}

float CWeaponComponent::GetCooldownFraction(int mode) const {
    const CComponentWeapon* data = GetWeaponData();
    if (data == nullptr || !IsMode(mode)) {
        return 0.0f;
    }
    const CContainerMultiFire& fire = data->FireModes[static_cast<size_t>(mode)];
    // A burst pause takes precedence, and the fire interval is used only for modes without one. A
    // cooldown of 50 with an interval of 200 gives 0.25.
    if (fire.BurstPause > 0) {
        return static_cast<float>(m_burstPause[static_cast<size_t>(mode)]) / static_cast<float>(fire.BurstPause);
    }
    if (fire.FireInterval > 0) {
        return static_cast<float>(m_cooldown[static_cast<size_t>(mode)]) / static_cast<float>(fire.FireInterval);
    }
    return 0.0f;
}

void CWeaponComponent::Reload() {
    const CComponentWeapon* data = GetWeaponData();
    // There is nothing to do with a full clip, an empty reserve or no reload state. An unlimited
    // reserve of -1 passes the test.
    if (data == nullptr || !IsMode(m_mode) || m_clip[static_cast<size_t>(m_mode)] == GetClipCapacity() ||
        m_reserve[static_cast<size_t>(m_mode)] == 0 || m_stateRows[STATE_RELOAD] < 0) {
        return;
    }
    const int id = GetStateId();
    if (id == kStateIdle || id == kStateWalk || id == kStateReloadable || id == kStateAimedReloadable) {
        StopFireSounds(m_mode, true);
        // An aimed weapon has to leave its aim first. m_reloadPending makes Update call Reload
        // again on later frames, and the reload proper starts once m_aiming is clear.
        if (m_aiming) {
            SetRootVisible(true);
            Unaim(true);
            m_reloadPending = true;
            return;
        }
        // reloadPending stays until the clip is filled: a scoped weapon then aims again.
        PlaySoundAtWeapon(m_reloadSounds[static_cast<size_t>(m_mode)]);
        HidePreviewAndLaser();
        if (m_states != nullptr) {
            // The reload speed stays on the state set until OnMessage sees the weapon about to
            // return to idle and puts the factor back to 1.
            m_states->SetSpeedFactor(m_reloadSpeedFactor);
        }
        PlayState(STATE_RELOAD);
        SendWeaponCode(kWeaponCodeReload);
        return;
    }
    // A looping attack is only stopped here. The clip stays as it is until a later call finds a
    // state that allows the reload.
    if (IsPlaying(STATE_ATTACK_LOOP)) {
        StopAttack(m_mode, true);
    }
}

void CWeaponComponent::Draw() {
    // A weapon already playing its get-up state is left alone, since starting it again from time 0
    // would make it jump.
    if (m_states != nullptr && m_stateRows[STATE_GET_UP] >= 0 &&
        m_states->GetCurrentState(m_mainLayer) == m_stateRows[STATE_GET_UP]) {
        return;
    }
    m_scopeReset = true;
    PlayState(STATE_GET_UP, 0);
    const CComponentWeapon* data = GetWeaponData();
    if (data != nullptr) {
        for (const CContainerNodesVisibility& entry : data->VisibleNodes) {
            if (const vantor::Ptr<vantor::scene::ISceneNode> node =
                    FindNodeByName(entry.Node.c_str(), m_owner->GetSceneNode().get())) {
                node->setVisible(true);
            }
        }
    }
}

void CWeaponComponent::Holster() {
    StopFireSounds(m_mode, true);
    Unaim(false);
    PlayState(STATE_GET_DOWN, 0);
    HidePreviewAndLaser();
    if (CLevel* level = GetLevel(); level != nullptr && level->IsTargetLocked()) {
        ClearLock();
    }
    const CComponentWeapon* data = GetWeaponData();
    if (data != nullptr) {
        // Hides the same listed nodes that Draw shows. Both search from the object's own scene
        // node, so the list may name nodes outside m_rootNode.
        for (const CContainerNodesVisibility& entry : data->VisibleNodes) {
            if (const vantor::Ptr<vantor::scene::ISceneNode> node =
                    FindNodeByName(entry.Node.c_str(), m_owner->GetSceneNode().get())) {
                node->setVisible(false);
            }
        }
    }
    if (auto* effects = static_cast<CEffectsComponent*>(m_owner->GetComponent(COMPONENT_EFFECTS))) {
        effects->StopAllEffects();
    }
}

// --- Frame -----------------------------------------------------------------------------------------------

void CWeaponComponent::Update(int elapsedMs) {
    const CComponentWeapon* data = GetWeaponData();
    if (data == nullptr) {
        return;
    }
    m_frameElapsedMs = elapsedMs;
    // Timers stop counting once they are no longer positive and may end a little below zero: 10
    // left and 16 elapsed gives -6. Code that reads them has to treat zero and less as ready.
    for (size_t i = 0; i < m_cooldown.size(); ++i) {
        if (m_cooldown[i] > 0) {
            m_cooldown[i] -= elapsedMs;
        }
        if (m_burstPause[i] > 0) {
            m_burstPause[i] -= elapsedMs;
        }
    }
    // Reload turns down a call it cannot serve, so it can be tried again on each frame until the
    // state allows it.
    if ((data->AutoReload && IsMode(m_mode) && m_clip[static_cast<size_t>(m_mode)] == 0) || m_reloadPending) {
        Reload();
    }
    // A looping attack is ended from here, frame by frame. The single attack state is ended in
    // OnMessage instead, when its animation finishes.
    if (GetStateId() == kStateAttackLoop && (!m_fireArmed || GetClip(0) == 0 || m_overheated)) {
        m_fireArmed = false;
        StopFireSounds(m_mode, true);
        PlayStopState(true);
    }
    // Cooldowns and burst pauses have already been counted down above, so they run out while the
    // weapon is put away. Heat and flashes are not updated until it is out again.
    if (GetStateId() == kStatePutAway) {
        SetRootVisible(false);
        return;
    }
    UpdateMovementRows();
    UpdateScopeSpeed();
    UpdateLockTiming(elapsedMs);
    // An aim that was waiting for the idle state goes on here, and the remaining updates are
    // skipped for that frame.
    if (GetStateId() == kStateIdle && m_aimStarting) {
        CompleteAim();
        return;
    }
    UpdateFlashes(elapsedMs);
    UpdateHeat(elapsedMs);
    UpdateCrosshairPulse(elapsedMs);
    UpdatePostureSway(elapsedMs);
    UpdateCameraMix();
    UpdateLaserDot();
}

// Reads the data without a null test, so it may be called only after Update has made sure that
// there is a record.
void CWeaponComponent::UpdateHeat(int elapsedMs) {
    const CComponentWeapon* data = GetWeaponData();
    if (m_ammoCounter.Get() != nullptr) {
        const int capacity = GetClipCapacity();
        // A clip of capacity 0 shows an empty counter rather than dividing by zero.
        const double used = capacity > 0 ? 1.0 - static_cast<double>(GetClip(0)) / capacity : 1.0;
        // The last usable time is the length minus 1. With 15 of 30 rounds left and a length of
        // 101 the time is 50; a full clip shows time 0.
        EvaluateGauge(m_ammoCounter, Truncate((GaugeLength(m_ammoCounter) - 1) * used));
    }
    // The hold delays the cooling and runs out first. Once it is at 0, any positive frame time
    // takes it below zero again, so the weapon cools on each following frame.
    m_heatHold -= elapsedMs;
    if (m_heatHold < 0) {
        m_heatHold = 0;
        // A heat of 500 at a rate of 0.5 falls to 492 in 16 ms. The fraction is dropped on each
        // frame, so 498.4 becomes 498.
        m_heat = Truncate(m_heat - elapsedMs * static_cast<double>(data->CoolingRate));
        // Overheating ends only when the heat is fully gone, so a weapon that overheated has to
        // cool right down before it is released here.
        if (m_heat <= 0) {
            m_heat = 0;
            m_overheated = false;
        }
    }
    EvaluateGauge(m_heatGauge, m_heat);
}

void CWeaponComponent::OnMessage(int message, void* parameter) {
    switch (message) {
    case kMessageTrackEvent: {
        const auto* event = static_cast<const CStatesSetComponent::STrackEvent*>(parameter);
        // Only the Main layer's clips act: InvMain plays the same states and would shoot twice.
        if (event != nullptr && event->layer == m_mainLayer) {
            OnTrackEvent(event->id, event->value);
        }
        return;
    }
    case kMessageStateEnd: {
        const auto* end = static_cast<const CStatesSetComponent::SStateEnd*>(parameter);
        if (end == nullptr || end->layer != m_mainLayer) {
            return;
        }
        // A single attack runs to the end of its animation even if the trigger was let go, and the
        // stop state follows at that point.
        if (!m_fireArmed && GetStateId() == kStateAttack) {
            StopFireSounds(m_mode, true);
            PlayStopState(false);
        }
        // Ends the changed playing speed set by Reload, as soon as the next state is the idle one
        // for the current posture.
        if (m_states != nullptr &&
            m_states->GetCurrentStateNext(m_mainLayer) == m_stateRows[m_aiming ? STATE_AIM_IDLE : STATE_IDLE]) {
            m_states->SetSpeedFactor(1.0f);
        }
        return;
    }
    case kMessageNamedEvent: {
        const auto* event = static_cast<const SScriptCommand*>(parameter);
        if (event != nullptr) {
            // The pointer refers into the event's own parameter list, so it is valid only during
            // this call. An event without parameters passes null.
            OnNamedEvent(event->name.c_str(), event->params.empty() ? nullptr : &event->params[0].intValue);
        }
        return;
    }
    case CAnimationComponent::kMessageTrackEvent: {
        // The animation's own named events of layer 0 carry the same words, without a time.
        const auto* event = static_cast<const STrackEventInfo*>(parameter);
        if (event != nullptr) {
            OnNamedEvent(event->name, nullptr);
        }
        return;
    }
    case kMessageHideFlashes:
        HideFlashes();
        return;
    default:
        return;
    }
}

void CWeaponComponent::OnTrackEvent(int32_t id, int32_t value) {
    const CComponentWeapon* data = GetWeaponData();
    switch (id) {
    case kEventShoot:
    case kEventShootAlso:
    case kEventShootSecond:
        // The animation may send a shot event after the last round has gone; without a round in
        // the current clip it is ignored.
        if (GetClip(m_mode) >= 1) {
            Shoot(id == kEventShootSecond);
        }
        return;
    case kEventReloadDone:
        if (CPlayerStats* stats = CPlayerStats::Get()) {
            stats->IncrementStat(kReloadStat);
        }
        // This is where a played reload actually fills the clip. If the animation is cut short
        // before this event, no rounds are moved.
        RefillClip(m_mode);
        if (m_stateRows[STATE_AIM] >= 0 && m_reloadPending && data != nullptr && data->Scoped) {
            Aim();
        }
        // Cleared after the test above, which needs it to know that the weapon was taken out of
        // its aim. Left set, it would make Update ask for another reload.
        m_reloadPending = false;
        return;
    case kEventClearLock:
        ClearLock();
        return;
    case kEventHideRoot:
        SetRootVisible(false);
        return;
    case kEventShowRoot:
        SetRootVisible(true);
        return;
    case kEventDetonate:
        Detonate();
        return;
    case kEventFollowUp:
        if (m_states != nullptr) {
            PlayRow(m_states->GetCurrentStateNext(0), 2);
        }
        return;
    case kEventUnaim:
        Unaim(false);
        return;
    case kEventPowerBlend:
        if (m_states == nullptr) {
            return;
        }
        // A value of 1 starts the transition and 0 fades the mixer out and plays the stop state;
        // other values do nothing.
        if (value == 1) {
            const int root = m_states->FindTransitional("Root");
            m_states->StartTransition(root, 0, 200, 0);
        } else if (value == 0) {
            if (m_weaponRootMixer >= 0) {
                m_states->SetMixerWeight(m_weaponRootMixer, 0.0f, 200);
            }
            PlayState(STATE_POWER_STOP);
        }
        return;
    case kEventMarkMeshNodes:
        SetNodeTreeGameDataFlags(m_owner->GetSceneNode().get(), 1, value == 1);
        return;
    case kEventMeleeHit:
    case kEventReleaseItem:
    case kEventReleasePower:
        OnPowerEvent(id);
        return;
    default:
        return;
    }
}

void CWeaponComponent::OnPowerEvent(int32_t id) {
    CLevel* level = GetLevel();
    const PlayerComponent* player = level != nullptr ? level->GetPlayerComponent() : nullptr;
    CSpecialPowersComponent* powers = player != nullptr ? player->GetSpecialPowers() : nullptr;
    if (powers == nullptr) {
        return;
    }
    if (id == kEventMeleeHit) {
        powers->MeleeHit();
    } else {
        // Both release events come through here, and the flag tells a power from an item. The
        // level used below cannot be null, since powers was reached through it.
        powers->ReleaseThrow(id == kEventReleasePower);
        // A mine waits for its detonator.
        if (id == kEventReleaseItem && powers->IsMineSelected()) {
            level->SetDetonatorVisible(true);
        }
    }
}

void CWeaponComponent::SaveState(CDataStream& stream) {
    // Writes clip and reserve in pairs, one pair per fire mode, then the two factors. The number
    // of modes is not written, so the reader has to know it from the same record.
    for (size_t i = 0; i < m_clip.size(); ++i) {
        stream.WriteInt(m_clip[i]);
        stream.WriteInt(m_reserve[i]);
    }
    stream.WriteFloat(m_reserveFactor);
    stream.WriteFloat(m_clipFactor);
}

void CWeaponComponent::LoadState(CDataStream& stream) {
    // Must read in the order SaveState writes. Setup has to run before it, because it sizes m_clip
    // and would otherwise put the loaded ammunition and factors back to their defaults.
    for (size_t i = 0; i < m_clip.size(); ++i) {
        m_clip[i] = stream.ReadInt();
        m_reserve[i] = stream.ReadInt();
    }
    m_reserveFactor = stream.ReadFloat();
    m_clipFactor = stream.ReadFloat();
}

// --- Session messages ------------------------------------------------------------------------------------

void CWeaponComponent::SendWeaponCode(int code) const {
    // Outside a multiplayer game there is no session, and nothing is sent.
    if (GameMpManager* session = GameMpManager::GetMultiplayerGame()) {
        session->MP_SendWeaponPosture(session->GetMyPlayerId(), code, -1);
    }
}

// --- Holder ----------------------------------------------------------------------------------------------

void CWeaponComponent::SetShooter(CGameObject* shooter) {
    // Kept as a handle instead of a pointer, so a shooter that has since gone can be noticed when
    // the handle is resolved.
    m_shooter = shooter != nullptr ? shooter->GetHandle() : ObjectHandle();
}

void CWeaponComponent::SetDefaultTarget(CGameObject* target) {
    m_defaultTarget = target != nullptr ? target->GetHandle() : ObjectHandle();
}

vector3df CWeaponComponent::GetAimPoint() const {
    vector3df point;
    // The weapon manager's aim point comes first; the weapon's own m_aimPoint serves when there is
    // no manager or it has no point to give.
    if (const CWeaponManager* manager = CWeaponManager::Get(); manager != nullptr && manager->GetAimPoint(point)) {
        return point;
    }
    return m_aimPoint;
}

const char* CWeaponComponent::GetName() const {
    const CComponentWeapon* data = GetWeaponData();
    // The text belongs to the data record, so the pointer must not outlive it. Without data the
    // result is an empty string, not null.
    return data != nullptr ? data->Name.c_str() : "";
}

float CWeaponComponent::GetSpeedFactor() const {
    const CComponentWeapon* data = GetWeaponData();
    if (data == nullptr) {
        return 1.0f;
    }
    return m_lightUpgrade ? data->SpeedFactorLight : data->SpeedFactor;
}

bool CWeaponComponent::IsAlwaysSelectable() const {
    const CComponentWeapon* data = GetWeaponData();
    return data != nullptr && data->AlwaysSelectable;
}

bool CWeaponComponent::IsAutomatic(int mode) const {
    const CComponentWeapon* data = GetWeaponData();
    return data != nullptr && IsMode(mode) && data->FireModes[static_cast<size_t>(mode)].Automatic;
}

int32_t CWeaponComponent::GetRepeatInterval(int mode) const {
    const CComponentWeapon* data = GetWeaponData();
    return data != nullptr && IsMode(mode) ? data->FireModes[static_cast<size_t>(mode)].RepeatInterval : 0;
}

bool CWeaponComponent::IsRootVisible() const {
    return m_rootNode && m_rootNode->isVisible();
}

void CWeaponComponent::SetRootVisible(bool visible) {
    if (m_rootNode) {
        m_rootNode->setVisible(visible);
    }
}

float CWeaponComponent::GetRange() const {
    const CComponentWeapon* data = GetWeaponData();
    return data != nullptr ? data->Range : 0.0f;
}

int32_t CWeaponComponent::GetRawMaxReserve() const {
    const CComponentWeapon* data = GetWeaponData();
    // The maximum as the record has it, without the factors that GetMaxReserve applies; -1 still
    // means unlimited.
    return data != nullptr ? data->MaxReserve : 0;
}

bool CWeaponComponent::HasNoCrosshair() const {
    const CComponentWeapon* data = GetWeaponData();
    return data != nullptr && data->NoCrosshair;
}

bool CWeaponComponent::IsScoped() const {
    const CComponentWeapon* data = GetWeaponData();
    return data != nullptr && data->Scoped;
}

float CWeaponComponent::GetAimTurnFactor() const {
    const CComponentWeapon* data = GetWeaponData();
    return data != nullptr ? data->AimTurnFactor : 1.0f;
}

float CWeaponComponent::GetZoomSensitivity(float t) const {
    // The scope's two values blend over the zoom slider's travel, unclamped like the slider's own bounds.
    const CComponentWeapon* data = GetWeaponData();
    // Between 0.25 and 0.75, a t of 0.5 gives 0.5 and a t of 1.2 goes past the end to 0.85.
    return data != nullptr ? data->ScopeSpeedAtMin + t * (data->ScopeSpeedAtMax - data->ScopeSpeedAtMin) : 1.0f;
}

float CWeaponComponent::GetSpreadMoveRate() const {
    const CComponentWeapon* data = GetWeaponData();
    // The record has separate rates for aiming and for the hip, and m_aiming picks one at the time
    // of the call. Without data the spread does not change.
    return data == nullptr ? 0.0f : (m_aiming ? data->AimSpreadMoveRate : data->HipSpreadMoveRate);
}

float CWeaponComponent::GetSpreadRecoverRate() const {
    const CComponentWeapon* data = GetWeaponData();
    return data == nullptr ? 0.0f : (m_aiming ? data->AimSpreadRecoverRate : data->HipSpreadRecoverRate);
}

float CWeaponComponent::GetSpreadFireRate() const {
    const CComponentWeapon* data = GetWeaponData();
    return data == nullptr ? 0.0f : (m_aiming ? data->AimSpreadFireRate : data->HipSpreadFireRate);
}

// --- Other operations ------------------------------------------------------------------------------------

void CWeaponComponent::Detonate() {
    // The detonator control belongs to the level interface, which hides it when the event arrives.
    const GameMpManager* session = GameMpManager::GetMultiplayerGame();
    EvDetonate event;
    // A player index of -1 marks a detonation outside a multiplayer game. The local event goes out
    // first, then the session is told.
    event.playerIndex = session != nullptr ? session->GetMyPlayerId() : -1;
    if (GlobalEventManager* global = GlobalEventManager::Get()) {
        global->SendEvent(event);
    }
    if (GameMpManager* multiplayer = GameMpManager::GetMultiplayerGame()) {
        multiplayer->MP_SendDetonate(multiplayer->GetMyPlayerId(), -1);
    }
}

CGameObject* CWeaponComponent::AcquireDropObject() const {
    const CComponentWeapon* data = GetWeaponData();
    CLevel* level = GetLevel();
    // Callers have to expect null: a weapon with a negative DropTemplate leaves nothing behind.
    if (data == nullptr || data->DropTemplate < 0 || level == nullptr) {
        return nullptr;
    }
    return level->AcquireObject(data->DropTemplate);
}

vantor::Ptr<vantor::scene::ISceneNode> CWeaponComponent::GetCameraNode() const {
    return m_cameraNode;
}

bool CWeaponComponent::GetNodePosition(const vantor::Ptr<vantor::scene::ISceneNode>& node, vector3df& out) {
    if (!node) {
        return false;
    }
    // The absolute position is cached in the node, so it is brought up to date before it is read.
    // Without a node the result is false and out keeps its old value.
    node->updateAbsolutePosition();
    out = node->getAbsolutePosition();
    return true;
}

bool CWeaponComponent::GetProbePositionA(vector3df& out) const {
    // Fails for a weapon without a root node, since Setup then leaves both probe nodes null.
    return GetNodePosition(m_probeNodeA, out);
}

bool CWeaponComponent::GetProbePositionB(vector3df& out) const {
    return GetNodePosition(m_probeNodeB, out);
}
