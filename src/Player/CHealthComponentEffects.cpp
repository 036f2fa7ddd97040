// The health component's effects on its object: the three effect materials and their packs, the hit
// particle effect, the hurt point, the hurt flash with its paralysis, the death fade, the sounds and the
// per-frame timers.
#include "Player/CHealthComponent.h"

#include "GameThread/GameThreadState.h"
#include "Level/CLevel.h"
#include "Level/ILevelUi.h"
#include "Math/GameMath.h"
#include "Math/GameRandom.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentHealth.h"
#include "Player/CTargetableComponent.h"
#include "Player/TDamageInfo.h"
#include "Progress/CPlayerStats.h"
#include "Render/CPSEffect.h"
#include "Scene/NodeTransform.h"
#include "Sound/CSoundManager.h"

#include "vantor/CDevice.h"
#include "vantor/collada/CColladaDatabase.h"
#include "vantor/video/E_SHADER_PARAMETER_SEMANTIC.h"
#include "vantor/video/IVideoDriver.h"

#include <algorithm>

namespace {

// The named material of the scene database; null when a name is empty, the file does not open or the
// material is missing.
vantor::Ptr<vantor::video::CMaterial> BuildHealthEffectMaterial(const vantor::core::stringc& fileName,
                                                                const vantor::core::stringc& materialName) {
    if (fileName.empty() || materialName.empty()) {
        return nullptr;
    }
    const vantor::collada::CColladaDatabase database(fileName.c_str());
    if (database.getFile() == nullptr) {
        return nullptr;
    }
    vantor::CDevice* device = GetEngineDevice();
    return database.constructMaterial(device != nullptr ? device->getVideoDriver() : nullptr, materialName.c_str());
}

} // namespace

// Builds just the materials that are still null, so a repeated call keeps the finished ones and
// tries the failed ones again. OnSceneNodeLoaded turns them into packs and therefore needs this to
// have run first.
void CHealthComponent::BuildEffectMaterials() {
    const CComponentHealth* data = GetHealthData();
    if (data == nullptr) {
        return;
    }
    if (!m_hurtPointMaterial) {
        m_hurtPointMaterial = BuildHealthEffectMaterial(data->hurtPointFile, data->hurtPointMaterialName);
    }
    if (!m_deathFadeMaterial) {
        m_deathFadeMaterial = BuildHealthEffectMaterial(data->deathFadeFile, data->deathFadeMaterialName);
    }
    if (!m_flashMaterial) {
        m_flashMaterial = BuildHealthEffectMaterial(data->flashFile, data->flashMaterialName);
    }
}

// Adds one material pack per finished material. The test for a negative index prevents adding a
// pack twice, and a missing material leaves its index negative, which the effect code reads as "no
// such effect".
void CHealthComponent::OnSceneNodeLoaded() {
    if (m_hurtPointPack < 0 && m_hurtPointMaterial) {
        m_hurtPointPack = m_owner->AddMaterialPack(m_hurtPointMaterial, m_materialNodes);
    }
    if (m_deathFadePack < 0 && m_deathFadeMaterial) {
        m_deathFadePack = m_owner->AddMaterialPack(m_deathFadeMaterial, m_materialNodes);
    }
    if (m_flashPack < 0 && m_flashMaterial) {
        m_flashPack = m_owner->AddMaterialPack(m_flashMaterial, m_materialNodes);
    }
}

// Forgets the pack indices, which belong to the unloaded node, but keeps the materials, so the
// next OnSceneNodeLoaded can add them again.
void CHealthComponent::OnSceneNodeUnloaded() {
    m_hurtPointPack = -1;
    m_deathFadePack = -1;
    m_flashPack = -1;
    // A negative time means stopped, because UpdateTimers counts down only from 0 upwards.
    m_hurtPointTimeMs = -1;
    m_deathFadeTimeMs = -1;
}

