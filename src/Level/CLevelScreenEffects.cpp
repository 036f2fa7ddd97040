// The level's timed screen effects on the post-effect manager, the screen fade and the slow-motion kinds with
// the game's time-scale ramp.

#include "Anim/CAnimationComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Device/DeviceOptions.h"
#include "Level/CLevel.h"
#include "Level/ILevelHost.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"
#include "Render/CPostEffectManager.h"
#include "Render/PostEffects/CPostEffectColorLevels.h"
#include "Render/PostEffects/CPostEffectFlash.h"
#include "Render/PostEffects/CPostEffectGray.h"
#include "Render/PostEffects/CPostEffectHudModel.h"
#include "Render/PostEffects/CPostEffectHurt.h"
#include "Render/PostEffects/CPostEffectPhoto.h"
#include "Render/PostEffects/CPostEffectSepia.h"
#include "Render/PostEffects/CPostEffectShockWave.h"
#include "Sound/CSoundManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

using Manager = CPostEffectManager;

// The post effects the screen effects drive.
constexpr int32_t kPulseEffect = 2;
constexpr int32_t kGrayEffect = 13;
constexpr int32_t kHurtEffect = 14;
constexpr int32_t kSepiaEffect = 15;
constexpr int32_t kColorLevelsEffect = 16;
// Stands in for a negative duration of the hurt effect, in milliseconds.
constexpr float kHurtDefaultDurationMs = 1000.0f;
// The hurt intensity at the first frame; it falls in a straight line to 0 over the duration.
constexpr float kHurtStrength = 0.2f;

// Bit n of the device profile's effect mask allows screen effect type n and post effect n; nothing past bit 31
// (and nothing at all without a profile).
bool EffectMaskAllows(int32_t bit) {
    const DeviceOptions* profile = DeviceOptions::GetInstance();
    // The range test comes before the shift, since shifting a 32-bit value by a negative count or
    // by 32 and more is undefined. The idle type -1 is refused here too.
    return bit >= 0 && bit < 32 && profile != nullptr && (profile->postEffects & (1u << bit)) != 0;
}

// Null when the manager has no effect under the id or when it is of another class, so callers test
// the result before they write parameters.
template <class T> T* EffectAs(Manager& manager, int32_t id) {
    return dynamic_cast<T*>(manager.GetEffect(id));
}

void PlayScreenEffectSound(const char* name) {
    if (CSoundManager* sound = CSoundManager::Get()) {
        sound->PlaySoundByName(name, -1, 0);
    }
}

// Enables the effect in the frame its screen effect starts (elapsed 0).
void EnableAtStart(Manager& manager, int32_t id, int32_t elapsedMs) {
    // UpdatePostEffect adds the frame's time after its switch, so the first update after a start
    // sees exactly 0 here.
    if (elapsedMs == 0) {
        manager.EnableEffect(id);
    }
}

} // namespace

// The length of the fade in seconds, while the effect record counts in milliseconds. It is static,
// so it is shared by all levels and is not part of the record.
float CLevel::s_fadeDuration = 0.0f;

// Only fills in the record, which holds one screen effect at a time. The manager's effect is
// enabled by the first UpdatePostEffect, which finds the time at 0. A type the device profile
// forbids leaves the record as it was.
void CLevel::StartPostEffect(int32_t type, float durationMs) {
    if (Manager::FindInstance() == nullptr || !EffectMaskAllows(type)) {
        return;
    }
    m_postEffect.type = type;
    m_postEffect.timeMs = 0;
    m_postEffect.duration = durationMs;
}

void CLevel::StartFade(int32_t durationMs) {
    // Without a post-effect manager the fade runs on the overlay, with the same duration in
    // milliseconds.
    if (Manager::FindInstance() == nullptr) {
        m_overlayFade = {durationMs, durationMs, 255};
        return;
    }
    // The running effect is switched off before its record is overwritten; afterwards no update
    // would know which effect to disable.
    if (m_postEffect.type != -1) {
        StopPostEffect();
    }
    s_fadeDuration = static_cast<float>(durationMs) * 0.001f;
    if (EffectMaskAllows(kScreenEffectFade)) {
        // The -1 is a filler: the fade branch of UpdatePostEffect reads s_fadeDuration and not the
        // record's duration.
        m_postEffect = {kScreenEffectFade, 0, -1.0f};
    }
}

