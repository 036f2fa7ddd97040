/*
 * Spawns points in a box held as one corner and three edge vectors, which setTransform rebuilds
 * from the current sizes and generate then combines with three random draws.
 */
#include "vantor/ps/PBoxDomain.h"

#include "vantor/ps/PRandom.h"

namespace vantor::ps {

PBoxDomain::PBoxDomain(const float* width, const float* height, const float* depth)
    : m_width(width), m_height(height), m_depth(depth), m_previousCorner(0.0f, 0.0f, 0.0f),
      m_corner(-*width * 0.5f, -*height * 0.5f, -*depth * 0.5f), m_edgeX(*width, 0.0f, 0.0f),
      m_edgeY(0.0f, *height, 0.0f), m_edgeZ(0.0f, 0.0f, *depth) {}

void PBoxDomain::setTransform(const core::matrix4& matrix) {
    const float w = *m_width;
    const float h = *m_height;
    const float d = *m_depth;
    // Saved before the corner is overwritten; a second call within one step would lose the earlier
    // placement that generate blends from.
    m_previousCorner = m_corner;
    m_corner = matrix.transformVect(core::vector3df(-w * 0.5f, -h * 0.5f, -d * 0.5f));
    m_edgeX = core::vector3df(matrix[0], matrix[1], matrix[2]) * w;
    m_edgeY = core::vector3df(matrix[4], matrix[5], matrix[6]) * h;
    m_edgeZ = core::vector3df(matrix[8], matrix[9], matrix[10]) * d;
}

void PBoxDomain::generate(core::vector3df& out, int32_t* state, float fraction) {
    const float u1 = drawRandom(state);
    const float u2 = drawRandom(state);
    const float u3 = drawRandom(state);
    // Only the corner is blended, the edges are the current ones. With an identity matrix, width
    // 4, fraction 1 and u1 = 0.25, X is -2 + 1 = -1.
    out = m_previousCorner + (m_corner - m_previousCorner) * fraction + m_edgeX * u1 + m_edgeY * u2 + m_edgeZ * u3;
}

} // namespace vantor::ps
