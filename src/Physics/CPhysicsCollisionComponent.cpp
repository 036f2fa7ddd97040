/*
 * Reads the component's one flag out of its record, false without a record.
 */
#include "Physics/CPhysicsCollisionComponent.h"

#include "Objects/Records/CComponentPhysicsCollision.h"

bool CPhysicsCollisionComponent::GetFlag() const {
    const auto* data = ComponentDataCast<CComponentPhysicsCollision>(m_data);
    return data != nullptr && data->flag;
}
