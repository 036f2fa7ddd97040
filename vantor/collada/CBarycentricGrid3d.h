/*
 * Maps a point in a box to the tetrahedron that holds it and to the point's weights at the four
 * corners. The constructor checks a database record and copies it, so lookups work on the grid's
 * own data. get divides the point's offset by the cell size to reach its cell directly, then
 * evaluates just the candidates listed there and takes the first with no negative weight. A grid
 * that fails the checks keeps no volumes, and its lookups return null.
 */
#pragma once

#include "vantor/ILogSink.h"
#include "vantor/IReferenceCounted.h"
#include "vantor/collada/DatabaseRecords.h"
#include "vantor/collada/SAnimationSurface.h"
#include "vantor/collada/SBarycentricCells.h"
#include "vantor/collada/TResRef.h"
#include "vantor/core/aabbox3d.h"
#include "vantor/core/vector3d.h"
#include "vantor/core/vector4d.h"
#include "vantor/os/Printer.h"

#include <cstdint>
#include <vector>

namespace vantor::collada {

// The 3-D counterpart of CBarycentricGrid2d: finds the tetrahedron of a packed grid that holds a point, and
// the point's four barycentric weights in it.
template <class Payload> class CBarycentricGrid3d : public IReferenceCounted {
public:
    // One tetrahedron prepared for lookup: a weight costs three multiplications and three
    // additions, with no determinant or division.
    struct SVolume {
        Payload payload{};
        // wi = k[i] + a[i] u + b[i] v + c[i] w over the box's normalised coordinates.
        float k[4] = {};
        float a[4] = {};
        float b[4] = {};
        float c[4] = {};
    };
    // Corner positions for getByLinearSearch, which pairs entry i with volume i.
    struct SVolumeGeometry {
        core::vector3df corners[4];
    };

    // Copies a packed grid; one that does not hold together is left empty (logged).
    explicit CBarycentricGrid3d(const TResRef<anim_pack::SBarycentricGrid3D>& record) {
        using R = anim_pack::SBarycentricGrid3D;
        m_cellsX = record.get(R::cellsX);
        m_cellsY = record.get(R::cellsY);
        m_cellsZ = record.get(R::cellsZ);
        const auto minimum = record.get(R::minimum);
        const auto maximum = record.get(R::maximum);
        m_box = {{minimum[0], minimum[1], minimum[2]}, {maximum[0], maximum[1], maximum[2]}};
        m_size = m_box.MaxEdge - m_box.MinEdge;
        const auto volumes = record.get(R::volumes);
        const uint32_t volumeCount = record.get(R::volumeCount);
        // The extents become divisors, so each must be above 0; a NaN extent fails the comparison
        // too. The array must have the stated length because that count is what m_cells.copy
        // receives as the number of volumes.
        bool sound = record && m_cellsX > 0 && m_cellsY > 0 && m_cellsZ > 0 && m_size.X > 0 && m_size.Y > 0 &&
                     m_size.Z > 0 && static_cast<uint32_t>(volumes.size()) == volumeCount;
        if (sound) {
            m_cellSize = {m_size.X / static_cast<float>(m_cellsX), m_size.Y / static_cast<float>(m_cellsY),
                          m_size.Z / static_cast<float>(m_cellsZ)};
            // Widened before multiplying: 2048 cells on each axis make 8589934592, which does not
            // fit in 32 bits.
            sound = m_cells.copy(record.get(R::cells), record.get(R::cellCount), record.get(R::indices),
                                 record.get(R::indexCount), uint64_t(m_cellsX) * uint64_t(m_cellsY) * uint64_t(m_cellsZ),
                                 volumeCount);
        }
        if (!sound) {
            os::Printer::logf(ELL_WARNING, "CBarycentricGrid3d: grid of %d x %d x %d cells does not hold together; "
                                           "it stays empty", m_cellsX, m_cellsY, m_cellsZ);
            // With zero counts the range test in get rejects any point, even if the cell table
            // holds entries.
            m_cellsX = m_cellsY = m_cellsZ = 0;
            return;
        }
        m_volumes.reserve(volumeCount);
        for (int32_t i = 0; i < volumes.size(); ++i) {
            const auto volume = volumes[i];
            const auto c = volume.get(anim_pack::SVolume::coefficients);
            SVolume copy;
            copy.payload =
                Payload{volume.get(anim_pack::SVolume::clipsIndex), volume.get(anim_pack::SVolume::weightsIndex)};
            // The 16 coefficients are grouped by term, not by corner: four constants, then four
            // factors each for u, v and w. Corner 2 takes c[2], c[6], c[10] and c[14].
            for (int j = 0; j < 4; ++j) {
                copy.k[j] = c[j];
                copy.a[j] = c[4 + j];
                copy.b[j] = c[8 + j];
                copy.c[j] = c[12 + j];
            }
            m_volumes.push_back(copy);
        }
    }

    // The payload of the tetrahedron holding the point, with its four corner weights; null when none does.
    const Payload* get(const core::vector3df& point, core::vector4df& weights) const {
        if (m_cells.cells.empty()) {
            return getByLinearSearch(point, weights);
        }
        const core::vector3df d = point - m_box.MinEdge;
        // Written as negated comparisons so that a NaN coordinate is turned away here and never
        // reaches the integer conversion.
        if (!(d.X >= 0) || !(d.Y >= 0) || !(d.Z >= 0)) {
            return nullptr;
        }
        const float fx = d.X / m_cellSize.X;
        const float fy = d.Y / m_cellSize.Y;
        const float fz = d.Z / m_cellSize.Z;
        // The upper edge is outside: on an axis from 0 to 10 with 5 cells, 9 gives 4.5 and cell 4,
        // while 10 gives 5 and is rejected. This comes before the casts because converting a float
        // beyond the int range is undefined.
        if (!(fx < static_cast<float>(m_cellsX)) || !(fy < static_cast<float>(m_cellsY)) ||
            !(fz < static_cast<float>(m_cellsZ))) {
            return nullptr;
        }
        const int32_t cx = static_cast<int32_t>(fx);
        const int32_t cy = static_cast<int32_t>(fy);
        const int32_t cz = static_cast<int32_t>(fz);
        if (cx >= m_cellsX || cy >= m_cellsY || cz >= m_cellsZ) {
            return nullptr;
        }
        // Cell coordinates choose the table entry, but the coefficients expect the position across
        // the whole box, from 0 to 1.
        const float u = d.X / m_size.X;
        const float v = d.Y / m_size.Y;
        const float w = d.Z / m_size.Z;
        // x runs fastest, then y, then z: with 4 x 3 x 2 cells, cell (1, 2, 1) is 1 + 4 * (2 + 3 *
        // 1) = 21.
        const size_t index = static_cast<size_t>(cx) + static_cast<size_t>(m_cellsX) *
                                                           (static_cast<size_t>(cy) + static_cast<size_t>(m_cellsY) * cz);
        const SBarycentricCells::SCell& cell = m_cells.cells[index];
        for (int32_t entry = cell.first; entry < cell.first + cell.count; ++entry) {
            const SVolume& volume = m_volumes[m_cells.indices[entry]];
            float out[4];
            for (int j = 0; j < 4; ++j) {
                out[j] = volume.k[j] + volume.a[j] * u + volume.b[j] * v + volume.c[j] * w;
            }
            // Written before the test, so after a null result weights may hold the values of a
            // rejected candidate.
            weights = {out[0], out[1], out[2], out[3]};
            // Zero counts as inside, so a point on a face shared by two tetrahedra goes to the one
            // listed first.
            if (out[0] >= 0 && out[1] >= 0 && out[2] >= 0 && out[3] >= 0) {
                return &volume.payload;
            }
        }
        return nullptr;
    }

    uint32_t getVolumeCount() const { return static_cast<uint32_t>(m_volumes.size()); }

private:
    // The search over tetrahedra a grid without a cell table falls back to; nothing fills that list here.
    const Payload* getByLinearSearch(const core::vector3df& p, core::vector4df& weights) const {
        for (size_t i = 0; i < m_geometries.size() && i < m_volumes.size(); ++i) {
            const core::vector3df* q = m_geometries[i].corners;
            const core::vector3df e0 = q[0] - q[3], e1 = q[1] - q[3], e2 = q[2] - q[3], r = p - q[3];
            // Six times the signed volume; it is 0 for a flat tetrahedron, which holds no point
            // and could not be divided by.
            const float det = e0.dotProduct(e1.crossProduct(e2));
            if (det == 0) {
                continue;
            }
            // Cramer's rule for r = w0 e0 + w1 e1 + w2 e2.
            const float w0 = r.dotProduct(e1.crossProduct(e2)) / det;
            const float w1 = e0.dotProduct(r.crossProduct(e2)) / det;
            const float w2 = e0.dotProduct(e1.crossProduct(r)) / det;
            // The weights sum to 1, so the last corner gets the remainder: 0.5, 0.25 and 0.125
            // leave 0.125.
            weights = {w0, w1, w2, 1 - w0 - w1 - w2};
            if (w0 >= 0 && w1 >= 0 && w2 >= 0 && weights.W >= 0) {
                return &m_volumes[i].payload;
            }
        }
        return nullptr;
    }

    int32_t m_cellsX = 0;
    int32_t m_cellsY = 0;
    int32_t m_cellsZ = 0;
    core::aabbox3df m_box = core::aabbox3df::empty();
    core::vector3df m_size;
    core::vector3df m_cellSize;
    // The cell table's indices are positions in this vector, so it must keep the record's order.
    std::vector<SVolume> m_volumes;
    std::vector<SVolumeGeometry> m_geometries;
    SBarycentricCells m_cells;
};

} // namespace vantor::collada
