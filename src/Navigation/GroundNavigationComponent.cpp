#include "Navigation/GroundNavigationComponent.h"

#include "Level/CZone.h"
#include "Navigation/CNavMesh.h"
#include "Navigation/CNavMeshQuery.h"
#include "Objects/CGameObject.h"

#include <cmath>

using vantor::core::vector3df;

namespace {

// The height of the cell's plane at (x, y) when the cell's plan holds the point, its edges included.
bool GroundHeightInCell(const CNavMesh& mesh, int cell, float x, float y, float& height) {
    vector3df corners[3];
    if (!mesh.GetCellVertices(cell, corners)) {
        return false;
    }
    const vector3df& a = corners[0];
    const vector3df& b = corners[1];
    const vector3df& c = corners[2];
    const float area = (b.X - a.X) * (c.Y - a.Y) - (c.X - a.X) * (b.Y - a.Y);
    if (std::fabs(area) < 1e-12f) {
        return false;
    }
    // Barycentric weights of (x, y) in the cell's plan.
    const float u = ((b.X - x) * (c.Y - y) - (c.X - x) * (b.Y - y)) / area;
    const float v = ((c.X - x) * (a.Y - y) - (a.X - x) * (c.Y - y)) / area;
    const float w = 1.0f - u - v;
    if (u < 0.0f || v < 0.0f || w < 0.0f) {
        return false;
    }
    height = u * a.Z + v * b.Z + w * c.Z;
    return true;
}

} // namespace

const CNavMesh* GroundNavigationComponent::GetNavMesh() const {
    return GetZoneNavMesh();
}

CNavMesh* GroundNavigationComponent::GetZoneNavMesh() const {
    const CZone* zone = m_owner->GetZone();
    return zone != nullptr ? zone->GetNavMesh() : nullptr;
}

bool GroundNavigationComponent::ProjectOnNavMesh(const vector3df& point, vector3df& projected) const {
    const CNavMesh* mesh = GetNavMesh();
    if (mesh == nullptr) {
        return false;
    }
    vector3df onMesh;
    uint8_t inside = 0;
    if (mesh->FindNearestCell(point, onMesh, inside) < 0) {
        return false;
    }
    projected = onMesh;
    return true;
}

bool GroundNavigationComponent::IsReachable(const vector3df& from, const vector3df& to) const {
    CNavMesh* mesh = GetZoneNavMesh();
    if (mesh == nullptr) {
        return false;
    }
    vector3df start;
    vector3df goal;
    uint8_t inside = 0;
    const int16_t startCell = mesh->FindNearestCell(from, start, inside);
    const int16_t goalCell = mesh->FindNearestCell(to, goal, inside);
    // The cell search of a pooled query, its steps thrown away.
    CNavMeshQuery* query = ReserveNavMeshQuery();
    const bool reachable = query->SearchCells(mesh, start, startCell, goal, goalCell, -1);
    query->Reset();
    ReleaseNavMeshQuery(query);
    return reachable;
}

bool GroundNavigationComponent::RaycastGround(vector3df& point, float height) const {
    const CNavMesh* mesh = GetNavMesh();
    if (mesh == nullptr) {
        return false;
    }
    const float top = point.Z + height;
    const float bottom = point.Z - height;
    const vantor::core::aabbox3df column(vector3df(point.X, point.Y, bottom), vector3df(point.X, point.Y, top));
    mesh->QueryCellsInBox(column, m_groundCells);
    // The highest cell whose plan holds the point (its edges included) and whose surface there lies on the ray.
    bool found = false;
    float ground = 0.0f;
    for (const uint16_t cell : m_groundCells) {
        float z = 0.0f;
        if (GroundHeightInCell(*mesh, cell, point.X, point.Y, z) && z <= top && z >= bottom && (!found || z > ground)) {
            ground = z;
            found = true;
        }
    }
    if (found) {
        point.Z = ground;
    }
    return found;
}
