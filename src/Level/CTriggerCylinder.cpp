/*
 * Tests an activator against an upright cylinder in world or local space, both through one shared
 * routine that differs only in the numbers it is given.
 */
#include "Level/CTriggerCylinder.h"

#include <cmath>

CTriggerCylinder::CTriggerCylinder(float height, float radius, const vantor::core::vector3df& position,
                                   const vantor::core::vector3df& scale)
    : m_centre(position), m_height(scale.Z * height), m_radius(scale.X * radius), m_localHeight(height),
      m_localRadius(radius), m_scaleX(scale.X) {}

bool CTriggerCylinder::Test(const SCapsule& segment, float centreX, float centreY, float base, float top,
                            float radius) {
    // Takes start as the lower end; merely touching the base or top counts as overlap.
    if (segment.start.Z > top || segment.end.Z < base) {
        return false;
    }
    const float dx = segment.start.X - centreX;
    const float dy = segment.start.Y - centreY;
    const float reach = radius + segment.radius;
    return dx * dx + dy * dy <= reach * reach;
}

bool CTriggerCylinder::TestWorld(const SCapsule& segment) const {
    return Test(segment, m_centre.X, m_centre.Y, m_centre.Z, m_centre.Z + m_height, m_radius);
}

bool CTriggerCylinder::TestLocal(const SCapsule& segment) const {
    // The points arrive with the scale divided out, so the radius must follow: at x scale 2, a
    // radius of 1 becomes 0.5. A scale of 0 counts as 1 to avoid dividing by zero.
    const float scale = m_scaleX != 0.0f ? std::fabs(m_scaleX) : 1.0f;
    SCapsule local = segment;
    local.radius = segment.radius / scale;
    return Test(local, 0.0f, 0.0f, 0.0f, m_localHeight, m_localRadius);
}
