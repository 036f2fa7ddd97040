#pragma once

#include "Level/ITriggerVolume.h"

#include "vantor/core/vector3d.h"

// An upright cylinder volume from an object's builtin cylinder: its axis through the object's position
// from the base (the object's height) up by the height times the z scale, with the radius times the x
// scale. An activator is inside when its segment overlaps the cylinder's height and its feet point lies
// within the sum of both radii horizontally (the segment's top does not count).
class CTriggerCylinder : public ITriggerVolume {
public:
    // The builtin cylinder's own height and radius, and the object's placement.
    CTriggerCylinder(float height, float radius, const vantor::core::vector3df& position,
                     const vantor::core::vector3df& scale);

    bool TestWorld(const SCapsule& segment) const override;
    // A rotated trigger carries the segment into its local space (scale divided out), where the axis runs
    // along z from the origin up to the builtin's height with its radius; the same test applies there, the
    // activator's radius divided by the x scale.
    bool TestLocal(const SCapsule& segment) const override;

    float GetHeight() const { return m_height; }
    float GetRadius() const { return m_radius; }

private:
    static bool Test(const SCapsule& segment, float centreX, float centreY, float base, float top, float radius);

    vantor::core::vector3df m_centre;
    float m_height = 0.0f;
    float m_radius = 0.0f;
    float m_localHeight = 0.0f;
    float m_localRadius = 0.0f;
    float m_scaleX = 1.0f;
};
