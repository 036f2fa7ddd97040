#include "vantor/irradiance/CIrradianceVolume.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace vantor::irradiance {

namespace {

// One axis of a sample: the two neighbouring point indices (clamped into the grid) and the fraction between
// them, taken from the unclamped truncated index so that it extrapolates just below the first point.
struct SAxisStep {
    int32_t lower;
    int32_t upper;
    float fraction;
};

SAxisStep stepAlong(float coordinate, float minimum, float inverseSpacing, int32_t points) {
    float f = (coordinate - minimum) * inverseSpacing;
    // Far outside, both neighbours clamp to the same edge point and the fraction no longer matters; keeping f
    // in a small range keeps the truncation defined (and a NaN position samples the first point).
    if (!(f > -2.0f)) {
        f = -2.0f;
    } else if (f > static_cast<float>(points) + 1.0f) {
        f = static_cast<float>(points) + 1.0f;
    }
    const auto truncated = static_cast<int32_t>(f);
    return {std::clamp(truncated, 0, points - 1), std::clamp(truncated + 1, 0, points - 1),
            f - static_cast<float>(truncated)};
}

} // namespace

int32_t CIrradianceVolume::computeAxisPointCount(float minimum, float maximum, float spacing) {
    if (!(spacing > 0.0f) || !std::isfinite(spacing) || !std::isfinite(minimum) || !std::isfinite(maximum)) {
        return 0;
    }
    const float steps = (maximum - minimum) / spacing + 0.5f;
    // int(steps) + 1 must lie in [1, kMaxAxisPoints]; checked on the float before the conversion.
    if (!(steps > -1.0f) || !(steps < static_cast<float>(kMaxAxisPoints))) {
        return 0;
    }
    return static_cast<int32_t>(steps) + 1;
}

int64_t CIrradianceVolume::computePointsPerGrid(const core::vector3df& minimum, const core::vector3df& maximum,
                                                float spacing) {
    const int64_t counts[3] = {computeAxisPointCount(minimum.X, maximum.X, spacing),
                               computeAxisPointCount(minimum.Y, maximum.Y, spacing),
                               computeAxisPointCount(minimum.Z, maximum.Z, spacing)};
    if (counts[0] == 0 || counts[1] == 0 || counts[2] == 0) {
        return 0;
    }
    // Three axes of up to kMaxAxisPoints overflow 64 bits; any product past the grid limit stops there.
    int64_t points = 1;
    for (const int64_t count : counts) {
        points *= count;
        if (points > kMaxPointsPerGrid) {
            return kMaxPointsPerGrid + 1;
        }
    }
    return points;
}

CIrradianceVolume::CIrradianceVolume(const core::vector3df& minimum, const core::vector3df& maximum, float spacing,
                                     int32_t gridCount, float falloff)
    : m_minimum(minimum), m_maximum(maximum), m_spacing(spacing), m_gridCount(gridCount),
      m_nx(computeAxisPointCount(minimum.X, maximum.X, spacing)),
      m_ny(computeAxisPointCount(minimum.Y, maximum.Y, spacing)),
      m_nz(computeAxisPointCount(minimum.Z, maximum.Z, spacing)),
      m_pointsPerGrid(static_cast<int32_t>(computePointsPerGrid(minimum, maximum, spacing))),
      m_falloff(falloff == 0.0f || falloff == 1000.0f ? kDefaultFalloff : falloff) {
    assert(computePointsPerGrid(minimum, maximum, spacing) > 0 &&
           computePointsPerGrid(minimum, maximum, spacing) <= kMaxPointsPerGrid && gridCount > 0);
    m_grids.reserve(static_cast<std::size_t>(gridCount));
    for (int32_t g = 0; g < gridCount; ++g) {
        m_grids.push_back(std::make_unique<CIrradiancePoint[]>(static_cast<std::size_t>(m_pointsPerGrid)));
    }
}

void CIrradianceVolume::translate(const core::vector3df& offset) {
    m_minimum += offset;
    m_maximum += offset;
}

bool CIrradianceVolume::contains(const core::vector3df& p) const {
    return m_minimum.X <= p.X && p.X <= m_maximum.X && m_minimum.Y <= p.Y && p.Y <= m_maximum.Y && m_minimum.Z <= p.Z &&
           p.Z <= m_maximum.Z;
}

float CIrradianceVolume::getDistance(const core::vector3df& p) const {
    const float dx = std::max({m_minimum.X - p.X, p.X - m_maximum.X, 0.0f});
    const float dy = std::max({m_minimum.Y - p.Y, p.Y - m_maximum.Y, 0.0f});
    const float dz = std::max({m_minimum.Z - p.Z, p.Z - m_maximum.Z, 0.0f});
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

CIrradiancePoint CIrradianceVolume::sample(const core::vector3df& position, int32_t g) const {
    assert(g >= 0 && g < m_gridCount);
    if (g < 0 || g >= m_gridCount) {
        return {};
    }
    const float inverseSpacing = 1.0f / m_spacing;
    const SAxisStep x = stepAlong(position.X, m_minimum.X, inverseSpacing, m_nx);
    const SAxisStep y = stepAlong(position.Y, m_minimum.Y, inverseSpacing, m_ny);
    const SAxisStep z = stepAlong(position.Z, m_minimum.Z, inverseSpacing, m_nz);
    const CIrradiancePoint* grid = getGrid(g);
    const auto at = [&](int32_t i, int32_t j, int32_t k) -> const CIrradiancePoint& {
        return grid[i + m_nx * (j + m_ny * k)];
    };

    CIrradiancePoint alongZ[2][2];
    for (int32_t a = 0; a < 2; ++a) {
        for (int32_t b = 0; b < 2; ++b) {
            const int32_t i = a == 0 ? x.lower : x.upper;
            const int32_t j = b == 0 ? y.lower : y.upper;
            alongZ[a][b].lerp(at(i, j, z.lower), at(i, j, z.upper), z.fraction);
        }
    }
    CIrradiancePoint alongY[2];
    alongY[0].lerp(alongZ[0][0], alongZ[0][1], y.fraction);
    alongY[1].lerp(alongZ[1][0], alongZ[1][1], y.fraction);
    CIrradiancePoint result;
    result.lerp(alongY[0], alongY[1], x.fraction);
    return result;
}

} // namespace vantor::irradiance