void CLevel::StopPostEffect() {
    Manager* manager = Manager::FindInstance();
    if (manager == nullptr) {
        return;
    }
    // With type -1 UpdatePostEffect returns at once. DisableAll reaches past the record's own
    // effect, so a power slow motion that is still running has to enable its HUD effect again,
    // which UpdatePowerSlowMotion does.
    m_postEffect.type = -1;
    manager->DisableAll();
}

// Shifts the image along half a sine wave: the offset starts at 0, peaks half-way and is back at 0
// at the end. Kind 1 lasts 1.5 s and peaks at 0.01 after 0.75 s; any other kind lasts 0.5 s and
// peaks at 0.008 after 0.25 s. The caller passes the time since the start, not the frame's step.
void CLevel::PulseEffect(float seconds, int32_t kind) {
    Manager* manager = Manager::FindInstance();
    if (manager == nullptr || !EffectMaskAllows(kPulseEffect)) {
        return;
    }
    const float duration = kind == 1 ? 1.5f : 0.5f;
    const float strength = kind == 1 ? 0.01f : 0.008f;
    if (seconds == 0.0f) {
        manager->EnableEffect(kPulseEffect);
    }
    if (auto* photo = EffectAs<CPostEffectPhoto>(*manager, kPulseEffect)) {
        const float offset = std::sin(seconds / duration * std::numbers::pi_v<float>) * strength;
        photo->offsetX = offset;
        photo->offsetY = offset;
    }
    if (duration <= seconds) {
        manager->DisableEffect(kPulseEffect);
    }
}

