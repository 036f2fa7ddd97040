#pragma once

#include "vantor/core/vector3d.h"

class CZone;

// A flat four-cornered opening between two zones. Objects and the camera pass from one zone into
// the other when the segment of their movement crosses it. So far the portal takes its corners
// and zones directly; building them from the level's portal record comes with the level loader.
class CZonePortal {
public:
    // Corners in world space, in order around the opening; the plane follows them (its normal is
    // (c1 - c0) x (c2 - c0), normalised unless zero).
    void SetCorners(const vantor::core::vector3df (&corners)[4]);
    void SetZones(CZone* zoneA, CZone* zoneB);
    void SetOpen(bool open) { m_open = open; }
    bool IsOpen() const { return m_open; }

    // True when the open portal is crossed by the segment from the previous to the current point:
    // the points lie on different sides of the plane (a point on it counts as the non-positive side)
    // and the crossing point lies inside the quadrilateral, its edges included.
    bool IsCrossedBy(const vantor::core::vector3df& previous, const vantor::core::vector3df& current) const;
    // The zone on the other side: zone B seen from zone A, else zone A.
    CZone* GetOtherZone(const CZone* zone) const { return zone == m_zoneA ? m_zoneB : m_zoneA; }

private:
    bool m_open = true;
    vantor::core::vector3df m_corners[4];
    vantor::core::vector3df m_centre;
    CZone* m_zoneA = nullptr;
    CZone* m_zoneB = nullptr;
    vantor::core::vector3df m_normal{0.0f, 1.0f, 0.0f};
    float m_d = -0.0f;
};
