#pragma once

// An upright target for aim tests: a targetable object (one capsule, radius 0.5, 2 high, an aim-assist target)
// standing at a point and handed to a zone, which owns it from then on.
#include "Level/CZone.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentTargetable.h"
#include "Player/CTargetableComponent.h"

#include "vantor/core/vector3d.h"

#include <memory>

namespace tests {

template <class Base> class AimTargets : public Base {
protected:
    // The target at the point, of the team when one is given (else the object's own), in the zone.
    CGameObject& MakeUprightTarget(const vantor::core::vector3df& at, CZone& zone, int32_t team = -1) {
        CGameObject& object = this->MakeObject();
        object.SetPosition(at);
        if (team >= 0) {
            object.SetTeam(team);
        }
        CComponentTargetable targetData;
        targetData.activeAtStart = true;
        targetData.aimAssistTarget = true;
        CContainerCapsule__ capsule;
        capsule.height = 2.0f;
        capsule.radius = 0.5f;
        capsule.offset = {0, 0, 1};
        capsule.damageFactor = 1.0f;
        targetData.capsules = {capsule};
        auto* targetable =
            this->template AddComponent<CTargetableComponent>(object, COMPONENT_TARGETABLE, &this->Keep(targetData));
        object.Init(nullptr);
        object.SetActive(true);
        targetable->UpdateBodies();
        targetable->SetBodiesInWorld(true);
        for (std::unique_ptr<CGameObject>& entry : this->objects) {
            if (entry.get() == &object) {
                entry.release(); // the zone owns it
            }
        }
        object.SetZone(&zone);
        zone.ApplyPendingObjects();
        return object;
    }
};

} // namespace tests