// Draws the running effect at the time reached so far and then advances that time. Two mask bits
// must be set for most branches to show something: the screen effect's type, tested here, and the
// post effect it drives, tested in the branch.
void CLevel::UpdatePostEffect(int32_t elapsedMs) {
    Manager* manager = Manager::FindInstance();
    const int32_t type = m_postEffect.type;
    if (manager == nullptr || type == -1 || !EffectMaskAllows(type)) {
        return;
    }
    const int32_t elapsed = m_postEffect.timeMs;
    // The same time in two units: 1500 ms gives t = 1.5 and e = 1500. Durations held in the
    // records are compared with e, the fade's length with t.
    const float t = static_cast<float>(elapsed) * 0.001f;
    const float e = static_cast<float>(elapsed);
    const float duration = m_postEffect.duration;
    switch (type) {
    case 0:
    case 1:
        PulseEffect(t, type);
        break;
    case kScreenEffectFade:
        if (EffectMaskAllows(Manager::EPE_FLASH)) {
            // A fade of no duration turns the effect on and off in the same frame.
            EnableAtStart(*manager, Manager::EPE_FLASH, elapsed);
            if (s_fadeDuration != 0.0f) {
                if (auto* flash = EffectAs<CPostEffectFlash>(*manager, Manager::EPE_FLASH)) {
                    // Runs from -1 at the start to 1 at the end. For a fade of 0.5 s, t = 0.25
                    // gives 2 * 0.25 / 0.5 - 1 = 0. The test above keeps a zero length out of the
                    // division.
                    const float threshold = 2.0f * t / s_fadeDuration - 1.0f;
                    std::fill(flash->threshold, flash->threshold + 3, threshold);
                }
            }
            if (s_fadeDuration <= t) {
                manager->DisableEffect(Manager::EPE_FLASH);
            }
        }
        break;
    // Types 3 and 6 have no timed end in this method: once enabled they stay on until something
    // else disables them, such as StopPostEffect.
    case 3:
        if (EffectMaskAllows(Manager::EPE_DEPTH_OF_FIELD)) {
            EnableAtStart(*manager, Manager::EPE_DEPTH_OF_FIELD, elapsed);
        }
        break;
    case 6:
        if (EffectMaskAllows(Manager::EPE_RADIAL_BLUR)) {
            EnableAtStart(*manager, Manager::EPE_RADIAL_BLUR, elapsed);
        }
        break;
    case 7:
        if (EffectMaskAllows(Manager::EPE_SHOCK_WAVE)) {
            EnableAtStart(*manager, Manager::EPE_SHOCK_WAVE, elapsed);
            if (auto* wave = EffectAs<CPostEffectShockWave>(*manager, Manager::EPE_SHOCK_WAVE)) {
                wave->timeFactor = t;
            }
            // The wave lasts one second whatever duration the record holds.
            if (t >= 1.0f) {
                manager->DisableEffect(Manager::EPE_SHOCK_WAVE);
            }
        }
        break;
    case kScreenEffectGray:
        if (EffectMaskAllows(kGrayEffect)) {
            // A duration of 0 counts as over: the grey stands at its end at once.
            float r = m_grayEffect.duration != 0.0f ? e / m_grayEffect.duration : 1.0f;
            // Without fadeIn the same ramp runs backwards: 250 ms into 1000 ms gives 0.25 when
            // fading in and 0.75 otherwise.
            if (!m_grayEffect.fadeIn) {
                r = 1.0f - r;
            }
            EnableAtStart(*manager, kGrayEffect, elapsed);
            if (auto* gray = EffectAs<CPostEffectGray>(*manager, kGrayEffect)) {
                // The time keeps counting after the duration, and the effect is not disabled here,
                // so the clamp is what holds the grey at its final value.
                gray->timeFactor = std::clamp(r, 0.0f, 1.0f);
                gray->color_add = {m_grayEffect.tint[0], m_grayEffect.tint[1], m_grayEffect.tint[2]};
            }
        }
        break;
    case kScreenEffectHurt:
        if (EffectMaskAllows(kHurtEffect)) {
            const float d = duration < 0.0f ? kHurtDefaultDurationMs : duration;
            EnableAtStart(*manager, kHurtEffect, elapsed);
            if (auto* hurt = EffectAs<CPostEffectHurt>(*manager, kHurtEffect)) {
                // With the default 1000 ms, 250 ms gives (1 - 0.25) * 0.2 = 0.15. A duration of 0
                // skips the division and is over in its first frame, because the test below
                // already holds at time 0.
                hurt->intensity = d != 0.0f ? (1.0f - e / d) * kHurtStrength : 0.0f;
            }
            if (d <= e) {
                manager->DisableEffect(kHurtEffect);
            }
        }
        break;
    case kScreenEffectSepia:
        if (EffectMaskAllows(kSepiaEffect)) {
            const float r = m_sepiaEffect.duration != 0.0f ? e / m_sepiaEffect.duration : 1.0f;
            auto* sepia = EffectAs<CPostEffectSepia>(*manager, kSepiaEffect);
            // Fading out does not enable the effect, so it works on a sepia that is already on,
            // and at the end it disables it and frees the record. Fading in enables it and then
            // leaves it on at full strength.
            if (m_sepiaEffect.fadeOut) {
                if (sepia != nullptr) {
                    sepia->timeFactor = std::clamp(1.0f - r, 0.0f, 1.0f);
                }
                if (m_sepiaEffect.duration <= e) {
                    manager->DisableEffect(kSepiaEffect);
                    m_postEffect.type = -1;
                }
            } else {
                if (sepia != nullptr) {
                    sepia->timeFactor = std::clamp(r, 0.0f, 1.0f);
                }
                if (e <= 0.0f) {
                    manager->EnableEffect(kSepiaEffect);
                }
            }
        }
        break;
    case kScreenEffectColorLevels:
        if (EffectMaskAllows(kColorLevelsEffect)) {
            auto* levels = EffectAs<CPostEffectColorLevels>(*manager, kColorLevelsEffect);
            if (levels != nullptr) {
                // The neutral levels are written every frame and the steps below overwrite the
                // white level while the ramp runs. The frame that ends the effect therefore leaves
                // it neutral.
                levels->blackColor = 0.0f;
                levels->whiteColor = 1.0f;
            }
            if (elapsed == 0) {
                manager->EnableEffect(kColorLevelsEffect);
                if (levels != nullptr) {
                    levels->whiteColor = 0.1f;
                }
            } else if (e > duration) {
                manager->DisableEffect(kColorLevelsEffect);
                m_postEffect.type = -1;
            } else if (levels != nullptr) {
                // Maps the elapsed share onto 0.1 to 1, continuing from the first frame's 0.1:
                // half-way gives 0.5 * 0.9 + 0.1 = 0.55.
                const float ramp = duration != 0.0f ? e / duration * 0.9f + 0.1f : 1.0f;
                levels->whiteColor = std::min(1.0f, std::max(0.1f, ramp));
            }
        }
        break;
    case kScreenEffectHeatHaze:
        UpdateHeatHaze(elapsedMs);
        break;
    default:
        // Type 4 runs its time but shows nothing, as do 5 and 13 to 31.
        break;
    }
    // Must stay after the switch: advancing first would hide time 0 from the branches, and they
    // enable their effects at that time. A branch that has just set the type to -1 loses nothing,
    // as a new start resets the time.
    m_postEffect.timeMs += elapsedMs;
}

