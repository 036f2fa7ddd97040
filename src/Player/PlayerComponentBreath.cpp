// What the player hears and sees of itself: the breathing loop, the landing sounds, the flashlight's shader
// parameters and the distortion the arms wear while the player is invisible.
#include "Player/PlayerComponent.h"

#include "Data/GameTexture.h"
#include "Device/DeviceOptions.h"
#include "GameThread/GameThreadState.h"
#include "Level/CLevel.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentPlayerComponent.h"
#include "Player/CGameCamera.h"
#include "Player/CWeaponManager.h"
#include "Player/IPlayerHost.h"
#include "Sound/CSoundManager.h"

#include "vantor/CDevice.h"
#include "vantor/scene/ICameraSceneNode.h"
#include "vantor/video/CGlobalMaterialParameterManager.h"
#include "vantor/video/ITexture.h"
#include "vantor/video/IVideoDriver.h"

#include <cstring>
#include <string>
#include <vector>

using vantor::core::vector3df;

namespace {

// The position of each name is its kind number, so the indices below must follow this order. The
// strings themselves are also what SetBreathState sends to the sound manager as the music state.
constexpr const char* kBreathKinds[] = {"breath_normal", "breath_battle", "breath_dying", "breath_running",
                                        "breath_recovery"};
constexpr int32_t kBreathNormal = 0;
constexpr int32_t kBreathBattle = 1;
constexpr int32_t kBreathDying = 2;
// Made once with the program: the sound is looked up again at each breath while the bank lacks it, and a
// name this long would otherwise be copied to the heap each time.
const std::string kBreathingLoop = "qev_breathing_system";
constexpr int kBreathFadeMs = 500;
// Below this share of the maximum health the player breathes as dying.
constexpr float kDyingHealthShare = 0.2f;
// The flashlight points 18 degrees left of the view, a little below its target.
constexpr float kSpotCos = 0.95105654f;
constexpr float kSpotSin = 0.309017f;
constexpr float kSpotTargetDrop = 0.1f;
constexpr float kSpotScale = 1.5f;
constexpr const char* kSpotTexture = "SpotLightMap.tga";
constexpr const char* kDistortFile = "hand_mesh_new_distort.bdae";
constexpr const char* kDistortMaterial = "armsDistort";
constexpr float kDistortStartBlend = -0.3f;
constexpr float kDistortBlendStep = 0.25f;

// The match is exact and case-sensitive. An unlisted name gives -1, which SetBreathState takes as
// a request to ignore.
int32_t BreathKind(const char* name) {
    for (int32_t kind = 0; kind < static_cast<int32_t>(std::size(kBreathKinds)); ++kind) {
        if (std::strcmp(name, kBreathKinds[kind]) == 0) {
            return kind;
        }
    }
    return -1;
}

} // namespace

// --- Breathing ---------------------------------------------------------------------------------------------

void PlayerComponent::SetBreathState(const char* name) {
    const int32_t kind = name != nullptr ? BreathKind(name) : -1;
    if (kind < 0) {
        return;
    }
    CSoundManager* sound = CSoundManager::Get();
    if (sound != nullptr) {
        // A negative id means the loop has not been found yet, so the lookup is repeated until it
        // gives a usable id.
        if (m_breathSoundId < 0) {
            m_breathSoundId = sound->GetSoundId(kBreathingLoop);
        }
        // This comes before the test for an unchanged kind, so that asking again for the current
        // kind still restarts a loop that has stopped.
        if (!sound->IsSoundPlaying(m_breathSoundId, m_breathEmitter)) {
            m_breathEmitter = sound->PlaySound(m_breathSoundId, 1);
        }
    }
    if (kind == m_breathKind) {
        return;
    }
    if (sound != nullptr) {
        sound->SetMusicState(m_breathSoundId, m_breathEmitter, name);
    }
    // Only battle breathing runs on a timer. Entering another kind clears it, so dying cancels a
    // battle countdown and does not resume it afterwards.
    m_battleBreathTimer = kind == kBreathBattle ? kBattleBreathMs : 0;
    m_breathKind = kind;
    m_breathState = name;
}

