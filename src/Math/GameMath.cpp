/*
 * Gathers stateless formulas for angles, vectors, quaternions and rotation matrices. Angles come
 * in and go out in degrees and are turned into radians only inside the functions. Directions
 * become rotations along two paths: LookRotationFromDirection builds three axes, packs them with
 * MatrixFromAxes and converts the result to a quaternion, while MakeRotationFromDirection fills a
 * matrix itself and reads Euler angles from it. ForwardOfRotation goes the other way, from a
 * quaternion back to its +Y axis. Most of the special cases guard a division or a normalisation
 * against vectors of no length.
 */
#include "Math/GameMath.h"

#include "vantor/core/CMatrix4.h"
#include "vantor/core/QuaternionFromMatrix.h"

#include <algorithm>
#include <cmath>

using vantor::core::matrix4;
using vantor::core::quaternion;
using vantor::core::vector2df;
using vantor::core::vector3df;

// Expects both angles within [-180, 180], since a single fold by 360 is all that follows. From 170
// toward -150 the difference is 320, so the angle becomes 170 + (-320 + 360) * 0.5 = 190, which
// folds to -170, halfway along the short way round.
void InterpolateAngleDeg(float& angle, float target, float factor) {
    if (std::fabs(angle - target) < 180.0f) {
        angle += factor * (target - angle);
        return;
    }
    angle = angle + (target - angle + 360.0f) * 0.5f;
    if (angle > 180.0f) {
        angle -= 360.0f;
    }
    if (angle < -180.0f) {
        angle += 360.0f;
    }
}

void InterpolateAnglesDeg(vector3df& angles, const vector3df& targets, float factor) {
    InterpolateAngleDeg(angles.X, targets.X, factor);
    InterpolateAngleDeg(angles.Y, targets.Y, factor);
    InterpolateAngleDeg(angles.Z, targets.Z, factor);
}

bool IsNearPosition(const vector3df& a, const vector3df& b, float zTolerance) {
    return std::fabs(b.X - a.X) <= 0.2f && std::fabs(b.Y - a.Y) <= 0.2f && std::fabs(b.Z - a.Z) <= zTolerance;
}

// The three weights u * u, 2 * t * u and t * t add up to 1, so t = 0 gives the first control point
// and t = 1 the last. At t = 0.5 they are 0.25, 0.5 and 0.25. The curve is pulled toward the
// middle point without generally passing through it.
void QuadraticBezierPoint(vector3df& out, const vector3df (&controlPoints)[3], float t) {
    const float u = 1.0f - t;
    out = controlPoints[0] * (u * u) + controlPoints[1] * (2.0f * t * u) + controlPoints[2] * (t * t);
}

// Uses two cross products instead of building a matrix. The formula holds only for a unit
// quaternion; another length would scale the result as well as turn it.
void RotateVectorByQuaternion(vector3df& v, const quaternion& q) {
    const vector3df u(q.X, q.Y, q.Z);
    const vector3df c = u.crossProduct(v);
    v = v + c * (2.0f * q.W) + u.crossProduct(c) * 2.0f;
}

// Splits the turn into a cosine part, a sine part at right angles to the axis, and the part along
// the axis, which is kept. The axis must be of unit length because it is not normalised here; only
// a zero axis is caught, and it returns v unchanged. Turning (1, 0, 0) by 90 degrees about (0, 0,
// 1) gives (0, 1, 0), up to rounding.
vector3df TurnAboutAxis(const vector3df& v, const vector3df& axis, float degrees) {
    if (axis.getLengthSQ() <= 0.0f) {
        return v;
    }
    constexpr float kDegreesToRadians = 0.017453292f;
    const float c = std::cos(degrees * kDegreesToRadians);
    const float s = std::sin(degrees * kDegreesToRadians);
    return v * c + axis.crossProduct(v) * s + axis * (axis.dotProduct(v) * (1.0f - c));
}

