/*
 * Creates emitter shapes by kind, fills them from a stream and draws points from them.
 * CreateEmitterShape gives a shape with default values, Read replaces these with the record's, and
 * GetPoint then draws from the shared randomizer. The round shapes draw a direction first, then a
 * radius, and the cylinder a height last; changing that order changes the points a given random
 * sequence yields.
 */
#include "lumet/EmitterShapes.h"

#include "Data/CDataStream.h"

#include "vantor/os/Randomizer.h"

#include <cmath>

namespace lumet {

namespace {

// fmod(R(), range) for a radius or height range. A range of 0 (equal radii, a flat cylinder) would be a
// remainder by zero: it gives 0, so the point takes the minimum.
float RandomOffsetWithin(float range) {
    // Drawn even when the range is 0, so a round shape uses the same count of random numbers
    // whatever its radii.
    const float drawn = static_cast<float>(vantor::os::Randomizer::rand());
    // With radii 2 and 5 the range is 3: a draw of 10 leaves 1, so the radius is 3.
    return range != 0.0f ? std::fmod(drawn, range) : 0.0f;
}

float RandomDirectionComponent() {
    // A draw of 1750 leaves 750 and gives 250.
    return std::fmod(static_cast<float>(vantor::os::Randomizer::rand()), 1000.0f) - 500.0f;
}

// The ring's point: a flat direction, then the radius.
vantor::core::vector3df FlatShellPoint(const vantor::core::vector3df& centre, float minRadius, float maxRadius) {
    float a = RandomDirectionComponent();
    float b = RandomDirectionComponent();
    const float lengthSquared = a * a + b * b;
    // A direction of all zeros cannot be normalised; it stays zero and the point falls on the
    // centre.
    if (lengthSquared != 0.0f) {
        const float length = std::sqrt(lengthSquared);
        a /= length;
        b /= length;
    }
    const float radius = minRadius + RandomOffsetWithin(maxRadius - minRadius);
    return {centre.X + radius * a, centre.Y + radius * b, centre.Z};
}

} // namespace

// The caller owns the new shape. An unknown kind gives null, which the caller must test before
// Read.
IEmitterShape* CreateEmitterShape(int kind) {
    switch (kind) {
    case EESK_POINT:
        return new CPointShape();
    case EESK_BOX:
        return new CBoxShape(-10.0f, 0.0f, -10.0f, 5.0f, 30.0f, 10.0f);
    case EESK_SPHERE:
        return new CSphereShape();
    case EESK_RING:
        return new CRingShape();
    case EESK_CYLINDER:
        return new CCylinderShape();
    default:
        return nullptr;
    }
}

void CPointShape::Read(CDataStream& stream) {
    stream.ReadFields(m_centre.X, m_centre.Y, m_centre.Z);
}

CBoxShape::CBoxShape(float minX, float minY, float minZ, float maxX, float maxY, float maxZ) {
    SetExtents(minX, minY, minZ, maxX, maxY, maxZ);
}

void CBoxShape::SetExtents(float minX, float minY, float minZ, float maxX, float maxY, float maxZ) {
    m_extents[0] = minX;
    m_extents[1] = minY;
    m_extents[2] = minZ;
    m_extents[3] = maxX;
    m_extents[4] = maxY;
    m_extents[5] = maxZ;
}

void CBoxShape::GetPoint(vantor::core::vector3df& out) const {
    float point[3];
    for (int axis = 0; axis < 3; ++axis) {
        const float minimum = m_extents[axis];
        const float width = m_extents[axis + 3] - minimum;
        // The factor is about 1 / 2^31. With minimum -5 and width 10, a draw of 2^30 gives half
        // the width, so about 0.
        point[axis] = std::fabs(width) <= 0.000001f
                          ? minimum
                          : minimum + width * static_cast<float>(vantor::os::Randomizer::rand()) * 4.656613e-10f;
    }
    out.set(point[0], point[1], point[2]);
}

void CBoxShape::Read(CDataStream& stream) {
    float centre[3];
    float size[3];
    stream.ReadFields(centre[0], centre[1], centre[2], size[0], size[1], size[2]);
    // Centre 10 and size 4 give 8 to 12. A negative size swaps the corners; GetPoint then gets a
    // negative width and still lands between them.
    SetExtents(centre[0] - size[0] / 2, centre[1] - size[1] / 2, centre[2] - size[2] / 2, centre[0] + size[0] / 2,
               centre[1] + size[1] / 2, centre[2] + size[2] / 2);
}

void CSphereShape::GetPoint(vantor::core::vector3df& out) const {
    float a = RandomDirectionComponent();
    float b = RandomDirectionComponent();
    float e = RandomDirectionComponent();
    const float lengthSquared = a * a + b * b + e * e;
    if (lengthSquared != 0.0f) {
        const float length = std::sqrt(lengthSquared);
        a /= length;
        b /= length;
        e /= length;
    }
    const float radius = m_minRadius + RandomOffsetWithin(m_maxRadius - m_minRadius);
    out.set(m_centre.X + radius * a, m_centre.Y + radius * b, m_centre.Z + radius * e);
}

void CSphereShape::Read(CDataStream& stream) {
    stream.ReadFields(m_centre.X, m_centre.Y, m_centre.Z, m_minRadius, m_maxRadius);
}

// Only the drawing differs from the sphere: Read is inherited, so a ring's record holds the same
// five values.
void CRingShape::GetPoint(vantor::core::vector3df& out) const {
    out = FlatShellPoint(m_centre, m_minRadius, m_maxRadius);
}

void CCylinderShape::GetPoint(vantor::core::vector3df& out) const {
    out = FlatShellPoint(m_centre, m_minRadius, m_maxRadius);
    // The height rises from the centre's z and is not centred on it: z 2 and height 3 give 2 to 5.
    out.Z += RandomOffsetWithin(m_height);
}

void CCylinderShape::Read(CDataStream& stream) {
    stream.ReadFields(m_centre.X, m_centre.Y, m_centre.Z, m_minRadius, m_maxRadius, m_height);
}

} // namespace lumet
