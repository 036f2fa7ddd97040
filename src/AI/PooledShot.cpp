/*
 * Turns a template id into a projectile in flight: takes the object, checks it, attaches its node
 * to the scene and only then fires. A negative id or a missing level counts as no object.
 */
#include "AI/PooledShot.h"

#include "Level/CLevel.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"
#include "Player/CProjectileComponent.h"
#include "Render/CVeskSceneManager.h"

bool LaunchPooledShot(int32_t templateId, const vantor::core::vector3df& from, const vantor::core::vector3df& to,
                      const SShotParams& params) {
    CLevel* level = GetLevel();
    CGameObject* shot = level != nullptr && templateId >= 0 ? level->AcquireObject(templateId) : nullptr;
    if (shot == nullptr) {
        return false;
    }
    auto* projectile = dynamic_cast<CProjectileComponent*>(shot->GetComponent(COMPONENT_PROJECTILE));
    if (projectile == nullptr) {
        // Nothing else holds the object here, so it has to go back before leaving.
        shot->ReturnToPool();
        return false;
    }
    AddToSceneRoot(shot->GetSceneNode());
    projectile->Fire(from, to, params.damageKind, params.shooter, params.weaponId, params.range, -1, 1.0f, 0, 0, 0);
    return true;
}
