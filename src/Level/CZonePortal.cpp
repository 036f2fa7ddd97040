#include "Level/CZonePortal.h"

#include "Data/CDataStream.h"
#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "Math/GameMath.h"

using vantor::core::vector3df;

void CZonePortal::SetCorners(const vector3df (&corners)[4]) {
    for (int i = 0; i < 4; ++i) {
        m_corners[i] = corners[i];
    }
    m_centre = (corners[0] + corners[1] + corners[2] + corners[3]) * 0.25f;
    m_normal = (corners[1] - corners[0]).crossProduct(corners[2] - corners[0]);
    m_normal.normalize();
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

bool CZonePortal::Init() {
    if (!m_template) {
        return false;
    }
    const CTemplatePortal& record = *m_template;
    m_id = record.id;
    m_open = record.openAtStart;
    m_exclusions.clear();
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
