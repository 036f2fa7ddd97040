#pragma once

#include "tools/navigation/CNavMeshWriter.h"

#include "vantor/core/aabbox3d.h"
#include "vantor/core/vector3d.h"

#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

class CNavMesh;

// Builds navigation mesh records from plain shapes: convex polygons (or grids of squares) in world
// coordinates, each in a section. Polygons are split into triangles wound counter-clockwise seen from +Z;
// triangles sharing an edge (the same two corners) become neighbours; portal edges name a boundary edge by
// its two corners. The cells are then ordered for a tree split at the median of the cells' centres along the
// longest axis of each range, down to leaves of a few cells.
class NavMeshBuilder {
public:
    struct SBuilt {
        SNavMeshRecord record;
        // For each polygon added, its cells in the built record
        std::vector<std::vector<int16_t>> polygonCells;
    };

    NavMeshBuilder& SetId(int32_t id);
    // Cells per leaf at most (default 4).
    NavMeshBuilder& SetLeafSize(int cells);
    // A convex polygon; corners at the same position as earlier ones are the same vertex. Its index.
    int AddPolygon(const std::vector<vantor::core::vector3df>& corners, uint8_t section = 0);
    // columns x rows squares of the size from the origin along +X and +Y, row by row; the first's index.
    int AddGrid(int columns, int rows, float size, const vantor::core::vector3df& origin, uint8_t section = 0);
    // The same grid without the squares whose footprint overlaps a blocked box's (walls, crates standing on the
    // floor); the number of squares added.
    int AddGridAround(int columns, int rows, float size, const vantor::core::vector3df& origin,
                      const std::vector<vantor::core::aabbox3df>& blocked, uint8_t section = 0);
    // The boundary edge between these two corners lies in the portal.
    NavMeshBuilder& AddPortalEdge(const vantor::core::vector3df& a, const vantor::core::vector3df& b, int32_t portalId);

    SBuilt Build() const;
    // The built record as the level loader reads it.
    std::unique_ptr<CNavMesh> BuildMesh() const;

private:
    struct SPortalEdge {
        int a;
        int b;
        int32_t portalId;
    };
    struct SPolygon {
        std::vector<int> corners;
        uint8_t section;
    };

    int VertexAt(const vantor::core::vector3df& position);

    int32_t m_id = 0;
    int m_leafSize = 4;
    std::vector<vantor::core::vector3df> m_vertices;
    std::map<std::tuple<float, float, float>, int> m_vertexIndex;
    std::vector<SPolygon> m_polygons;
    std::vector<SPortalEdge> m_portalEdges;
};
