/*
 * Solves for the times at which the spheres' distance equals the radius, then accepts the interval
 * if it overlaps the look-ahead.
 */
#include "Navigation/CollisionCourse.h"

#include <cmath>

bool FindCollisionCourse(const vantor::core::vector3df& offset, const vantor::core::vector3df& relativeVelocity,
                         float radius, float lookAhead, SCollisionCourse& out) {
    // |offset + relativeVelocity t| = radius: a t² + b t + c = 0.
    const float a = relativeVelocity.getLengthSQ();
    if (a <= 0.0f) {
        return false;
    }
    const float b = 2.0f * offset.dotProduct(relativeVelocity);
    const float c = offset.getLengthSQ() - radius * radius;
    const float disc = b * b - 4.0f * a * c;
    if (disc <= 0.0f) {
        return false;
    }
    const float root = std::sqrt(disc);
    // Offset (10, 0, 0), relative velocity (-2, 0, 0) and radius 2 give a = 4, b = -40, c = 96 and
    // root = 8: contact from 4 to 6 seconds.
    out.contactEnd = (root - b) / (2.0f * a);
    out.contactStart = (-b - root) / (2.0f * a);
    if (out.contactEnd <= 0.0f || out.contactStart >= lookAhead) {
        return false;
    }
    const float closest = -b / (2.0f * a);
    out.away = offset + relativeVelocity * closest;
    out.away.normalize();
    return true;
}