// Without a device or driver the answer is false, which leads UpdateTimers to the shader parameter
// of the death fade.
bool CHealthComponent::IsFixedFunctionVideo() const {
    const vantor::CDevice* device = GetEngineDevice();
    const vantor::video::IVideoDriver* driver = device != nullptr ? device->getVideoDriver() : nullptr;
    return driver != nullptr && (driver->getProfileMask() & vantor::video::EDP_FIXED_FUNCTION_MASK) != 0;
}

// The lists are emptied first, so a repeated call does not add sounds twice. Without a sound
// manager or health data they stay empty, and PlayRandomSound then does nothing.
void CHealthComponent::ResolveSounds() {
    m_hurtSounds.clear();
    m_deathSounds.clear();
    m_headShotDeathSounds.clear();
    const CSoundManager* sound = CSoundManager::Get();
    const CComponentHealth* data = GetHealthData();
    if (sound == nullptr || data == nullptr) {
        return;
    }
    const auto resolve = [sound](const vantor::core::stringc& name, std::vector<int32_t>& ids) {
        // An empty or unknown name gives a negative id and is left out, so PlayRandomSound can use
        // what it draws without a check.
        const int32_t id = name.empty() ? -1 : sound->GetSoundId(name.c_str());
        if (id >= 0) {
            ids.push_back(id);
        }
    };
    for (const CContainerSounds& file : data->hurtSoundFiles) {
        resolve(file.file, m_hurtSounds);
    }
    for (const CContainerSounds_& file : data->deathSoundFiles) {
        resolve(file.file, m_deathSounds);
    }
    for (const CContainerSounds__& file : data->headShotDeathSoundFiles) {
        resolve(file.file, m_headShotDeathSounds);
    }
}

void CHealthComponent::PlayRandomSound(const std::vector<int32_t>& sounds) const {
    // An empty list would leave no valid index to draw.
    if (sounds.empty()) {
        return;
    }
    const int32_t id = sounds[static_cast<size_t>(RandomInt(static_cast<int>(sounds.size())))];
    if (CSoundManager* sound = CSoundManager::Get()) {
        sound->PlaySound3D(id, m_owner->GetPosition(), -1, 0);
    }
}

// --- Hit effect and hurt point ---------------------------------------------------------------------------

void CHealthComponent::PlayHitEffect(const TDamageInfo& damage) const {
    const CComponentHealth* data = GetHealthData();
    CLevel* level = GetLevel();
    if (damage.hitEffectType == kNoHitEffectType || damage.hitEffectType < 0 || data == nullptr || level == nullptr) {
        return;
    }
    // The same type can have different entries for a living and a dead object; the first entry
    // that fits both type and state is used.
    const bool dead = IsDead();
    for (const CContainerBulletEffect& entry : data->hitEffects) {
        if (entry.type != damage.hitEffectType || !(dead ? entry.whenDead : entry.whenAlive)) {
            continue;
        }
        if (CPSEffect* effect = level->AcquireEffect(entry.effect.c_str())) {
            // The effect points along the line from effectOrigin to the hit point, away from where
            // the hit came from.
            vantor::core::vector3df direction = damage.hitPoint - damage.hit.effectOrigin;
            // If both points coincide there is no direction, and a zero vector cannot be
            // normalised.
            if (direction.getLengthSQ() > 0.0f) {
                direction.normalize();
            }
            effect->SetPosition(damage.hitPoint);
            // Turns the effect's +Z axis onto the direction of the hit.
            effect->SetRotation(RotationBetween({0.0f, 0.0f, 1.0f}, direction));
        }
        // The search ends at the first fitting entry, even if no effect could be acquired for it.
        return;
    }
}

// In a session a running hurt flash blocks the hurt point; in single player it does not.
bool CHealthComponent::MayStartHurtPoint() const {
    return m_hurtPointPack >= 0 && m_hurtPointEnabled && (Session() == nullptr || m_flashTimeMs < 0);
}

