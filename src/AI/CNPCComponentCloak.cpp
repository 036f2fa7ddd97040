// The soldier's cloak: it fades out behind a material of its own when hurt enough, stays invisible for a while
// (or as long as something holds it), fades back in and waits a cool-down before it may cloak again. A script's
// forced cloak is invisible at once and only the script ends it.
#include "AI/CNPCComponent.h"

#include "AI/CAIComponent.h"
#include "AI/CloakBlend.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CCharacterShadowPlaneComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentNPC.h"
#include "Player/CHealthComponent.h"
#include "Sound/CSoundManager.h"

namespace {

// Timer of the time left invisible.
constexpr int kInvisibleTimer = 19;
// The recent damage the cloak looks at, and the share of the threshold that makes the NPC cloak.
constexpr int32_t kCloakDamageWindowMs = 5000;
constexpr float kCloakTriggerShare = 0.8f;
// The commands that tell peers of a cloak starting (with the forced flag) and ending.
constexpr int32_t kNpcCommandCloakOn = 28;
constexpr int32_t kNpcCommandCloakOff = 29;

// The blob shadow shows only while the NPC is visible.
void ShowShadow(CGameObject& owner, bool shown) {
    if (auto* shadow = static_cast<CCharacterShadowPlaneComponent*>(
            owner.GetComponent(CCharacterShadowPlaneComponent::kTypeId))) {
        shadow->SetInitialised(shown);
    }
}

void PlayCloakSound(const CGameObject& owner, const vantor::core::stringc& name) {
    CSoundManager* sound = CSoundManager::Get();
    if (sound != nullptr && name.size() > 0) {
        sound->PlaySound3DByName(name.c_str(), owner.GetPosition(), -1);
    }
}

} // namespace

void CNPCComponent::RollInvisibleTime() {
    if (m_ai != nullptr) {
        m_timers[kInvisibleTimer] = RandomTimerValue(m_ai->GetInvisibleTimeMin(), m_ai->GetInvisibleTimeMax());
    }
}

void CNPCComponent::StartCooldown() {
    if (m_ai != nullptr) {
        m_timers[kCloakTimer] = m_ai->GetCloakCooldown();
    }
}

void CNPCComponent::StartCloak(bool forced) {
    if (m_cloakMaterialPack < 0 || m_cloakState == CLOAK_INVISIBLE || (m_cloakState == CLOAK_FADING_OUT && !forced)) {
        return;
    }
    ShowShadow(*m_owner, false);
    if (const CComponentNPC* data = GetNpcData()) {
        PlayCloakSound(*m_owner, data->cloakOnSound);
    }
    if (m_cloakState == CLOAK_VISIBLE) {
        m_owner->SelectMaterialPack(m_cloakMaterialPack, true);
    }
    if (forced) {
        m_cloakState = CLOAK_INVISIBLE;
        m_cloakFade = 0;
        m_owner->SetInvisible(true);
        m_owner->SetMaterialFloat(m_cloakMaterialPack, kCloakBlendParameter, CloakBlendFactor(0.0f));
    } else {
        m_cloakState = CLOAK_FADING_OUT;
        m_cloakFade = m_cloakFadeTime;
    }
    RollInvisibleTime();
    SendNpcCommand(kNpcCommandCloakOn, forced ? 1 : 0, {});
}

void CNPCComponent::EndCloak() {
    if ((m_flags & FLAG_CLOAK_FORCED) != 0 || m_cloakMaterialPack < 0 || m_cloakState == CLOAK_VISIBLE ||
        m_cloakState == CLOAK_FADING_IN) {
        return;
    }
    ShowShadow(*m_owner, true);
    if (const CComponentNPC* data = GetNpcData()) {
        PlayCloakSound(*m_owner, data->cloakOffSound);
    }
    m_cloakState = CLOAK_FADING_IN;
    m_owner->SetInvisible(false);
    StartCooldown();
    SendNpcCommand(kNpcCommandCloakOff, 0, {});
}

void CNPCComponent::ForceCloak() {
    m_flags |= FLAG_CLOAK_FORCED;
    StartCloak(true);
}

void CNPCComponent::ReleaseForcedCloak() {
    m_flags &= ~static_cast<uint32_t>(FLAG_CLOAK_FORCED);
    EndCloak();
}

void CNPCComponent::DecideCloak() {
    // The decisions need the mind's ranges.
    if (m_ai == nullptr || m_ai->GetAIData() == nullptr || m_owner->IsDead() || (m_flags & FLAG_CAN_CLOAK) == 0) {
        return;
    }
    const auto* health = static_cast<const CHealthComponent*>(m_owner->GetComponent(COMPONENT_HEALTH));
    const float recent = health != nullptr ? health->GetRecentDamage(kCloakDamageWindowMs) : 0.0f;
    const float threshold = m_ai->GetCloakDamageThreshold();
    if (m_cloakState == CLOAK_VISIBLE || m_cloakState == CLOAK_FADING_IN) {
        if (m_timers[kCloakTimer] < 0.0f && recent > kCloakTriggerShare * threshold) {
            StartCloak(false);
            m_flags |= FLAG_HOLD_CLOAK;
        }
        return;
    }
    // A held cloak stays until something lets it go; a session's clients follow the server.
    const GameMpManager* session = GameMpManager::GetMultiplayerGame();
    if ((m_flags & FLAG_HOLD_CLOAK) == 0 && (session == nullptr || session->IsServer()) &&
        (m_timers[kInvisibleTimer] < 0.0f || recent >= threshold)) {
        EndCloak();
    }
}

void CNPCComponent::UpdateCloak(int elapsedMs) {
    if (m_cloakMaterialPack < 0) {
        return;
    }
    DecideCloak();
    // The blend follows the fade's share: 0.3 when visible, -0.3 when invisible.
    const auto blend = [this] {
        m_owner->SetMaterialFloat(m_cloakMaterialPack, kCloakBlendParameter,
                                  CloakBlendFactor(CloakVisibleShare(m_cloakFade, m_cloakFadeTime)));
    };
    if (m_cloakState == CLOAK_FADING_IN) {
        m_cloakFade += elapsedMs;
        if (m_cloakFade >= m_cloakFadeTime) {
            m_cloakFade = m_cloakFadeTime;
            m_cloakState = CLOAK_VISIBLE;
            m_owner->SelectMaterialPack(0, false);
            StartCooldown();
            return;
        }
        blend();
    } else if (m_cloakState == CLOAK_FADING_OUT) {
        m_cloakFade -= elapsedMs;
        if (m_cloakFade <= 0) {
            m_cloakFade = 0;
            m_cloakState = CLOAK_INVISIBLE;
            m_owner->SetInvisible(true);
            RollInvisibleTime();
        }
        blend();
    }
}