// --- Slow motion -------------------------------------------------------------------------------------------

void CLevel::EnterSlowMotion(uint32_t kind) {
    Manager* manager = Manager::FindInstance();
    if (manager == nullptr) {
        return;
    }
    m_slowMotionKinds |= kind;
    if (kind == kSlowMotionPower) {
        // A second power while the effect runs only re-adds the kind: the running ramp goes on.
        if (!manager->IsEffectEnabled(Manager::EPE_HUD_SLOW_MOTION)) {
            SetHudEffectState(Manager::EPE_HUD_SLOW_MOTION, 0, 0);
            manager->EnableEffect(Manager::EPE_HUD_SLOW_MOTION);
            PlayScreenEffectSound("sfx_enter_slowmotion.wav");
        }
    } else if (kind == kSlowMotionHurtFlash) {
        // The kind was already added above, even when the cooldown refuses a new flash;
        // UpdateHurtFlash removes it again once it reads state 1.
        if (m_hurtFlashCooldownMs > 0) {
            return;
        }
        m_hurtFlashCooldownMs = kHurtFlashCooldownMs;
        if (manager->IsEffectEnabled(Manager::EPE_HUD_DAMAGE)) {
            SetHudEffectState(Manager::EPE_HUD_DAMAGE, 0, 1);
        } else {
            SetHudEffectState(Manager::EPE_HUD_DAMAGE, 0, 0);
            manager->EnableEffect(Manager::EPE_HUD_DAMAGE);
        }
    }
}

void CLevel::UpdateSlowMotion(int32_t elapsedMs) {
    // Counts down before the early return, so the cooldown also runs out while no kind is active.
    // It may end below 0: 10 ms left and a 16 ms frame give -6, which EnterSlowMotion takes as
    // over.
    if (m_hurtFlashCooldownMs >= 1) {
        m_hurtFlashCooldownMs -= elapsedMs;
    }
    if (Manager::FindInstance() == nullptr || m_slowMotionKinds == 0) {
        return;
    }
    if ((m_slowMotionKinds & kSlowMotionPower) != 0) {
        UpdatePowerSlowMotion(elapsedMs);
    }
    if ((m_slowMotionKinds & kSlowMotionHurtFlash) != 0) {
        UpdateHurtFlash(elapsedMs);
    }
}

// The HUD object's state machine is the clock of the ramp. The object is updated first, then its
// state and animation progress are read and turned into a time scale, so the scale follows this
// frame's animation. The scale is a local copy that takes effect through SetTimeScale at the end.
void CLevel::UpdatePowerSlowMotion(int32_t elapsedMs) {
    Manager* manager = Manager::FindInstance();
    ILevelHost* host = GetLevelHost();
    UpdateHudEffectObject(Manager::EPE_HUD_SLOW_MOTION, elapsedMs);
    float progress = 0.0f;
    const int32_t state = GetHudEffectState(Manager::EPE_HUD_SLOW_MOTION, progress);
    ILevelHost::STimeScale scale = host != nullptr ? host->GetTimeScale() : ILevelHost::STimeScale{};
    switch (state) {
    case 0: // entering
        // With start 1.0 and target 0.4, progress 0.5 gives 1.0 + 0.5 * (0.4 - 1.0) = 0.7.
        scale.current = scale.start + progress * (scale.target - scale.start);
        break;
    case 1: // holding
        scale.current = scale.target;
        // The held speed becomes the start of the way back, so leaving begins from the slow speed
        // without a jump.
        scale.start = scale.current;
        break;
    case 2: // leaving: the way back to normal speed starts once, with its sound
        // The target doubles as the mark that leaving has begun: once it is 1 the sound is not
        // played again, while the scale goes on rising from start.
        if (scale.target != 1.0f) {
            scale.target = 1.0f;
            PlayScreenEffectSound("sfx_exit_slowmotion.wav");
        }
        scale.current = scale.start + progress * (scale.target - scale.start);
        break;
    case 3: // done
        scale.bulletTimeLeftMs = 0;
        // With the kind removed, UpdateSlowMotion no longer calls this method until a new power is
        // entered.
        m_slowMotionKinds &= ~kSlowMotionPower;
        manager->DisableEffect(Manager::EPE_HUD_SLOW_MOTION);
        break;
    default:
        break;
    }
    if (host != nullptr) {
        host->SetTimeScale(scale);
    }
    // Something switched the effect off mid-run (a checkpoint load, a stop of every effect): it starts again.
    if (state >= 0 && state <= 2 && EffectMaskAllows(Manager::EPE_HUD_SLOW_MOTION) &&
        !manager->IsEffectEnabled(Manager::EPE_HUD_SLOW_MOTION)) {
        // State 3, which has just disabled the effect, and -1, which means no HUD object or state
        // set, lie outside the tested range, so a finished run is not started again here.
        SetHudEffectState(Manager::EPE_HUD_SLOW_MOTION, 0, 0);
        manager->EnableEffect(Manager::EPE_HUD_SLOW_MOTION);
    }
}

