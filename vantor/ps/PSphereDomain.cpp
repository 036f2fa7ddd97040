/*
 * Places points on the surface of a sphere whose centre and radius are cached by setTransform and
 * read by each generate call, so a changed radius setting shows only once setTransform has run
 * again.
 */
#include "vantor/ps/PSphereDomain.h"

#include "vantor/ps/PRandom.h"

#include <cmath>

namespace vantor::ps {

PSphereDomain::PSphereDomain(const float* radius)
    : m_radius(radius), m_centre(0.0f, 0.0f, 0.0f), m_currentRadius(*radius) {}

void PSphereDomain::setTransform(const core::matrix4& matrix) {
    m_centre = matrix.getTranslation();
    const float axisLengths = core::vector3df(matrix[0], matrix[1], matrix[2]).getLength() +
                              core::vector3df(matrix[4], matrix[5], matrix[6]).getLength() +
                              core::vector3df(matrix[8], matrix[9], matrix[10]).getLength();
    // With a radius setting of 2 and axes of length 1, 2 and 3, the sum is 6 and the radius 4.
    m_currentRadius = *m_radius * axisLengths * 0.33333334f;
}

void PSphereDomain::generate(core::vector3df& out, int32_t* state, float /*fraction*/) {
    // A direction drawn uniformly inside the unit ball (points outside are drawn again), then pushed to the surface.
    core::vector3df direction;
    float lengthSq = 0.0f;
    do {
        const float u1 = drawRandom(state);
        const float u2 = drawRandom(state);
        const float u3 = drawRandom(state);
        direction.set(u1 - 0.5f, u2 - 0.5f, u3 - 0.5f);
        lengthSq = direction.getLengthSQ();
    } while (lengthSq > 0.25f);
    // A zero vector has no direction and would divide by zero; the point is then the centre
    // itself.
    if (lengthSq != 0.0f) {
        direction = direction / std::sqrt(lengthSq);
    }
    out = m_centre + direction * m_currentRadius;
}

} // namespace vantor::ps
