#include "Navigation/CNavMesh.h"

#include <algorithm>
#include <cstring>
#include <limits>

using vantor::core::vector3df;

namespace {

constexpr size_t kQueryBlockSize = 8;

// The nearest point of a triangle to a point (regions of the corners, edges and face in turn).
vector3df ClosestPointOnTriangle(const vector3df& p, const vantor::core::triangle3df& t, bool& inFace) {
    const vector3df ab = t.pointB - t.pointA;
    const vector3df ac = t.pointC - t.pointA;
    const vector3df ap = p - t.pointA;
    inFace = false;
    const float d1 = ab.dotProduct(ap);
    const float d2 = ac.dotProduct(ap);
    if (d1 <= 0.0f && d2 <= 0.0f) {
        return t.pointA;
    }
    const vector3df bp = p - t.pointB;
    const float d3 = ab.dotProduct(bp);
    const float d4 = ac.dotProduct(bp);
    if (d3 >= 0.0f && d4 <= d3) {
        return t.pointB;
    }
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) {
        return t.pointA + ab * (d1 / (d1 - d3));
    }
    const vector3df cp = p - t.pointC;
    const float d5 = ab.dotProduct(cp);
    const float d6 = ac.dotProduct(cp);
    if (d6 >= 0.0f && d5 <= d6) {
        return t.pointC;
    }
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) {
        return t.pointA + ac * (d2 / (d2 - d6));
    }
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f) {
        return t.pointB + (t.pointC - t.pointB) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    }
    const float denominator = 1.0f / (va + vb + vc);
    inFace = true;
    return t.pointA + ab * (vb * denominator) + ac * (vc * denominator);
}

} // namespace

CPool<CNavMeshQuery>& GetNavMeshQueryPool() {
    static CPool<CNavMeshQuery> pool(kQueryBlockSize);
    return pool;
}

int32_t CNavMesh::FindNearestCell(const vector3df& point, vector3df& projected, bool& onCell) const {
    int32_t nearest = -1;
    float best = std::numeric_limits<float>::max();
    onCell = false;
    for (size_t i = 0; i < m_cells.size(); ++i) {
        bool inFace = false;
        const vector3df candidate = ClosestPointOnTriangle(point, m_cells[i], inFace);
        const float distanceSq = candidate.getDistanceFromSQ(point);
        if (distanceSq < best) {
            best = distanceSq;
            nearest = static_cast<int32_t>(i);
            projected = candidate;
            onCell = inFace;
        }
    }
    return nearest;
}

void CNavMesh::AddCellLink(const vector3df& from, const vector3df& to, float cost, int32_t kind, const void* data,
                           int32_t dataLength) {
    SCellLink link;
    link.from = from;
    link.to = to;
    link.cost = cost;
    link.kind = kind;
    link.dataLength = std::clamp<int32_t>(dataLength, 0, static_cast<int32_t>(sizeof link.data));
    if (data != nullptr && link.dataLength > 0) {
        std::memcpy(link.data, data, static_cast<size_t>(link.dataLength));
    }
    m_cellLinks.push_back(link);
}
