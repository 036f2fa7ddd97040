/*
 * Gives trigger code its volume and its transform, both derived from the owning object. The volume
 * takes only position and scale from the owner; rotation is found in the matrix alone.
 */
#include "Level/TriggerVolumes.h"

#include "Level/CTriggerBox.h"
#include "Level/CTriggerCylinder.h"
#include "Math/GameMath.h"
#include "Objects/CGameObject.h"
#include "Objects/IComponent.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentBuiltinBox.h"
#include "Objects/Records/CComponentBuiltinCylinder.h"

std::unique_ptr<ITriggerVolume> MakeTriggerVolume(const CGameObject& owner) {
    const vantor::core::vector3df& position = owner.GetPosition();
    const vantor::core::vector3df& scale = owner.GetScale();
    if (const IComponent* box = owner.GetComponent(kTriggerBoxShapeTypeId)) {
        // A box component whose data is of another type does not end the search: the cylinder is
        // tried next.
        if (const auto* shape = ComponentDataCast<CComponentBuiltinBox>(box->GetData())) {
            return std::make_unique<CTriggerBox>(vantor::core::vector3df(shape->sizeX, shape->sizeY, shape->height),
                                                 position, scale);
        }
    }
    if (const IComponent* cylinder = owner.GetComponent(kTriggerCylinderShapeTypeId)) {
        if (const auto* shape = ComponentDataCast<CComponentBuiltinCylinder>(cylinder->GetData())) {
            return std::make_unique<CTriggerCylinder>(shape->height, shape->radius, position, scale);
        }
    }
    return nullptr;
}

vantor::core::matrix4 ObjectWorldMatrix(const CGameObject& owner) {
    vantor::core::matrix4 world = RotationMatrixFromDegrees(owner.GetRotation());
    const vantor::core::vector3df& scale = owner.GetScale();
    // Scales each rotated axis as a whole, so the scale acts along the object's own axes. A scale
    // of (2, 1, 1) doubles elements 0 to 2 only.
    for (int row = 0; row < 3; ++row) {
        world[row] *= scale.X;
        world[4 + row] *= scale.Y;
        world[8 + row] *= scale.Z;
    }
    world.setTranslation(owner.GetPosition());
    return world;
}
