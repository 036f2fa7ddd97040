/*
 * Turns a cover record entry into a world-space point with facing, side and depth, then fits it to
 * a navigation mesh. Setup must run before Snap, which reads the flags, position, facing and depth
 * it stores.
 */
#include "Navigation/CCoverPoint.h"

#include "Navigation/CNavMesh.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentBuiltinCover.h"

#include <cmath>

using vantor::core::vector3df;

namespace {

// cos 90° as the turn of the side vector takes it.
constexpr float kCosQuarterTurn = 6.123234e-17f;

// A missing mesh or no cell found (a negative index) gives the point back unchanged.
vector3df SnapToMesh(const CNavMesh* mesh, const vector3df& point) {
    if (mesh == nullptr) {
        return point;
    }
    vector3df projected = point;
    uint8_t inside = 0;
    return mesh->FindNearestCell(point, projected, inside) >= 0 ? projected : point;
}

} // namespace

uint32_t CCoverPoint::Setup(const CContainerCoverPoint& entry, const vantor::core::matrix4& placement,
                            const vantor::core::matrix4& rotation, const vector3df& extent) {
    m_flags = (entry.flags[0] ? LOW : 0u) | (entry.flags[2] ? LEFT_SIDE : 0u) | (entry.flags[3] ? RIGHT_SIDE : 0u);
    m_worldPosition = placement.transformVect(entry.position);
    m_position = m_worldPosition;
    const double angle = static_cast<double>(entry.angle) * 3.14159265358979323846 / 180.0;
    const auto sine = static_cast<float>(std::sin(angle));
    const auto cosine = static_cast<float>(std::cos(angle));
    if (entry.flags[1]) {
        // The extent weighted by the facing: angle 0 gives extent.Y, 90 degrees extent.X.
        m_depth = vector3df(-sine * extent.X, cosine * extent.Y, 0.0f).getLength();
        m_flags |= JUMPABLE;
    }
    m_facing = rotation.rotateVect(vector3df(-sine, cosine, 0.0f));
    // The facing turned a quarter clockwise seen from above: +Y gives +X.
    m_side.set(m_facing.X * kCosQuarterTurn + m_facing.Y, m_facing.Y * kCosQuarterTurn - m_facing.X, m_facing.Z);
    return entry.flags[1] ? m_flags : 0u;
}

bool CCoverPoint::Snap(const CNavMesh* mesh) {
    m_occupant = ObjectHandle{};
    const vector3df snapped = SnapToMesh(mesh, m_position);
    const float dx = snapped.X - m_position.X;
    const float dy = snapped.Y - m_position.Y;
    // Height is ignored here. A refused point keeps its position, but its occupant is already
    // cleared.
    if ((m_flags & LOW) != 0 && dx * dx + dy * dy > 1.0f) {
        m_valid = false;
        return false;
    }
    m_position = snapped;
    if ((m_flags & JUMPABLE) != 0) {
        // Starts from the snapped position, so the offset joins two points fitted to the mesh.
        const vector3df back = SnapToMesh(mesh, m_position - m_facing * m_depth);
        m_backOffset = back - m_position;
        // With depth 1.0 and a measured 1.3, the depth becomes 1.3 and the offset a unit
        // direction. At 1.6 both stay, the offset at full length.
        const float length = m_backOffset.getLength();
        // A back point on the position itself has no direction to keep: the offset stays as it is.
        if (std::fabs(length - m_depth) < 0.5f && length > 0.0f) {
            m_depth = length;
            m_backOffset = m_backOffset / length;
        }
    }
    return true;
}

void CCoverPoint::SetOccupant(CGameObject* occupant) {
    m_occupant = occupant != nullptr ? occupant->GetHandle() : ObjectHandle{};
}