// Uses m_hurtPointPack without testing it, so MayStartHurtPoint has to hold before the call. A new
// hit restarts the effect at its full time.
void CHealthComponent::StartHurtPoint(const TDamageInfo& damage) {
    m_owner->SelectMaterialPack(m_hurtPointPack, false);
    // Clears the state of an earlier hit, so UpdateTimers follows the node only if this hit
    // attaches it.
    m_hurtPointAttached = false;
    const auto* targetable = dynamic_cast<const CTargetableComponent*>(m_owner->GetComponent(COMPONENT_TARGETABLE));
    if (targetable != nullptr && targetable->HasRagdoll()) {
        if (const vantor::Ptr<vantor::scene::ISceneNode> body = targetable->GetRagdollBodyNode(damage.hit.bodyIndex)) {
            // The node may still hang on the body of an earlier hit, so it is detached before it
            // goes under the new one. As a child of the body it moves along with the ragdoll.
            m_hurtPointNode->remove();
            body->addChild(m_hurtPointNode);
            vantor::core::matrix4 placement;
            placement.setTranslation(damage.hitPoint);
            m_hurtPointNode->setAbsoluteTransformation(placement);
            m_hurtPointAttached = true;
        }
    }
    const vantor::core::vector3df& point = damage.hitPoint;
    m_owner->SetMaterialVector(m_hurtPointPack, "HurtPoint", point.X, point.Y, point.Z);
    // The same value UpdateTimers uses for a factor of 0, so the effect starts from its weakest
    // point.
    m_owner->SetMaterialFloat(m_hurtPointPack, "HurtDistanceInv", 100.0f);
    m_hurtPointTimeMs = kHurtPointMs;
}

// Rises from 0 to 1 over the first half of the time and falls back over the second. With three
// quarters of kHurtPointMs left it gives about 0.5, with half left 1, and with a quarter left
// about 0.5 again.
float CHealthComponent::HurtPointFactor(int32_t timeLeftMs) {
    constexpr int32_t kHalf = kHurtPointMs / 2;
    // Also catches a timer that the last frame has taken below zero.
    if (timeLeftMs <= 0 || timeLeftMs >= kHurtPointMs) {
        return 0.0f;
    }
    const int32_t fromEdge = timeLeftMs <= kHalf ? timeLeftMs : kHurtPointMs - timeLeftMs;
    return static_cast<float>(fromEdge) / static_cast<float>(kHalf);
}

// Switching off ends a running hurt point at once and goes back to the flash pack if the hurt
// effect is active, otherwise to pack 0. Switching on just permits later hits to start one.
void CHealthComponent::SetHurtPointEnabled(bool enabled) {
    m_hurtPointEnabled = enabled;
    if (!enabled && m_hurtPointTimeMs >= 0) {
        m_hurtPointTimeMs = -1;
        m_owner->SelectMaterialPack(IsHurtEffectActive() && m_flashPack >= 0 ? m_flashPack : 0, false);
    }
}

// --- Hurt flash and paralysis ------------------------------------------------------------------------------

void CHealthComponent::ToggleParalysis() {
    // The flash timer doubles as the state of the toggle: negative means the flash is not running,
    // so this call starts it, and otherwise the call ends it.
    if (m_flashTimeMs < 0) {
        // The start passes false, and the ends here, in SetInvulnerable and in the single-player
        // branch of UpdateTimers pass true; these calls have to stay paired.
        m_owner->SetParalyzed(false);
        m_flashTimeMs = GetHealthData() != nullptr ? GetHealthData()->flashDuration : 0;
        if (m_flashPack >= 0) {
            m_owner->SelectMaterialPack(m_flashPack, false);
            // The value UpdateTimers computes with the full duration left, so the first frame
            // continues without a jump.
            m_owner->SetMaterialVector2(m_flashPack, "TexFactor", 0.0f, -0.5f);
        }
        return;
    }
    m_owner->SetParalyzed(true);
    m_owner->SelectMaterialPack(0, false);
    m_flashTimeMs = -1;
}

