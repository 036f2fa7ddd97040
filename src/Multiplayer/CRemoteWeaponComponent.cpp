/*
 * Keeps a weapon's clip and reserve counts and shows its shots through a flash object, an effect
 * or both. Init needs the ammunition settings beforehand, since it splits them between clip and
 * reserve, and it finds the muzzle node that the flash and the effects attach to. Fire starts the
 * visuals and sets a countdown; Update runs it down and ends them, while StopEffects ends them
 * early. Reload and AddReserve change the counts alone.
 */
#include "Multiplayer/CRemoteWeaponComponent.h"

#include "Anim/CAnimationComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Level/CLevel.h"
#include "Objects/CEffectsComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentRemoteWeapon.h"
#include "Scene/NodeSearch.h"

#include <algorithm>

namespace {

// The effect a replayed shot starts on the weapon object.
constexpr int32_t kRemoteWeaponFireEffect = 0;

} // namespace

// The flash's scene node hangs under the muzzle node, so it is taken out of the scene here, before
// the member's own destruction deletes the flash object.
CRemoteWeaponComponent::~CRemoteWeaponComponent() {
    if (m_flashObject) {
        if (const vantor::Ptr<vantor::scene::ISceneNode> node = m_flashObject->GetSceneNode()) {
            node->remove();
        }
    }
}

const CComponentRemoteWeapon* CRemoteWeaponComponent::GetRemoteWeaponData() const {
    return ComponentDataCast<CComponentRemoteWeapon>(m_data);
}

void CRemoteWeaponComponent::Init() {
    m_reserve = m_startingAmmo;
    m_clip = m_clipSize;
    // With 100 starting rounds and a clip of 30 this gives 30 and 70; with 20 it gives 20 and 0.
    // An unlimited reserve skips the split, because the minimum with -1 would leave the clip at
    // -1.
    if (m_reserve != kUnlimited) {
        m_clip = std::min(m_clip, m_reserve);
        m_reserve -= m_clip;
    }
    m_flashCountdown = -1;
    const CComponentRemoteWeapon* data = GetRemoteWeaponData();
    if (data == nullptr) {
        return;
    }
    if (const vantor::Ptr<vantor::scene::ISceneNode> node = m_owner->GetSceneNode()) {
        m_muzzleNode = FindNodeByName(data->MuzzleNode.c_str(), node.get());
    }
    CLevel* level = GetLevel();
    // A flash object from an earlier Init is kept, so a repeated Init creates no second one.
    if (!m_flashObject && data->FlashTemplate >= 0 && level != nullptr && level->GetObjectManager() != nullptr) {
        m_flashObject.reset(level->GetObjectManager()->CreateObject(data->FlashTemplate, nullptr, nullptr));
    }
    if (m_flashObject && m_muzzleNode) {
        if (const vantor::Ptr<vantor::scene::ISceneNode> flashNode = m_flashObject->GetSceneNode()) {
            m_muzzleNode->addChild(flashNode);
        }
        m_flashObject->Init(nullptr);
        HideFlash();
    }
    if (m_effects == nullptr) {
        m_effects = dynamic_cast<CEffectsComponent*>(m_owner->GetComponent(COMPONENT_EFFECTS));
    }
    if (m_effects != nullptr) {
        m_effects->SetAttachNode(m_muzzleNode);
        m_effects->StopAllEffects();
    }
}

void CRemoteWeaponComponent::Fire(bool takeAmmo, bool showFlash) {
    if (takeAmmo) {
        --m_clip;
    }
    if (!showFlash) {
        return;
    }
    if (m_flashObject) {
        ShowFlash();
    }
    if (m_effects != nullptr) {
        m_effects->StartEffect(kRemoteWeaponFireEffect, false);
        const CComponentRemoteWeapon* data = GetRemoteWeaponData();
        // With an effects component this replaces the countdown ShowFlash has just set, so the
        // data's flash time also decides over the length of an animated flash.
        m_flashCountdown = data != nullptr ? data->FlashTime : 0;
    }
}

// Needs a flash object; Fire checks for one before the call.
void CRemoteWeaponComponent::ShowFlash() {
    const CComponentRemoteWeapon* data = GetRemoteWeaponData();
    m_flashCountdown = data != nullptr ? data->FlashTime : 0;
    m_flashObject->SetActive(true);
    m_flashObject->SetNodeVisible(true);
    // An animated flash shows for the length of its clip, replayed from its start.
    auto* animation = dynamic_cast<CAnimationComponent*>(m_flashObject->GetComponent(COMPONENT_ANIMATED));
    if (animation == nullptr) {
        return;
    }
    m_flashCountdown = animation->GetLayerLength(0);
    if (auto* states = dynamic_cast<CStatesSetComponent*>(m_flashObject->GetComponent(COMPONENT_STATE_SET))) {
        states->SetState(0, 0, 1, -1);
    } else {
        animation->SetTime(0);
    }
}

void CRemoteWeaponComponent::HideFlash() {
    m_flashObject->SetNodeVisible(false);
    m_flashObject->SetActive(false);
}

void CRemoteWeaponComponent::Update(int elapsedMs) {
    // The flash object and the effect share one countdown, counted once an update so that both last the
    // flash time.
    if (m_flashCountdown < 1) {
        return;
    }
    if (m_flashObject) {
        m_flashObject->UpdateMaterials(elapsedMs);
    }
    // A flash of 100 ms at 33 ms an update goes 67, 34, 1, -32 and ends on the fourth update. The
    // value then stays below 1, so the early return above keeps the ending from running again.
    m_flashCountdown -= elapsedMs;
    if (m_flashCountdown > 0) {
        return;
    }
    if (m_flashObject) {
        HideFlash();
    }
    if (m_effects != nullptr) {
        m_effects->StopEffect(kRemoteWeaponFireEffect);
    }
}

void CRemoteWeaponComponent::StopEffects() {
    m_flashCountdown = -1;
    if (m_flashObject) {
        HideFlash();
    }
    if (m_effects != nullptr) {
        m_effects->StopEffect(kRemoteWeaponFireEffect);
    }
}

void CRemoteWeaponComponent::Reload() {
    int32_t need = m_clipSize - m_clip;
    const int32_t oldClip = m_clip;
    m_clip = m_clipSize;
    if (m_reserve == kUnlimited) {
        return;
    }
    // With 4 of 30 rounds in the clip and 10 in reserve, the need of 26 cannot be met: the clip
    // becomes 14 and the reserve 0. A clip that counted below zero raises the need by the same
    // amount.
    if (m_reserve < need) {
        m_clip = oldClip + m_reserve;
        need = m_reserve;
    }
    m_reserve -= need;
}

int32_t CRemoteWeaponComponent::AddReserve(int32_t value) {
    const int32_t old = m_reserve;
    if (m_maxReserve == kUnlimited) {
        m_reserve = value;
    } else if (m_reserve == m_maxReserve) {
        return 0;
    } else {
        // A reserve of 30 given the value 50 under a maximum of 40 becomes 40, and the result is
        // 10.
        m_reserve = std::min(value, m_maxReserve);
    }
    return m_reserve - old;
}
