#pragma once

#include "lumet/IEmitterShape.h"

namespace lumet {

// Always the centre.
class CPointShape : public IEmitterShape {
public:
    explicit CPointShape(const vantor::core::vector3df& centre = {}) : m_centre(centre) {}
    void GetPoint(vantor::core::vector3df& out) const override { out = m_centre; }
    int GetType() const override { return EESK_POINT; }
    // Centre x, y, z.
    void Read(CDataStream& stream) override;
    vantor::core::vector3df GetCentre() const override { return m_centre; }
    IEmitterShape* Clone() const override { return new CPointShape(m_centre); }

private:
    vantor::core::vector3df m_centre;
};

// A point drawn uniformly inside an axis-aligned box; an axis of size 0 keeps its minimum and draws nothing.
class CBoxShape : public IEmitterShape {
public:
    CBoxShape(float minX, float minY, float minZ, float maxX, float maxY, float maxZ);
    void GetPoint(vantor::core::vector3df& out) const override;
    int GetType() const override { return EESK_BOX; }
    // Centre x, y, z, then size x, y, z; stored as the corners centre -/+ size / 2.
    void Read(CDataStream& stream) override;
    void SetExtents(float minX, float minY, float minZ, float maxX, float maxY, float maxZ);
    // Minimum corner, then maximum corner.
    const float* GetExtents() const { return m_extents; }
    IEmitterShape* Clone() const override {
        return new CBoxShape(m_extents[0], m_extents[1], m_extents[2], m_extents[3], m_extents[4], m_extents[5]);
    }

private:
    float m_extents[6];
};

// A point on a shell between two radii about the centre. The direction is a normalised vector of three
// values uniform in -500 to 500 (slightly denser towards the cube's corners than a uniform sphere).
class CSphereShape : public IEmitterShape {
public:
    explicit CSphereShape(const vantor::core::vector3df& centre = {}) : m_centre(centre) {}
    void GetPoint(vantor::core::vector3df& out) const override;
    int GetType() const override { return EESK_SPHERE; }
    // Centre x, y, z, minimum radius, maximum radius.
    void Read(CDataStream& stream) override;
    vantor::core::vector3df GetCentre() const override { return m_centre; }
    float GetMinRadius() const { return m_minRadius; }
    float GetMaxRadius() const { return m_maxRadius; }
    IEmitterShape* Clone() const override { return CopyInto(new CSphereShape); }

protected:
    // Copies the centre and radii into the new shape and answers it.
    template <class Shape> Shape* CopyInto(Shape* copy) const {
        copy->m_centre = m_centre;
        copy->m_minRadius = m_minRadius;
        copy->m_maxRadius = m_maxRadius;
        return copy;
    }

    vantor::core::vector3df m_centre;
    float m_minRadius = 0.0f;
    float m_maxRadius = 0.0f;
};

// As the sphere, flat: the point lies in the XY plane at the centre's z.
class CRingShape : public CSphereShape {
public:
    explicit CRingShape(const vantor::core::vector3df& centre = {}) : CSphereShape(centre) {}
    void GetPoint(vantor::core::vector3df& out) const override;
    int GetType() const override { return EESK_RING; }
    IEmitterShape* Clone() const override { return CopyInto(new CRingShape); }
};

// The ring's point lifted by a random height in 0 to the height along Z.
class CCylinderShape : public CRingShape {
public:
    CCylinderShape() = default;
    void GetPoint(vantor::core::vector3df& out) const override;
    int GetType() const override { return EESK_CYLINDER; }
    // Centre x, y, z, minimum radius, maximum radius, height.
    void Read(CDataStream& stream) override;
    float GetHeight() const { return m_height; }
    IEmitterShape* Clone() const override {
        CCylinderShape* copy = CopyInto(new CCylinderShape);
        copy->m_height = m_height;
        return copy;
    }

private:
    float m_height = 0.0f;
};

} // namespace lumet