// Switching on also ends a running flash and selects pack 0; switching off changes nothing but the
// flag.
void CHealthComponent::SetInvulnerable(bool invulnerable) {
    m_invulnerable = invulnerable;
    if (invulnerable && m_flashTimeMs >= 0) {
        m_flashTimeMs = -1;
        m_owner->SetParalyzed(true);
        m_owner->SelectMaterialPack(0, false);
    }
}

void CHealthComponent::SetHurtFlash(bool on) {
    // The player's hurt state ends: the HUD's damage overlay may play out.
    if (CLevel* level = GetLevel();
        !on && level != nullptr && level->GetUi() != nullptr && level->GetPlayer() == m_owner) {
        level->GetUi()->ReleaseHudDamage();
    }
    // The session's record is updated before the pack is tested, so it is right even for an object
    // without a flash material.
    if (GameMpManager* session = Session()) {
        if (MpPlayer* player = session->GetMpPlayerForObject(m_owner)) {
            player->flashing = on;
        }
    }
    if (m_flashPack < 0) {
        return;
    }
    if (on) {
        m_owner->SelectMaterialPack(0, false);
        // Stops the hurt point, whose end in UpdateTimers would otherwise select a pack while the
        // flash is showing.
        m_hurtPointTimeMs = -1;
        m_flashTimeMs = GetHealthData() != nullptr ? GetHealthData()->flashDuration : 0;
        m_owner->SelectMaterialPack(m_flashPack, false);
        m_owner->SetMaterialVector2(m_flashPack, "TexFactor", 0.0f, -0.5f);
        return;
    }
    m_flashTimeMs = -1;
    m_owner->SelectMaterialPack(0, false);
}

// --- Death fade --------------------------------------------------------------------------------------------

void CHealthComponent::StartDeathFade() {
    // Without a fade pack no timer would run to complete the death, so it is finished at once, and
    // the sound below is not played.
    if (m_deathFadePack < 0) {
        FinishDeath();
        return;
    }
    const CComponentHealth* data = GetHealthData();
    CSoundManager* sound = CSoundManager::Get();
    if (sound != nullptr && data != nullptr && !data->deathSoundFile.empty()) {
        sound->PlaySound3DByName(data->deathSoundFile.c_str(), m_owner->GetPosition(), -1);
    }
    m_owner->SelectMaterialPack(m_deathFadePack, false);
    // Matches the formula in UpdateTimers, which gives 0.3 - 1500 / 3000 = -0.2 with 1500 ms left.
    m_owner->SetMaterialFloat(m_deathFadePack, "BlendFactor", -0.2f);
    m_deathFadeTimeMs = kDeathFadeMs;
}

// --- Per frame ---------------------------------------------------------------------------------------------

void CHealthComponent::Update(int elapsedMs) {
    // A drop is pending only while the time is at least 1; 0 means none is due, so the drop
    // happens once.
    if (Session() == nullptr && m_powerUpDropTimeMs >= 1) {
        m_powerUpDropTimeMs -= elapsedMs;
        if (m_powerUpDropTimeMs <= 0) {
            m_powerUpDropTimeMs = 0;
            DropPowerUp();
        }
    }
    if (IsLocalPlayer()) {
        if (CPlayerStats* stats = CPlayerStats::Get()) {
            // With a maximum of 100, health below 10 arms the achievement and health of exactly
            // 100 triggers it; values between do neither.
            if (m_health < 0.1f * m_maxHealth) {
                stats->ArmAchievement68();
            } else if (m_health == m_maxHealth) {
                stats->TriggerAchievement68();
            }
        }
    }
    UpdateTimers(elapsedMs);
}