// Low health wins over the battle countdown. With a maximum of 100 the player breathes as dying
// below 20, while exactly 20 does not count.
void PlayerComponent::UpdateBreathing(int elapsedMs) {
    const float maxHealth = m_owner->GetMaxHealth();
    if (maxHealth > 0.0f && m_owner->GetHealth() < maxHealth * kDyingHealthShare) {
        SetBreathState(kBreathKinds[kBreathDying]);
    } else if (m_battleBreathTimer < 1) {
        // Only dying breath is ended here once health is back. Running or recovery breath stays
        // until another call to SetBreathState replaces it.
        if (m_breathKind == kBreathDying) {
            SetBreathState(kBreathKinds[kBreathNormal]);
        }
    } else {
        m_battleBreathTimer -= elapsedMs;
        // The countdown ends on the update that brings it to zero or below: with 10 ms left and a
        // 16 ms frame it reaches -6, and normal breathing resets it to 0.
        if (m_battleBreathTimer <= 0) {
            SetBreathState(kBreathKinds[kBreathNormal]);
        }
    }
}

// Fades the loop out but keeps the breath kind and the emitter, unlike StopBreathing, which cuts
// the sound at once and forgets the emitter.
void PlayerComponent::FadeOutBreathing() {
    CSoundManager* sound = CSoundManager::Get();
    if (IsEnabled() && sound != nullptr && m_breathSoundId >= 0) {
        sound->StopSound(m_breathSoundId, m_breathEmitter, kBreathFadeMs);
    }
}

// Restarts the loop unless the component is disabled, a cinematic is running or the owner is dead.
// A loop that is still playing is left alone, so repeated calls do not stack sounds.
void PlayerComponent::ResumeBreathing() {
    CSoundManager* sound = CSoundManager::Get();
    if (!IsEnabled() || sound == nullptr || m_movementState == kMovementCinematic || m_owner->IsDead()) {
        return;
    }
    if (m_breathSoundId < 0) {
        m_breathSoundId = sound->GetSoundId(kBreathingLoop);
    }
    if (!sound->IsSoundPlaying(m_breathSoundId, m_breathEmitter)) {
        m_breathEmitter = sound->PlaySound(m_breathSoundId, 1);
    }
}

// Works on a disabled component too, since there is no IsEnabled test here as there is in
// FadeOutBreathing.
void PlayerComponent::StopBreathing() {
    CSoundManager* sound = CSoundManager::Get();
    if (sound != nullptr && m_breathSoundId >= 0) {
        sound->StopSound(m_breathSoundId, m_breathEmitter, 0);
    }
    m_breathEmitter = CSoundManager::kNoEmitter;
}

// --- Landing sounds ----------------------------------------------------------------------------------------

void PlayerComponent::ResolveLandingSounds() {
    // Ids are looked up once here and then reused by the play and interrupt methods. Without the
    // component data or the sound manager the earlier ids stay unchanged.
    const CComponentPlayerComponent* data = Data();
    CSoundManager* sound = CSoundManager::Get();
    if (data == nullptr || sound == nullptr) {
        return;
    }
    m_landingSoundId = sound->GetSoundId(data->LandingSound.c_str());
    m_hardLandingSoundId = sound->GetSoundId(data->HardLandingSound.c_str());
    m_landingInterruptSoundId = sound->GetSoundId(data->LandingInterruptSound.c_str());
}

