#pragma once

#include "vantor/core/CMatrix4.h"
#include "vantor/core/quaternion.h"
#include "vantor/core/vector2d.h"
#include "vantor/core/vector3d.h"

#include <cmath>

// Angle interpolation in degrees and the small vector and quaternion formulas of game code.

// The angle in degrees brought into [-180, 180].
inline float WrapDegrees(float degrees) {
    return std::remainder(degrees, 360.0f);
}

// The angle in degrees brought into [0, 360), in one step however far out it is.
inline float WrapDegrees360(float degrees) {
    const float wrapped = std::remainder(degrees, 360.0f);
    // A tiny negative angle rounds up to 360 when a turn is added: that is 0.
    const float positive = wrapped < 0.0f ? wrapped + 360.0f : wrapped;
    return positive >= 360.0f ? 0.0f : positive;
}

// Moves the angle toward the target by the factor. When the two are 180 degrees or more apart the
// factor is ignored: the angle goes to the midpoint across the +-180 seam and is brought back into
// [-180, 180].
void InterpolateAngleDeg(float& angle, float target, float factor);
// The same for each of the three components.
void InterpolateAnglesDeg(vantor::core::vector3df& angles, const vantor::core::vector3df& targets, float factor);

// True when x and y differ by at most 0.2 and z by at most zTolerance (bounds inclusive).
bool IsNearPosition(const vantor::core::vector3df& a, const vantor::core::vector3df& b, float zTolerance);

// The point at t on the quadratic Bezier curve of three control points.
void QuadraticBezierPoint(vantor::core::vector3df& out, const vantor::core::vector3df (&controlPoints)[3], float t);

// Rotates v in place by the unit quaternion q.
void RotateVectorByQuaternion(vantor::core::vector3df& v, const vantor::core::quaternion& q);

// The engine's rotation matrix of Euler angles in degrees (x, y, z): its columns 0-2, 4-6 and 8-10 are
// the turned x, y and z axes.
vantor::core::matrix4 RotationMatrixFromDegrees(const vantor::core::vector3df& degrees);

// The rotation matrix whose elements 0-2, 4-6 and 8-10 are the right (x), forward (y) and up (z) axes.
vantor::core::matrix4 MatrixFromAxes(const vantor::core::vector3df& right, const vantor::core::vector3df& forward,
                                     const vantor::core::vector3df& up);

// The rotation of Euler angles in degrees about x, y and z, built from the half angles and normalised.
vantor::core::quaternion QuaternionFromEulerDegrees(const vantor::core::vector3df& degrees);

// The rotation that looks along the direction with +Z up: its axes are right = d x (0, 0, 1), d and up =
// right x d (the game object's layout, forward along +Y). A zero direction keeps the given rotation; a
// vertical one takes +X as its right axis, since d x (0, 0, 1) vanishes there.
vantor::core::quaternion LookRotationFromDirection(const vantor::core::vector3df& direction,
                                                   const vantor::core::quaternion& keep = {});
// The rotation's forward axis: (0, 1, 0) turned by it, as the game object's axes are.
vantor::core::vector3df ForwardOfRotation(const vantor::core::quaternion& rotation);

// The shortest rotation that turns the direction from into the direction to (neither need be unit
// length). Opposite directions give a half turn about an axis perpendicular to from; a zero direction
// gives the identity.
vantor::core::quaternion RotationBetween(const vantor::core::vector3df& from, const vantor::core::vector3df& to);

// Intersection of two infinite lines, each given by two points; false when they are parallel
// (|denominator| < 0.000001).
bool IntersectLines2D(const vantor::core::vector2df (&lineA)[2], const vantor::core::vector2df (&lineB)[2],
                      vantor::core::vector2df& out);

// The vector at unit length; a zero vector stays zero.
inline vantor::core::vector3df NormalisedOrZero(vantor::core::vector3df v) {
    if (v.getLengthSQ() > 0.0f) {
        v.normalize();
    }
    return v;
}

// Splits a rotation into its twist about the axis and the remaining swing: q = twist * swing.
void DecomposeSwingTwist(const vantor::core::quaternion& q, const vantor::core::vector3df& axis,
                         vantor::core::quaternion& twist, vantor::core::quaternion& swing);

// Heading in degrees of a direction in the x-y plane: 0 along +y, positive toward +x.
float HeadingFromDirection2D(const vantor::core::vector2df& direction);

// Euler angles in degrees, each in (-180, 180], of the rotation whose forward (y) axis is the
// direction, with the side axis forward x (0, 0, 1).
void MakeRotationFromDirection(const vantor::core::vector3df& direction, vantor::core::vector3df& euler);
