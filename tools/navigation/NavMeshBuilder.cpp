/*
 * Collects polygons and portal edges as indices into a shared vertex list, then turns them into a
 * navigation mesh record. Build cuts the polygons into triangles, has BuildSpaceDivTree order
 * them, and numbers the cells by that order before it fills in corners, neighbours and portals.
 * Neighbours have to be matched before portals, because the edges left unmatched are the boundary
 * a portal may lie on. Build leaves the builder unchanged, so shapes can be added and the mesh
 * built again.
 */
#include "tools/navigation/NavMeshBuilder.h"

#include "Navigation/CNavMesh.h"
#include "tools/navigation/CObjSpaceDivTreeWriter.h"

#include <algorithm>
#include <cassert>
#include <limits>
#include <numeric>
#include <utility>

using vantor::core::vector3df;

namespace {

// A triangle before it gets its cell number: corner holds indices into the vertex list, polygon
// the index AddPolygon returned.
struct STriangle {
    int corner[3];
    uint8_t section;
    int polygon;
};

} // namespace

NavMeshBuilder& NavMeshBuilder::SetId(int32_t id) {
    m_id = id;
    return *this;
}

NavMeshBuilder& NavMeshBuilder::SetLeafSize(int cells) {
    m_leafSize = cells;
    return *this;
}

// Positions match when all three floats compare equal, with no tolerance. Adjoining shapes must
// arrive at the very same values for a shared corner, or they get separate vertices and the edge
// between them stays a boundary.
int NavMeshBuilder::VertexAt(const vector3df& position) {
    const auto [entry, added] =
        m_vertexIndex.emplace(std::make_tuple(position.X, position.Y, position.Z), static_cast<int>(m_vertices.size()));
    if (added) {
        m_vertices.push_back(position);
    }
    return entry->second;
}

int NavMeshBuilder::AddPolygon(const std::vector<vector3df>& corners, uint8_t section) {
    SPolygon polygon{{}, section};
    for (const vector3df& corner : corners) {
        polygon.corners.push_back(VertexAt(corner));
    }
    // Counter-clockwise seen from +Z: a polygon given the other way round is turned.
    float area = 0.0f;
    for (size_t i = 0; i < corners.size(); ++i) {
        const vector3df& a = corners[i];
        const vector3df& b = corners[(i + 1) % corners.size()];
        // Sums twice the signed area over X and Y, leaving Z out. The corners (0,0), (0,1), (1,1)
        // give -1, so that polygon is reversed.
        area += a.X * b.Y - b.X * a.Y;
    }
    if (area < 0.0f) {
        std::reverse(polygon.corners.begin(), polygon.corners.end());
    }
    m_polygons.push_back(std::move(polygon));
    return static_cast<int>(m_polygons.size()) - 1;
}

int NavMeshBuilder::AddGrid(int columns, int rows, float size, const vector3df& origin, uint8_t section) {
    // Squares are added row by row, so the one at a given row and column has the index first + row
    // * columns + column. An empty grid returns the index the next polygon will get.
    const auto first = static_cast<int>(m_polygons.size());
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const vector3df corner =
                origin + vector3df(static_cast<float>(column) * size, static_cast<float>(row) * size, 0.0f);
            AddPolygon({corner, corner + vector3df(size, 0.0f, 0.0f), corner + vector3df(size, size, 0.0f),
                        corner + vector3df(0.0f, size, 0.0f)},
                       section);
        }
    }
    return first;
}

int NavMeshBuilder::AddGridAround(int columns, int rows, float size, const vector3df& origin,
                                  const std::vector<vantor::core::aabbox3df>& blocked, uint8_t section) {
    int added = 0;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const vector3df corner =
                origin + vector3df(static_cast<float>(column) * size, static_cast<float>(row) * size, 0.0f);
            // The test looks at X and Y and ignores height. Its comparisons are strict, so
            // touching does not count: with size 1, a box from X 1 to 2 drops the square starting
            // at 1 and keeps those starting at 0 and 2.
            const bool covered = std::any_of(blocked.begin(), blocked.end(), [&](const vantor::core::aabbox3df& box) {
                return box.MinEdge.X < corner.X + size && corner.X < box.MaxEdge.X && box.MinEdge.Y < corner.Y + size &&
                       corner.Y < box.MaxEdge.Y;
            });
            if (covered) {
                continue;
            }
            AddPolygon({corner, corner + vector3df(size, 0.0f, 0.0f), corner + vector3df(size, size, 0.0f),
                        corner + vector3df(0.0f, size, 0.0f)},
                       section);
            ++added;
        }
    }
    return added;
}

// The corners go through VertexAt, so an edge may be named before its polygon is added. Whether it
// really is a boundary edge is checked in Build.
NavMeshBuilder& NavMeshBuilder::AddPortalEdge(const vector3df& a, const vector3df& b, int32_t portalId) {
    m_portalEdges.push_back({VertexAt(a), VertexAt(b), portalId});
    return *this;
}