void PlayerComponent::PlayLandingSound() {
    const CComponentPlayerComponent* data = Data();
    CSoundManager* sound = CSoundManager::Get();
    if (data == nullptr || sound == nullptr) {
        return;
    }
    // A landing sound still playing blocks a new one, so quick successive landings do not overlap.
    if (sound->IsSoundIdPlaying(m_landingSoundId) || sound->IsSoundIdPlaying(m_hardLandingSoundId)) {
        return;
    }
    // The drop is start height minus current height. From 12 down to 7 it is 5, which is hard only
    // if HardLandingHeight is less than 5; an equal value gives the normal sound.
    const bool hard = m_fallStartHeight - m_owner->GetPosition().Z > data->HardLandingHeight;
    const int32_t id = hard ? m_hardLandingSoundId : m_landingSoundId;
    // A missing sound plays nothing.
    if (id >= 0) {
        sound->PlaySound(id, 0);
    }
}

void PlayerComponent::InterruptLandingSound() {
    CSoundManager* sound = CSoundManager::Get();
    if (sound == nullptr) {
        return;
    }
    // The interrupt sound is meant to cut off a landing, so it is not played when neither landing
    // sound is running.
    if (!sound->IsSoundIdPlaying(m_landingSoundId) && !sound->IsSoundIdPlaying(m_hardLandingSoundId)) {
        return;
    }
    sound->StopSoundAll(m_landingSoundId, 0);
    sound->StopSoundAll(m_hardLandingSoundId, 0);
    if (m_landingInterruptSoundId >= 0) {
        sound->PlaySound(m_landingInterruptSoundId, 0);
    }
}

// --- Flashlight --------------------------------------------------------------------------------------------

vector3df PlayerComponent::FlashlightDirection(const vector3df& eye, const vector3df& target) {
    // The drop is applied to the target point before normalizing, so its angle shrinks with
    // distance: for a level view about 5.7 degrees at 1 unit, but about 0.6 degrees at 10.
    vector3df d = vector3df(target.X, target.Y, target.Z - kSpotTargetDrop) - eye;
    d.normalize();
    // A rotation about the vertical axis, leaving Z alone. A view along (0, 1, 0) becomes about
    // (-0.309, 0.951, 0), and the length stays 1 because the squares of the two constants add up
    // to 1.
    return vector3df(kSpotCos * d.X - kSpotSin * d.Y, kSpotSin * d.X + kSpotCos * d.Y, d.Z);
}

void PlayerComponent::SetFlashlightParameters(vantor::video::CGlobalMaterialParameterManager& globals,
                                              const vector3df& eye, const vector3df& target) {
    constexpr uint16_t kNone = vantor::video::CGlobalMaterialParameterManager::kNoId;
    // Parameters the shaders do not have are skipped.
    if (const uint16_t id = globals.getParameterID("uSpotLightPos"); id != kNone) {
        globals.setParameterVector3(id, 0, eye);
    }
    if (const uint16_t id = globals.getParameterID("uSpotLightDir"); id != kNone) {
        globals.setParameterVector3(id, 0, FlashlightDirection(eye, target));
    }
    if (const uint16_t id = globals.getParameterID("uSpotLightScale"); id != kNone) {
        globals.setParameterFloat(id, 0, kSpotScale);
    }
    if (const uint16_t id = globals.getParameterID("uSpotColorFactor"); id != kNone) {
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        globals.setParameterVector4(id, 0, white);
    }
    // The texture is requested only when the shaders have a slot for it, and a failed load leaves
    // the parameter as it was.
    if (const uint16_t id = globals.getParameterID("SpotLightMap"); id != kNone) {
        if (vantor::Ptr<vantor::video::ITexture> texture = LoadGameTexture(kSpotTexture, false)) {
            // Clamping makes coordinates outside the map reuse its edge texels, so the light spot
            // is not tiled across the scene.
            for (uint32_t axis = 0; axis < 3; ++axis) {
                texture->setWrap(axis, vantor::video::ETW_CLAMP);
            }
            globals.setParameterTexture(id, 0, texture);
        }
    }
}