// Runs four independent countdowns: flash, hurt cooldown, hurt point and death fade. Each counts
// while it is at least 0 and has ended once it is negative.
void CHealthComponent::UpdateTimers(int elapsedMs) {
    const bool inSession = Session() != nullptr;
    const int32_t flashDuration = GetHealthData() != nullptr ? GetHealthData()->flashDuration : 0;
    if (m_flashTimeMs >= 0) {
        m_flashTimeMs -= elapsedMs;
        // Without health data the duration is 0, and the division below must not run.
        if (m_flashPack >= 0 && flashDuration > 0) {
            // Moves from -0.5 to 0.5 over the flash. With a duration of 400 ms, 400 left gives
            // -0.5, 200 gives 0 and 0 gives 0.5.
            m_owner->SetMaterialVector2(m_flashPack, "TexFactor", 0.0f,
                                        0.5f - static_cast<float>(m_flashTimeMs) / static_cast<float>(flashDuration));
        }
        if (m_flashTimeMs < 0) {
            if (inSession) {
                // In a session the flash repeats until SetHurtFlash (false).
                m_flashTimeMs = flashDuration;
            } else {
                m_owner->SetParalyzed(true);
                m_owner->SelectMaterialPack(0, false);
            }
        }
    }

    if (m_hurtCooldownMs >= 0) {
        m_hurtCooldownMs -= elapsedMs;
    }

    // In a session the hurt point pauses while the flash runs; in single player both count down
    // together.
    if (m_hurtPointTimeMs >= 0 && (!inSession || m_flashTimeMs < 0)) {
        m_hurtPointTimeMs -= elapsedMs;
        if (m_hurtPointPack >= 0) {
            const float factor = HurtPointFactor(m_hurtPointTimeMs);
            // The inverse of half the factor: a factor of 1 gives 2 and one of 0.5 gives 4. At 0
            // the fixed 100 avoids a division by zero.
            m_owner->SetMaterialFloat(m_hurtPointPack, "HurtDistanceInv",
                                      factor > 0.0f ? 1.0f / (factor * 0.5f) : 100.0f);
            if (m_hurtPointAttached) {
                // The ragdoll body may have moved since the last frame, so the node's absolute
                // transform is refreshed before its position is read.
                UpdateNodeAbsoluteTransform(m_hurtPointNode.get());
                const vantor::core::vector3df point = m_hurtPointNode->getAbsolutePosition();
                m_owner->SetMaterialVector(m_hurtPointPack, "HurtPoint", point.X, point.Y, point.Z);
            }
        }
        if (m_hurtPointTimeMs < 0) {
            m_owner->SelectMaterialPack(IsHurtEffectActive() && m_flashPack >= 0 ? m_flashPack : 0, false);
        }
    }

    if (m_deathFadeTimeMs >= 0) {
        m_deathFadeTimeMs -= elapsedMs;
        // The last frame usually takes the timer below zero; the clamp makes the fade end exactly
        // at its final value.
        const float timeLeft = static_cast<float>(std::max(m_deathFadeTimeMs, 0));
        if (m_deathFadePack >= 0) {
            // A fixed-function driver fades through the alpha of the diffuse colour, from 1 to 0;
            // others get a BlendFactor that rises to 0.3.
            if (IsFixedFunctionVideo()) {
                m_owner->SetMaterialColorBySemantic(m_deathFadePack, vantor::video::ESPS_DIFFUSE_COLOR,
                                                    vantor::video::SColorf(1.0f, 1.0f, 1.0f, timeLeft / kDeathFadeMs));
            } else {
                m_owner->SetMaterialFloat(m_deathFadePack, "BlendFactor", 0.3f - timeLeft / 3000.0f);
            }
        }
        // Reached once per fade, since the timer is now negative and the outer test fails until
        // StartDeathFade sets it again.
        if (m_deathFadeTimeMs < 0) {
            FinishDeath();
        }
    }
}