void CLevel::UpdateHurtFlash(int32_t elapsedMs) {
    UpdateHudEffectObject(Manager::EPE_HUD_DAMAGE, elapsedMs);
    float progress = 0.0f;
    if (GetHudEffectState(Manager::EPE_HUD_DAMAGE, progress) == 1) {
        m_slowMotionKinds &= ~kSlowMotionHurtFlash;
        // The manager needs no test: state 1 can only be read through an effect the manager
        // returned.
        Manager::FindInstance()->DisableEffect(Manager::EPE_HUD_DAMAGE);
    }
}

// --- The HUD effects' objects --------------------------------------------------------------------------------

namespace {

// Goes from the effect's stored handle number to the object on each call and keeps no pointer
// between frames. Null when the manager, the effect or the object is not there, or the effect is
// not a HUD model.
CGameObject* HudEffectObject(int32_t effectId) {
    Manager* manager = Manager::FindInstance();
    auto* effect = manager != nullptr ? dynamic_cast<CPostEffectHudModel*>(manager->GetEffect(effectId)) : nullptr;
    return effect != nullptr ? ObjectHandle::FromNumber(effect->GetHudObjectHandle()).Get() : nullptr;
}

CStatesSetComponent* HudEffectStates(int32_t effectId) {
    CGameObject* object = HudEffectObject(effectId);
    return object != nullptr ? dynamic_cast<CStatesSetComponent*>(object->GetComponent(COMPONENT_STATE_SET))
                             : nullptr;
}

} // namespace

void CLevel::SetHudEffectState(int32_t effectId, int32_t state, uint32_t flags) {
    if (CStatesSetComponent* states = HudEffectStates(effectId)) {
        states->SetState(0, state, flags, -1);
    }
}

void CLevel::UpdateHudEffectObject(int32_t effectId, int32_t elapsedMs) {
    if (CGameObject* object = HudEffectObject(effectId)) {
        object->Update(elapsedMs);
    }
}

// Returns -1 with progress 0 when there is no object or state set. UpdatePowerSlowMotion has no
// case for -1, so it then writes the time scale back unchanged.
int32_t CLevel::GetHudEffectState(int32_t effectId, float& progress) const {
    progress = 0.0f;
    CGameObject* object = HudEffectObject(effectId);
    auto* states =
        object != nullptr ? dynamic_cast<CStatesSetComponent*>(object->GetComponent(COMPONENT_STATE_SET)) : nullptr;
    if (states == nullptr) {
        return -1;
    }
    if (auto* animation = dynamic_cast<CAnimationComponent*>(object->GetComponent(COMPONENT_ANIMATED))) {
        const int32_t length = animation->GetLength(0);
        // The share of the current animation already played: 300 of 1200 gives 0.25. An empty
        // animation counts as 0 instead of dividing by zero.
        progress = length > 0 ? static_cast<float>(animation->GetTime(0)) / static_cast<float>(length) : 0.0f;
    }
    return states->GetCurrentState(0);
}