void PlayerComponent::UpdateFlashlight() {
    CLevel* level = GetLevel();
    if (level == nullptr || !level->IsFlashlightOn()) {
        return;
    }
    const CGameCamera* camera = level->GetCamera();
    vantor::CDevice* device = GetEngineDevice();
    vantor::video::IVideoDriver* driver = device != nullptr ? device->getVideoDriver() : nullptr;
    vantor::video::CGlobalMaterialParameterManager* globals =
        driver != nullptr ? driver->getGlobalMaterialParameterManager() : nullptr;
    // All links from the device to the camera node must exist before the dereference below. If one
    // is absent, the shader parameters keep their last values.
    if (camera == nullptr || !camera->GetCameraNode() || globals == nullptr) {
        return;
    }
    const vantor::scene::ICameraSceneNode& node = *camera->GetCameraNode();
    SetFlashlightParameters(*globals, node.getAbsolutePosition(), node.getTarget());
}

// --- Arms distortion ---------------------------------------------------------------------------------------

void PlayerComponent::SetDistortBlend(float target, int32_t ms) {
    m_distortBlendTarget = target;
    m_distortBlendTime = ms;
    if (ms < 1) {
        m_distortBlend = target;
    }
}

void PlayerComponent::SetArmsDistort(CGameObject* object) {
    const DeviceOptions* options = DeviceOptions::GetInstance();
    if (object == nullptr || options == nullptr || !options->postEffectsRefractedObjects) {
        return;
    }
    m_distortedObject = object->GetHandle();
    // Sets the start value immediately, so the effect does not begin from a blend left by an
    // earlier use.
    SetDistortBlend(kDistortStartBlend, 0);
    // The pack index is kept after the first successful load, so later calls skip loading and
    // marking. A failed load stays negative and is tried again next time.
    if (m_distortPack < 0) {
        m_distortPack = object->LoadMaterialPack(kDistortFile, kDistortMaterial, {});
        if (m_distortPack >= 0) {
            object->MarkMaterialPackNodes(m_distortPack);
        }
    }
    // A pack that could not be loaded leaves the arms as they are.
    if (m_distortPack >= 0) {
        // Must be read before the distortion pack is selected, since ClearArmsDistort puts this
        // pack back.
        m_previousPack = object->GetCurrentMaterialPack();
        object->SelectMaterialPack(m_distortPack, true);
    }
}

void PlayerComponent::StartArmsDistort(int32_t ms) {
    // With no weapon manager a null object is passed, which SetArmsDistort ignores. The counter
    // below is set in either case.
    SetArmsDistort(m_weapons ? m_weapons->GetCurrentWeaponObject() : nullptr);
    m_invisibilityCounter = ms;
}

void PlayerComponent::ClearArmsDistort() {
    // The object is reached through its handle, and a null result skips the restore while the
    // state below is still reset.
    CGameObject* object = m_distortedObject.Get();
    if (object != nullptr && m_previousPack >= 0) {
        object->SelectMaterialPack(m_previousPack, false);
    }
    m_previousPack = -1;
    // Forgotten, so that the frames stop driving the blend of a pack the object no longer wears.
    m_distortedObject = ObjectHandle();
}

void PlayerComponent::UpdateArmsDistort() {
    CGameObject* object = m_distortedObject.Get();
    if (object == nullptr || m_distortPack < 0) {
        return;
    }
    if (m_distortBlendTime > 0) {
        // Each update covers a quarter of the remaining distance. From -0.3 towards 1.0 the first
        // steps give 0.025 and then about 0.269. The step does not scale with frame time; the
        // timer only decides when the blend ends.
        m_distortBlend += (m_distortBlendTarget - m_distortBlend) * kDistortBlendStep;
        m_distortBlendTime -= PlayerFrameTime();
        if (m_distortBlendTime < 1) {
            // Quarter steps only approach the target, so the end of the timer sets it exactly.
            m_distortBlend = m_distortBlendTarget;
        }
    }
    // Sent on every update while the object is distorted, also after the blend has ended, so an
    // immediate change from SetDistortBlend reaches the material too.
    object->SetMaterialFloat(m_distortPack, "BlendFactor", m_distortBlend);
}
