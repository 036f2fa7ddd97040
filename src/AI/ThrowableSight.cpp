/*
 * Decides with a single level ray whether a throwable can be seen from the point where a thrower
 * would hold it.
 */
#include "AI/ThrowableSight.h"

#include "Level/CLevel.h"
#include "Objects/CGameObject.h"
#include "Objects/CThrowMotionComponent.h"

bool IsThrowableInSight(CGameObject& object, const vantor::core::vector3df& position,
                        const vantor::core::vector3df& forward, float holdDistance, uint16_t mask) {
    constexpr uint16_t kLevelRays = 1;
    const CLevel* level = GetLevel();
    const auto* motion = static_cast<const CThrowMotionComponent*>(object.GetComponent(CThrowMotionComponent::kTypeId));
    if (level == nullptr || motion == nullptr) {
        // Without a level the answer is true, even for an object that has no throw motion; with a
        // level, a missing motion gives false.
        return level == nullptr;
    }
    const vantor::core::vector3df lift(0.0f, 0.0f, static_cast<float>(motion->GetThrowHeight()));
    const vantor::core::vector3df hold = position + forward * holdDistance + lift;
    const vantor::core::vector3df at = object.GetPosition() + lift;
    vantor::core::vector3df hit;
    vantor::core::vector3df normal;
    // The object's own body is not in the way of itself.
    CGameObject* const ignore[] = {&object, nullptr};
    // A hit at the object's distance or beyond still counts as sight. Both distances start at the
    // hold point, so their squares compare the same way.
    return !level->RayCast(hold, at - hold, hit, normal, kLevelRays, mask, ignore) ||
           hold.getDistanceFromSQ(hit) >= hold.getDistanceFromSQ(at);
}