// Elements 3, 7 and 11 to 15 are not written and keep what the default matrix4 holds. The axes are
// copied as they are, so the caller must pass unit vectors at right angles to get a pure rotation.
matrix4 MatrixFromAxes(const vector3df& right, const vector3df& forward, const vector3df& up) {
    matrix4 m;
    m.M[0] = right.X;
    m.M[1] = right.Y;
    m.M[2] = right.Z;
    m.M[4] = forward.X;
    m.M[5] = forward.Y;
    m.M[6] = forward.Z;
    m.M[8] = up.X;
    m.M[9] = up.Y;
    m.M[10] = up.Z;
    return m;
}

matrix4 RotationMatrixFromDegrees(const vector3df& degrees) {
    constexpr float kDegreesToRadians = 0.017453292f;
    const float x = degrees.X * kDegreesToRadians;
    const float y = degrees.Y * kDegreesToRadians;
    const float z = degrees.Z * kDegreesToRadians;
    const float cx = std::cos(x);
    const float sx = std::sin(x);
    const float cy = std::cos(y);
    const float sy = std::sin(y);
    const float cz = std::cos(z);
    const float sz = std::sin(z);
    matrix4 m;
    m[0] = cy * cz;
    m[1] = cy * sz;
    m[2] = -sy;
    m[4] = sx * sy * cz - cx * sz;
    m[5] = sx * sy * sz + cx * cz;
    m[6] = sx * cy;
    m[8] = cx * sy * cz + sx * sz;
    m[9] = cx * sy * sz - sx * cz;
    m[10] = cx * cy;
    return m;
}

quaternion QuaternionFromEulerDegrees(const vector3df& degrees) {
    // Converts to radians and halves in one multiplication, as a quaternion is built from half
    // angles. The products stay in double until the final casts to float.
    constexpr double kHalfDegreeInRadians = 3.14159265358979323846 / 360.0;
    const double sr = std::sin(degrees.X * kHalfDegreeInRadians);
    const double cr = std::cos(degrees.X * kHalfDegreeInRadians);
    const double sp = std::sin(degrees.Y * kHalfDegreeInRadians);
    const double cp = std::cos(degrees.Y * kHalfDegreeInRadians);
    const double sy = std::sin(degrees.Z * kHalfDegreeInRadians);
    const double cy = std::cos(degrees.Z * kHalfDegreeInRadians);
    const double cpcy = cp * cy;
    const double spcy = sp * cy;
    const double cpsy = cp * sy;
    const double spsy = sp * sy;
    quaternion q(static_cast<float>(sr * cpcy - cr * spsy), static_cast<float>(cr * spcy + sr * cpsy),
                 static_cast<float>(cr * cpsy - sr * spcy), static_cast<float>(cr * cpcy + sr * spsy));
    return q.normalize();
}

quaternion RotationBetween(const vector3df& from, const vector3df& to) {
    const float fromLength = from.getLength();
    const float toLength = to.getLength();
    if (fromLength == 0.0f || toLength == 0.0f) {
        return quaternion();
    }
    const vector3df a = from / fromLength;
    const vector3df b = to / toLength;
    const float d = a.dotProduct(b);
    // Rounding can push the dot product of two unit vectors slightly past 1; such directions count
    // as equal.
    if (d >= 1.0f) {
        return quaternion();
    }
    // Near -1 the general formula below would divide by an s close to zero, and the cross product
    // no longer gives a usable axis.
    if (d <= -1.0f + 1e-6f) {
        // Half a turn about any axis perpendicular to from.
        vector3df axis = vector3df(1.0f, 0.0f, 0.0f).crossProduct(a);
        // from lies along the x axis, so the first cross product vanishes; the y axis is then
        // certain to be perpendicular to it.
        if (axis.getLengthSQ() < 1e-12f) {
            axis = vector3df(0.0f, 1.0f, 0.0f).crossProduct(a);
        }
        axis = axis / axis.getLength();
        return quaternion(axis.X, axis.Y, axis.Z, 0.0f);
    }
    // s is twice the cosine of half the angle, so a x b / s has the sine of the half angle as its
    // length and s * 0.5 is w. At a right angle d = 0, s is about 1.414 and w about 0.707.
    const float s = std::sqrt((1.0f + d) * 2.0f);
    const vector3df c = a.crossProduct(b) / s;
    quaternion q(c.X, c.Y, c.Z, s * 0.5f);
    return q.normalize();
}

