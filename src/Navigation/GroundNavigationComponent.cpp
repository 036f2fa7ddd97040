#include "Navigation/GroundNavigationComponent.h"

#include "Level/CZone.h"
#include "Navigation/CNavMesh.h"
#include "Objects/CGameObject.h"

using vantor::core::vector3df;

const CNavMesh* GroundNavigationComponent::GetNavMesh() const {
    const CZone* zone = m_owner->GetZone();
    return zone != nullptr ? zone->GetNavMesh() : nullptr;
}

bool GroundNavigationComponent::ProjectOnNavMesh(const vector3df& point, vector3df& projected) const {
    const CNavMesh* mesh = GetNavMesh();
    if (mesh == nullptr) {
        return false;
    }
    vector3df onMesh;
    bool onCell = false;
    if (mesh->FindNearestCell(point, onMesh, onCell) < 0) {
        return false;
    }
    projected = onMesh;
    return true;
}

bool GroundNavigationComponent::IsReachable(const vector3df& from, const vector3df& to) const {
    const CNavMesh* mesh = GetNavMesh();
    if (mesh == nullptr) {
        return false;
    }
    vector3df projected;
    bool onCell = false;
    const int32_t start = mesh->FindNearestCell(from, projected, onCell);
    const int32_t goal = mesh->FindNearestCell(to, projected, onCell);
    return mesh->AreCellsConnected(start, goal);
}

bool GroundNavigationComponent::RaycastGround(vector3df& point, float height) const {
    const CNavMesh* mesh = GetNavMesh();
    float ground = 0.0f;
    if (mesh == nullptr || !mesh->FindGroundHeight(point.X, point.Y, point.Z + height, point.Z - height, ground)) {
        return false;
    }
    point.Z = ground;
    return true;
}
