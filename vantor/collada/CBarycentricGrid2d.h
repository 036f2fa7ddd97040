#pragma once

#include "vantor/ILogSink.h"
#include "vantor/IReferenceCounted.h"
#include "vantor/collada/DatabaseRecords.h"
#include "vantor/collada/SAnimationSurface.h"
#include "vantor/collada/SBarycentricCells.h"
#include "vantor/collada/TResRef.h"
#include "vantor/core/vector2d.h"
#include "vantor/core/vector3d.h"
#include "vantor/os/Printer.h"

#include <cstdint>
#include <vector>

namespace vantor::collada {

// Finds the triangle of a 2-D parameter space that holds a point, and the point's barycentric weights in it.
// A grid from the database has a uniform cell table listing candidate triangles per cell, each with its
// weights precomputed as affine functions of the point; a grid built triangle by triangle (add) searches
// them all.
template <class Payload> class CBarycentricGrid2d : public IReferenceCounted {
public:
    struct SSurface {
        Payload payload{};
        // wi = k[i] + a[i] u + b[i] v over the grid's normalised coordinates (u, v).
        float k[3] = {};
        float a[3] = {};
        float b[3] = {};
    };
    struct SSurfaceGeometry {
        core::vector2df corners[3];
    };

    // An empty grid to which triangles are added.
    CBarycentricGrid2d() = default;

    // Copies a packed grid; the record may go away afterwards. A grid whose cell counts, rectangle, cell table
    // or indices do not hold together is left empty (logged): it finds nothing.
    explicit CBarycentricGrid2d(const TResRef<anim_pack::SBarycentricGrid2D>& record) : m_packed(true) {
        using R = anim_pack::SBarycentricGrid2D;
        m_cellsX = record.get(R::cellsX);
        m_cellsY = record.get(R::cellsY);
        const auto minimum = record.get(R::minimum);
        const auto maximum = record.get(R::maximum);
        m_minimum = {minimum[0], minimum[1]};
        m_maximum = {maximum[0], maximum[1]};
        m_size = m_maximum - m_minimum;
        const auto surfaces = record.get(R::surfaces);
        const uint32_t surfaceCount = record.get(R::surfaceCount);
        bool sound = record && m_cellsX > 0 && m_cellsY > 0 && m_size.X > 0 && m_size.Y > 0 &&
                     static_cast<uint32_t>(surfaces.size()) == surfaceCount;
        if (sound) {
            m_cellSize = {m_size.X / static_cast<float>(m_cellsX), m_size.Y / static_cast<float>(m_cellsY)};
            sound = m_cells.copy(record.get(R::cells), record.get(R::cellCount), record.get(R::indices),
                                 record.get(R::indexCount),
                                 uint64_t(m_cellsX) * uint64_t(m_cellsY), surfaceCount);
        }
        if (!sound) {
            os::Printer::logf(ELL_WARNING, "CBarycentricGrid2d: grid of %d x %d cells does not hold together; "
                                           "it stays empty", m_cellsX, m_cellsY);
            m_cellsX = m_cellsY = 0;
            return;
        }
        m_surfaces.reserve(surfaceCount);
        for (int32_t i = 0; i < surfaces.size(); ++i) {
            const auto surface = surfaces[i];
            const auto c = surface.get(anim_pack::SSurface::coefficients);
            SSurface copy;
            copy.payload = Payload{surface.get(anim_pack::SSurface::clipsIndex),
                                   surface.get(anim_pack::SSurface::weightsIndex)};
            for (int j = 0; j < 3; ++j) {
                copy.k[j] = c[j];
                copy.a[j] = c[3 + j];
                copy.b[j] = c[6 + j];
            }
            m_surfaces.push_back(copy);
        }
    }

    // Appends a triangle to a grid built by add; a packed grid ignores the call.
    void add(const Payload& payload, const core::vector2df& a, const core::vector2df& b, const core::vector2df& c) {
        if (m_packed) {
            return;
        }
        SSurface surface;
        surface.payload = payload;
        m_surfaces.push_back(surface);
        m_geometries.push_back({{a, b, c}});
    }

    // The payload of the triangle holding the point, with the weights of its three corners in weights (x the
    // first); null when none holds it (weights are then unspecified). Points on the maximum edges are outside.
    const Payload* get(const core::vector2df& point, core::vector3df& weights) const {
        return m_packed ? getFromCells(point, weights) : getByLinearSearch(point, weights);
    }

    bool isPacked() const { return m_packed; }
    uint32_t getSurfaceCount() const { return static_cast<uint32_t>(m_surfaces.size()); }

private:
    const Payload* getFromCells(const core::vector2df& point, core::vector3df& weights) const {
        if (m_cells.cells.empty()) {
            return nullptr;
        }
        const float dx = point.X - m_minimum.X;
        const float dy = point.Y - m_minimum.Y;
        // NaN fails these tests too.
        if (!(dx >= 0) || !(dy >= 0)) {
            return nullptr;
        }
        const float fx = dx / m_cellSize.X;
        const float fy = dy / m_cellSize.Y;
        if (!(fx < static_cast<float>(m_cellsX)) || !(fy < static_cast<float>(m_cellsY))) {
            return nullptr;
        }
        const int32_t cx = static_cast<int32_t>(fx);
        const int32_t cy = static_cast<int32_t>(fy);
        if (cx >= m_cellsX || cy >= m_cellsY) {
            return nullptr;
        }
        const float u = dx / m_size.X;
        const float v = dy / m_size.Y;
        const SBarycentricCells::SCell& cell = m_cells.cells[static_cast<size_t>(cx) + static_cast<size_t>(m_cellsX) * cy];
        for (int32_t entry = cell.first; entry < cell.first + cell.count; ++entry) {
            const SSurface& surface = m_surfaces[m_cells.indices[entry]];
            weights.X = surface.k[0] + surface.a[0] * u + surface.b[0] * v;
            weights.Y = surface.k[1] + surface.a[1] * u + surface.b[1] * v;
            weights.Z = surface.k[2] + surface.a[2] * u + surface.b[2] * v;
            if (weights.X >= 0 && weights.Y >= 0 && weights.Z >= 0) {
                return &surface.payload;
            }
        }
        return nullptr;
    }

    const Payload* getByLinearSearch(const core::vector2df& p, core::vector3df& weights) const {
        for (size_t i = 0; i < m_geometries.size(); ++i) {
            const core::vector2df& a = m_geometries[i].corners[0];
            const core::vector2df& b = m_geometries[i].corners[1];
            const core::vector2df& c = m_geometries[i].corners[2];
            const float det = (a.X - c.X) * (b.Y - c.Y) + (c.X - b.X) * (a.Y - c.Y);
            // A degenerate triangle holds no point.
            if (det == 0) {
                continue;
            }
            weights.X = ((b.Y - c.Y) * (p.X - c.X) + (c.X - b.X) * (p.Y - c.Y)) / det;
            weights.Y = ((a.X - c.X) * (p.Y - c.Y) - (p.X - c.X) * (a.Y - c.Y)) / det;
            weights.Z = 1 - weights.X - weights.Y;
            if (weights.X >= 0 && weights.Y >= 0 && weights.Z >= 0) {
                return &m_surfaces[i].payload;
            }
        }
        return nullptr;
    }

    bool m_packed = false;
    int32_t m_cellsX = 0;
    int32_t m_cellsY = 0;
    core::vector2df m_minimum;
    core::vector2df m_maximum;
    core::vector2df m_size;
    core::vector2df m_cellSize;
    std::vector<SSurface> m_surfaces;
    // Filled only by add, in step with the surfaces.
    std::vector<SSurfaceGeometry> m_geometries;
    SBarycentricCells m_cells;
};

} // namespace vantor::collada