NavMeshBuilder::SBuilt NavMeshBuilder::Build() const {
    // Fans of the polygons.
    std::vector<STriangle> triangles;
    for (size_t p = 0; p < m_polygons.size(); ++p) {
        const SPolygon& polygon = m_polygons[p];
        // A polygon of n corners gives n - 2 triangles around corner 0, all wound as the polygon
        // is: corners 0, 1, 2, 3 become (0, 1, 2) and (0, 2, 3). The fan covers the shape properly
        // when it is convex. With fewer than three corners the loop doesn't run and the polygon
        // has no cells.
        for (size_t i = 1; i + 1 < polygon.corners.size(); ++i) {
            triangles.push_back({{polygon.corners[0], polygon.corners[i], polygon.corners[i + 1]},
                                 polygon.section,
                                 static_cast<int>(p)});
        }
    }
    // A record counts its vertices and cells in 16 signed bits.
    assert(m_vertices.size() <= 32767 && triangles.size() <= 32767 && "more than a record can hold");
    // The cells are the triangles in the order of their tree, each filed by its centre and its bounds.
    std::vector<STreeItem> treeItems;
    for (const STriangle& triangle : triangles) {
        STreeItem item;
        item.box = vantor::core::aabbox3df::empty();
        for (const int corner : triangle.corner) {
            item.centre += m_vertices[static_cast<size_t>(corner)];
            item.box.addInternalPoint(m_vertices[static_cast<size_t>(corner)]);
        }
        item.centre = item.centre / 3.0f;
        item.section = triangle.section;
        treeItems.push_back(item);
    }
    std::vector<int> order;
    const STreeBlock tree = BuildSpaceDivTree(treeItems, m_leafSize, order);
    // Inverts order, which maps tree positions to triangles, to find the cell of a triangle: order
    // {2, 0, 1} gives cellOf {1, 2, 0}.
    std::vector<int16_t> cellOf(triangles.size());
    for (size_t position = 0; position < order.size(); ++position) {
        cellOf[static_cast<size_t>(order[position])] = static_cast<int16_t>(position);
    }

    SBuilt built;
    SNavMeshRecord& record = built.record;
    record.id = m_id;
    record.vertices = m_vertices;
    for (const vector3df& vertex : m_vertices) {
        record.bounds.addInternalPoint(vertex);
    }
    // Sized up front because the loop below visits triangles in input order and so fills the cells
    // out of sequence.
    record.cells.resize(triangles.size());
    built.polygonCells.resize(m_polygons.size());
    // Edge e of a cell lies opposite corner e; the two cells of an edge (by its corners) are neighbours.
    std::map<std::pair<int, int>, std::pair<int16_t, int>> openEdges;
    for (size_t t = 0; t < triangles.size(); ++t) {
        const STriangle& triangle = triangles[t];
        const int16_t cell = cellOf[t];
        CNavMesh::Cell& made = record.cells[static_cast<size_t>(cell)];
        for (int i = 0; i < 3; ++i) {
            made.vertex[i] = static_cast<uint16_t>(triangle.corner[i]);
        }
        made.section = triangle.section;
        built.polygonCells[static_cast<size_t>(triangle.polygon)].push_back(cell);
        for (int edge = 0; edge < 3; ++edge) {
            const int a = triangle.corner[(edge + 1) % 3];
            const int b = triangle.corner[(edge + 2) % 3];
            // Two neighbours wound the same way run along their shared edge in opposite
            // directions, so the key puts the smaller vertex index first.
            const auto key = std::minmax(a, b);
            const auto open = openEdges.find(key);
            if (open == openEdges.end()) {
                openEdges.emplace(key, std::make_pair(cell, edge));
                continue;
            }
            // The second triangle on an edge links both cells and closes it. In a square cut into
            // (0, 1, 2) and (0, 2, 3), edge 1 of the first and edge 2 of the second both have the
            // key (0, 2). What remains in openEdges after the loop belongs to one triangle alone.
            const auto [other, otherEdge] = open->second;
            made.neighbour[edge] = other;
            record.cells[static_cast<size_t>(other)].neighbour[otherEdge] = cell;
            openEdges.erase(open);
        }
    }
    for (const SPortalEdge& portal : m_portalEdges) {
        const auto open = openEdges.find(std::minmax(portal.a, portal.b));
        assert(open != openEdges.end() && "a portal edge is no boundary edge of the mesh");
        // With assertions compiled out, a portal edge that isn't on the boundary is skipped and
        // gets neither flag nor link.
        if (open == openEdges.end()) {
            continue;
        }
        const auto [cell, edge] = open->second;
        // One flag bit per edge: edge 2 sets the value 4.
        record.cells[static_cast<size_t>(cell)].flags |= static_cast<uint8_t>(1u << edge);
        const vector3df middle =
            (m_vertices[static_cast<size_t>(portal.a)] + m_vertices[static_cast<size_t>(portal.b)]) * 0.5f;
        record.portalLinks.push_back({cell, static_cast<uint8_t>(edge), middle, portal.portalId});
    }
    // Edge numbers stay below 4, so the key orders by cell and then by edge: cell 5 edge 2 gives
    // 22, cell 6 edge 0 gives 24. Links on the same edge keep the order they were added in.
    std::stable_sort(record.portalLinks.begin(), record.portalLinks.end(),
                     [](const auto& a, const auto& b) { return a.cell * 4 + a.edge < b.cell * 4 + b.edge; });
    record.itemCount = static_cast<uint16_t>(triangles.size());
    record.root = tree.root;
    record.nodes = tree.nodes;
    return built;
}

// Goes through the written bytes and the loader, so the result is null when the loader refuses the
// record.
std::unique_ptr<CNavMesh> NavMeshBuilder::BuildMesh() const {
    return CNavMeshWriter::Load(Build().record);
}
