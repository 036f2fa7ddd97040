#include "Level/CZonePortal.h"

#include "Data/CDataStream.h"
#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "Math/GameMath.h"

#include <algorithm>

using vantor::core::plane3df;
using vantor::core::vector3df;
using vantor::scene::SViewFrustum;

namespace {

// How far outside a plane all corners must lie before the portal counts as outside it.
constexpr float kOutsideEpsilon = 1e-6f;

// The four far corners in the order (top, left), (bottom, left), (top, right), (bottom, right).
void GetFarCorners(const SViewFrustum& frustum, vector3df (&corners)[4]) {
    corners[0] = frustum.getFarLeftUp();
    corners[1] = frustum.getFarLeftDown();
    corners[2] = frustum.getFarRightUp();
    corners[3] = frustum.getFarRightDown();
}

bool AllOutside(const plane3df& plane, const vector3df (&points)[4]) {
    for (const vector3df& point : points) {
        if (plane.Normal.dotProduct(point) + plane.D <= kOutsideEpsilon) {
            return false;
        }
    }
    return true;
}

bool AllInside(const plane3df& plane, const vector3df (&points)[4]) {
    for (const vector3df& point : points) {
        if (plane.Normal.dotProduct(point) + plane.D >= 0.0f) {
            return false;
        }
    }
    return true;
}

// Normalises unless the vector has no length (a degenerate plane is used as it is).
vector3df NormalisedIfPossible(vector3df v) {
    if (v.getLengthSQ() != 0.0f) {
        v.normalize();
    }
    return v;
}

} // namespace

void CZonePortal::SetCorners(const vector3df (&corners)[4]) {
    for (int i = 0; i < 4; ++i) {
        m_corners[i] = corners[i];
    }
    m_centre = (corners[0] + corners[1] + corners[2] + corners[3]) * 0.25f;
    m_edge[0] = corners[2];
    m_edge[1] = corners[3];
    m_normal = NormalisedIfPossible((corners[1] - corners[0]).crossProduct(corners[2] - corners[0]));
    m_d = -m_normal.dotProduct(corners[0]);
}

void CZonePortal::SetZones(CZone* zoneA, CZone* zoneB) {
    m_zoneA = zoneA;
    m_zoneB = zoneB;
}

bool CZonePortal::IsCrossedBy(const vector3df& previous, const vector3df& current) const {
    if (!m_open) {
        return false;
    }
    const float s0 = m_normal.dotProduct(previous) + m_d;
    const float s1 = m_normal.dotProduct(current) + m_d;
    if ((s0 > 0.0f) == (s1 > 0.0f)) {
        return false;
    }
    const vector3df direction = current - previous;
    const float c = m_normal.dotProduct(direction);
    if (c == 0.0f) {
        return false;
    }
    const vector3df crossing = previous + direction * (-s0 / c);
    for (int i = 0; i < 4; ++i) {
        const vector3df& start = m_corners[i];
        const vector3df edge = m_corners[(i + 1) % 4] - start;
        const vector3df& next = m_corners[(i + 2) % 4];
        if (edge.crossProduct(crossing - start).dotProduct(edge.crossProduct(next - start)) < 0.0f) {
            return false;
        }
    }
    return true;
}

bool CZonePortal::IsVisibleInFrustum(const SViewFrustum& frustum) const {
    if (!m_open) {
        return false;
    }
    const bool cameraNegative = m_normal.dotProduct(frustum.cameraPosition) + m_d < 0.0f;
    vector3df farCorners[4];
    GetFarCorners(frustum, farCorners);
    bool farBeyond = false;
    for (const vector3df& corner : farCorners) {
        if ((m_normal.dotProduct(corner) + m_d < 0.0f) != cameraNegative) {
            farBeyond = true;
            break;
        }
    }
    if (!farBeyond) {
        return false;
    }
    for (int k = SViewFrustum::VF_PLANE_COUNT - 1; k >= 0; --k) {
        if (AllOutside(frustum.planes[k], m_corners)) {
            return false;
        }
    }
    return true;
}

bool CZonePortal::ClipFrustum(SViewFrustum& frustum) const {
    if (!m_open) {
        return false;
    }
    const vector3df& camera = frustum.cameraPosition;
    const vector3df farNormal = frustum.planes[SViewFrustum::VF_FAR].Normal;
    for (int k = SViewFrustum::VF_PLANE_COUNT - 1; k >= 0; --k) {
        plane3df& plane = frustum.planes[k];
        if (AllOutside(plane, m_corners)) {
            return false;
        }
        if (k < SViewFrustum::VF_LEFT || !AllInside(plane, m_corners)) {
            continue;
        }
        // W runs along the side plane across the view. The plane is turned about the line through the camera
        // along W until it touches the opening: it passes through the corner seen at the widest angle about
        // that line, which leaves every other corner inside. The corner farthest out along a fixed direction
        // is not always that one (a slanted opening reaches further at a nearer corner), and a plane through
        // it would cut off part of the opening and what is seen through it.
        const vector3df w = farNormal.crossProduct(plane.Normal);
        int best = 0;
        for (int i = 1; i < 4; ++i) {
            const vector3df normal = w.crossProduct(m_corners[best] - camera);
            if (normal.dotProduct(m_corners[i] - camera) > 0.0f) {
                best = i;
            }
        }
        plane.Normal = NormalisedIfPossible(w.crossProduct(m_corners[best] - camera));
        plane.D = -plane.Normal.dotProduct(camera);
    }
    frustum.recalculateBoundingBox();
    return true;
}

void CZonePortal::AddExclusion(CZonePortal* portal) {
    if (std::find(m_exclusions.begin(), m_exclusions.end(), portal) == m_exclusions.end()) {
        m_exclusions.push_back(portal);
    }
}

bool CZonePortal::AllowsEntryFrom(const CZonePortal* portal) const {
    return std::find(m_exclusions.begin(), m_exclusions.end(), portal) == m_exclusions.end();
}

bool CZonePortal::Init() {
    if (!m_template) {
        return false;
    }
    const CTemplatePortal& record = *m_template;
    m_id = record.id;
    m_open = record.openAtStart;
    m_linkFlag = record.linkFlag;
    m_exclusions.clear();
    m_stamp = 0;
    const CZoneManager* zones = CZoneManager::Get();
    CZone* zoneA = zones != nullptr ? zones->FindZone(record.zoneAId) : nullptr;
    CZone* zoneB = zones != nullptr ? zones->FindZone(record.zoneBId) : nullptr;
    if (zoneA == nullptr || zoneB == nullptr) {
        return false;
    }
    SetZones(zoneA, zoneB);
    zoneA->AddPortal(this);
    zoneB->AddPortal(this);
    const float w = record.width * 0.5f;
    const float h = record.height * 0.5f;
    const vantor::core::matrix4 rotation = RotationMatrixFromDegrees(record.rotation);
    vector3df corners[4] = {{w, h, 0.0f}, {-w, h, 0.0f}, {-w, -h, 0.0f}, {w, -h, 0.0f}};
    for (vector3df& corner : corners) {
        corner.X *= record.scale.X;
        corner.Y *= record.scale.Y;
        corner = rotation.rotateVect(corner) + record.position;
    }
    SetCorners(corners);
    return true;
}

void CZonePortal::SaveState(CDataStream& stream) const {
    stream.WriteByte(m_open ? 1 : 0);
}

void CZonePortal::LoadState(CDataStream& stream) {
    m_open = stream.ReadByte() != 0;
}