// Solves for the position s along lineB; s is not clamped, so the crossing may lie outside both
// pairs of points. For lineA (0, 0)-(2, 0) and lineB (1, 1)-(1, -1), den = 4, s = 2 / 4 = 0.5 and
// out = (1, 0). On false, out is left untouched.
bool IntersectLines2D(const vector2df (&lineA)[2], const vector2df (&lineB)[2], vector2df& out) {
    const vector2df& q1 = lineA[0];
    const vector2df& q2 = lineA[1];
    const vector2df& p1 = lineB[0];
    const vector2df& p2 = lineB[1];
    const float den = (p1.Y - p2.Y) * (q2.X - q1.X) - (p1.X - p2.X) * (q2.Y - q1.Y);
    if (std::fabs(den) < 0.000001f) {
        return false;
    }
    const float s = ((q2.X - q1.X) * (p1.Y - q1.Y) - (q2.Y - q1.Y) * (p1.X - q1.X)) / den;
    out = p1 + (p2 - p1) * s;
    return true;
}

// Projects the vector part of q onto the axis, which must be of unit length, and keeps w;
// normalising that gives the twist. The swing is what remains once the twist is undone from the
// left, so the order of the product matters.
void DecomposeSwingTwist(const quaternion& q, const vector3df& axis, quaternion& twist, quaternion& swing) {
    const float e = vector3df(q.X, q.Y, q.Z).dotProduct(axis);
    const vector3df projected = axis * e;
    twist = quaternion(projected.X, projected.Y, projected.Z, q.W);
    twist.normalize();
    // A unit twist's inverse is its conjugate; a zero twist stays zero.
    swing = twist.getConjugate() * q;
}

float HeadingFromDirection2D(const vector2df& direction) {
    vector2df d = direction;
    d.normalize();
    // Rounding in the normalisation could leave Y just beyond 1, for which acos gives no number.
    const float y = std::clamp(d.Y, -1.0f, 1.0f);
    const float heading = std::acos(y) * 57.295776f;
    // acos covers only 0 to 180, so the sign of X chooses the side: (1, 0) gives 90 and (-1, 0)
    // gives -90.
    return d.X < 0.0f ? -heading : heading;
}

void MakeRotationFromDirection(const vector3df& direction, vector3df& euler) {
    vector3df forward = direction;
    forward.normalize();
    vector3df right = forward.crossProduct(vector3df(0.0f, 0.0f, 1.0f));
    right.normalize();
    const vector3df third = right.crossProduct(forward);

    matrix4 rotation;
    const vector3df rows[3] = {right, forward, third};
    for (int row = 0; row < 3; ++row) {
        rotation[row * 4 + 0] = rows[row].X;
        rotation[row * 4 + 1] = rows[row].Y;
        rotation[row * 4 + 2] = rows[row].Z;
    }
    euler = rotation.getRotationDegrees();
    for (float* angle : {&euler.X, &euler.Y, &euler.Z}) {
        if (*angle > 180.0f) {
            *angle -= 360.0f;
        }
    }
}

quaternion LookRotationFromDirection(const vector3df& direction, const quaternion& keep) {
    if (direction.getLengthSQ() == 0.0f) {
        return keep;
    }
    vector3df d = direction;
    d.normalize();
    // This is d x (0, 0, 1) written out. For d = (0, 1, 0) it gives right = (1, 0, 0), and up then
    // comes out as (0, 0, 1).
    vector3df right(d.Y, -d.X, 0.0f);
    if (right.getLengthSQ() < 1e-12f) {
        right = vector3df(1.0f, 0.0f, 0.0f);
    }
    right.normalize();
    const vector3df up = right.crossProduct(d);
    quaternion out;
    return QuaternionFromMatrix(out, MatrixFromAxes(right, d, up));
}

vector3df ForwardOfRotation(const quaternion& rotation) {
    matrix4 m;
    m.setRotationFromQuaternion(rotation);
    return m.rotateVect(vector3df(0.0f, 1.0f, 0.0f));
}
