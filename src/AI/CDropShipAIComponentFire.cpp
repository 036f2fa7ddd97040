// The drop ship's shots: a pooled projectile from the muzzle node towards the awareness target, turned by a
// random spread, with the fire sound at the ship.
#include "AI/CDropShipAIComponent.h"

#include "AI/CAwarenessComponent.h"
#include "Level/CLevel.h"
#include "Math/GameMath.h"
#include "Math/GameRandom.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/Records/CComponentDropShipAI.h"
#include "Player/CProjectileComponent.h"
#include "Render/CVeskSceneManager.h"
#include "Scene/NodeTransform.h"
#include "Sound/CSoundManager.h"

#include "vantor/os/Printer.h"

#include <cmath>

using vantor::core::vector3df;

namespace {

// What the shots are fired with: damage kind 2, this behaviour's type id as the weapon, the default range,
// outside a multiplayer time line, the damage as the projectile's data gives it.
constexpr int32_t kShotDamageKind = 2;
constexpr int32_t kShotFireTime = -1;
constexpr float kShotDamageScale = 1.0f;
// The fire sound plays as its record says (loop -1).
constexpr int kFireSoundLoop = -1;

} // namespace

vector3df CDropShipAIComponent::Spread(const vector3df& d) const {
    const CComponentDropShipAI* data = GetShipData();
    // The amplitude, then the two angles, drawn in this order from the shared generator.
    const float amplitude =
        data->spreadMin + static_cast<float>(RandomInt(static_cast<int>(data->spreadMax - data->spreadMin)));
    const float first = amplitude * (2.0f * static_cast<float>(RandomInt(100)) / 100.0f - 1.0f);
    const float second = amplitude * (2.0f * static_cast<float>(RandomInt(100)) / 100.0f - 1.0f);
    const vector3df side = NormalisedOrZero(d.crossProduct(vector3df(0.0f, 0.0f, 1.0f)));
    const vector3df turned = TurnAboutAxis(d, NormalisedOrZero(side.crossProduct(d)), first);
    return TurnAboutAxis(turned, side, second);
}

CProjectileComponent* CDropShipAIComponent::TakeProjectile() {
    const CComponentDropShipAI* data = GetShipData();
    CLevel* level = GetLevel();
    CGameObject* shot = level != nullptr ? level->AcquireObject(data->projectileTemplateId) : nullptr;
    auto* projectile = shot != nullptr ? static_cast<CProjectileComponent*>(shot->GetComponent(COMPONENT_PROJECTILE))
                                       : nullptr;
    if (projectile == nullptr && shot != nullptr) {
        // An object that cannot fly goes back at once rather than stay taken for nothing.
        shot->ReturnToPool();
    }
    return projectile;
}

void CDropShipAIComponent::Fire() {
    const CComponentDropShipAI* data = GetShipData();
    const CAwarenessComponent* awareness = Awareness();
    CGameObject* target = awareness != nullptr ? awareness->GetTarget() : nullptr;
    if (data == nullptr || target == nullptr) {
        return;
    }
    m_fireCooldown += static_cast<int32_t>(data->fireInterval * 1000.0f);
    if (!m_muzzle) {
        if (!m_reportedNoMuzzle) {
            vantor::os::Printer::logf(vantor::ELL_WARNING, "[ai] drop ship %d: no muzzle node \"%s\"; it fires nothing\n",
                                      m_owner->GetId(), data->muzzleNodeName.c_str());
            m_reportedNoMuzzle = true;
        }
        return;
    }
    CProjectileComponent* projectile = TakeProjectile();
    if (projectile == nullptr) {
        if (!m_reportedNoProjectile) {
            vantor::os::Printer::logf(vantor::ELL_WARNING,
                                      "[ai] drop ship %d: no projectile from the pool of template %d; it fires nothing\n",
                                      m_owner->GetId(), data->projectileTemplateId);
            m_reportedNoProjectile = true;
        }
        return;
    }
    UpdateNodeAbsoluteTransform(m_muzzle.get());
    const vector3df start = m_muzzle->getAbsolutePosition();
    vector3df d = NormalisedOrZero(target->GetPosition() - start);
    if (d.getLengthSQ() <= 0.0f) {
        // A target at the muzzle itself: the shot goes along the ship's heading.
        d = NormalisedOrZero(m_owner->GetForwardAxis());
    }
    const vector3df aim = start + Spread(d);
    AddToSceneRoot(projectile->GetOwner()->GetSceneNode());
    projectile->Fire(start, aim, kShotDamageKind, m_owner, kTypeId, CProjectileComponent::kDefaultRange, kShotFireTime,
                     kShotDamageScale, 0, 0, 0);
    projectile->SetHomingTarget(target);
    if (CSoundManager* sound = CSoundManager::Get()) {
        sound->PlaySound3DByName(data->fireSoundName.c_str(), m_owner->GetAbsolutePosition(), kFireSoundLoop);
    }
}
