#pragma once

#include "vantor/core/vector3d.h"
#include "vantor/irradiance/CIrradiancePoint.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vantor::irradiance {

// An axis-aligned box filled with regular grids of lighting records. Grid point (i, j, k) sits at
// min + spacing (i, j, k) and is record i + nx (j + ny k) of a grid: x varies fastest, then y, then z.
// A volume holds one or more grids of the same shape (alternative lighting set-ups of the same place).
class CIrradianceVolume {
public:
    // The falloff that a stored 0 or 1000 stands for.
    static constexpr float kDefaultFalloff = 2.0f;
    // More points than this on one axis is not a grid any file holds; it also keeps every index an int.
    static constexpr int32_t kMaxAxisPoints = 1 << 24;

    // Grid points on an axis from minimum to maximum: int((maximum - minimum) / spacing + 0.5) + 1, the
    // conversion truncating. Writers of irradiance files use this same rounding. 0 when the result is not
    // a count from 1 to kMaxAxisPoints (an axis not finite, a spacing that is not a positive number).
    static int32_t computeAxisPointCount(float minimum, float maximum, float spacing);
    // nx ny nz for the box and spacing; 0 when an axis has no valid count, kMaxPointsPerGrid + 1 when the
    // product passes kMaxPointsPerGrid.
    static int64_t computePointsPerGrid(const core::vector3df& minimum, const core::vector3df& maximum, float spacing);
    // The most records one grid may hold, so that every record index is an int.
    static constexpr int64_t kMaxPointsPerGrid = 0x7FFFFFFF;

    // A volume whose gridCount grids are allocated and zeroed. The box and spacing must give from 1 to
    // kMaxPointsPerGrid records per grid and gridCount must be at least 1. A falloff of 0 or 1000 becomes 2.
    CIrradianceVolume(const core::vector3df& minimum, const core::vector3df& maximum, float spacing, int32_t gridCount,
                      float falloff);

    const core::vector3df& getMinimum() const { return m_minimum; }
    const core::vector3df& getMaximum() const { return m_maximum; }
    float getSpacing() const { return m_spacing; }
    int32_t getGridCount() const { return m_gridCount; }
    int32_t getPointCountX() const { return m_nx; }
    int32_t getPointCountY() const { return m_ny; }
    int32_t getPointCountZ() const { return m_nz; }
    int32_t getPointsPerGrid() const { return m_pointsPerGrid; }
    float getFalloff() const { return m_falloff; }

    // The records of grid g, getPointsPerGrid() of them.
    CIrradiancePoint* getGrid(int32_t g) { return m_grids[static_cast<std::size_t>(g)].get(); }
    const CIrradiancePoint* getGrid(int32_t g) const { return m_grids[static_cast<std::size_t>(g)].get(); }
    CIrradiancePoint& getPoint(int32_t g, int32_t i, int32_t j, int32_t k) {
        return getGrid(g)[i + m_nx * (j + m_ny * k)];
    }

    // Both corners move by the offset; the grid moves with them.
    void translate(const core::vector3df& offset);

    // Inclusive on both faces.
    bool contains(const core::vector3df& position) const;
    // Distance from the box, 0 inside.
    float getDistance(const core::vector3df& position) const;
    // The record of grid g at the position, blended trilinearly from the eight grid points around it
    // (first along z, then y, then x). Just below the minimum corner the blend extrapolates from the first
    // two points of an axis; further outside, the nearest edge value is returned. A grid index outside the
    // volume's grids answers the zero record.
    CIrradiancePoint sample(const core::vector3df& position, int32_t g) const;

private:
    std::vector<std::unique_ptr<CIrradiancePoint[]>> m_grids;
    core::vector3df m_minimum;
    core::vector3df m_maximum;
    float m_spacing;
    int32_t m_gridCount;
    int32_t m_nx;
    int32_t m_ny;
    int32_t m_nz;
    int32_t m_pointsPerGrid;
    float m_falloff;
};

} // namespace vantor::irradiance
