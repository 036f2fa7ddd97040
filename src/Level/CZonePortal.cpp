#include "Level/CZonePortal.h"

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
