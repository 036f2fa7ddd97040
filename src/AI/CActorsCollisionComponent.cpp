#include "AI/CActorsCollisionComponent.h"

#include "Objects/CGameObject.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentActorsCollision.h"

#include <algorithm>

void CActorsCollisionComponent::Init() {
    const auto* data = ComponentDataCast<CComponentActorsCollision>(m_data);
    if (data == nullptr) {
        return;
    }
    const vantor::core::vector3df& scale = m_owner->GetScale();
    m_radius = data->radius * scale.Y;
    m_height = std::max(data->height * scale.Z, 2.0f * m_radius);
}

float CActorsCollisionComponent::GetExtraHeight() const {
    const auto* data = ComponentDataCast<CComponentActorsCollision>(m_data);
    return data != nullptr ? data->extraHeight : 0.0f;
}
