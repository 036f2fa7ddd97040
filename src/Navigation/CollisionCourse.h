#pragma once

#include "vantor/core/vector3d.h"

// Whether two spheres moving at constant velocities touch within a look-ahead: own minus other position and
// velocity, the sum of the radii and the look-ahead in seconds. The navigation components steer around the
// other agents with it.
struct SCollisionCourse {
    // When contact begins (negative: it has begun) and when it ends, in seconds from now
    float contactStart = 0.0f;
    float contactEnd = 0.0f;
    // The unit direction from the other to this one at their closest approach
    vantor::core::vector3df away;
};

// True, with the course, when the relative motion brings the two within the radius, the contact has not
// ended and begins before the look-ahead. Without relative motion there is no course.
bool FindCollisionCourse(const vantor::core::vector3df& offset, const vantor::core::vector3df& relativeVelocity,
                         float radius, float lookAhead, SCollisionCourse& out);
