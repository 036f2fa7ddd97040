// A navigation mesh record from arbitrary bytes. A refused record leaves the mesh empty; one that loads has
// consumed exactly the bytes its counts say, and then answers point, ray, boundary and box queries, takes cell
// links and plans paths between its cells, all within its arrays.
#include "Data/CDataStream.h"
#include "FuzzProperty.h"
#include "Navigation/CNavMesh.h"
#include "Navigation/CNavMeshQuery.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

using vantor::core::vector3df;

// Points worth asking about: each vertex, the middle of the bounds and a point far off.
std::vector<vector3df> NavFuzzProbes(const CNavMesh& mesh) {
    std::vector<vector3df> probes{{0, 0, 0}, {1e4f, -1e4f, 50}};
    for (int i = 0; i < mesh.GetVertexCount() && i < 8; ++i) {
        probes.push_back(mesh.GetVertex(i) + vector3df(0.25f, 0.25f, 1.0f));
    }
    const vantor::core::aabbox3df& bounds = mesh.GetTree().GetBounds();
    probes.push_back((bounds.MinEdge + bounds.MaxEdge) * 0.5f);
    return probes;
}

} // namespace

int FuzzNavMesh(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    std::vector<char> bytes(data, data + size);
    CDataStream stream(bytes.data(), static_cast<int>(bytes.size()), false);
    CNavMesh mesh;
    if (!mesh.Load(stream)) {
        RequireProperty(mesh.GetCellCount() == 0 && mesh.GetVertexCount() == 0 && mesh.GetPortalLinkCount() == 0,
                        "a refused record leaves the mesh empty");
        return 0;
    }
    const int64_t expected = 79 + 12 * int64_t{mesh.GetVertexCount()} + 14 * int64_t{mesh.GetCellCount()} +
                             19 * int64_t{mesh.GetPortalLinkCount()} +
                             20 * static_cast<int64_t>(mesh.GetTree().GetNodes().size());
    RequireProperty(stream.GetPosition() == expected, "a loaded record is as long as its counts say");

    const std::vector<vector3df> probes = NavFuzzProbes(mesh);
    std::vector<uint16_t> cells;
    for (const vector3df& p : probes) {
        vector3df point;
        uint8_t inside = 0;
        const int16_t nearest = mesh.FindNearestCell(p, point, inside);
        RequireProperty(nearest < mesh.GetCellCount(), "the nearest cell is a cell");
        RequireProperty(mesh.FindCellUnder(p, point) < mesh.GetCellCount(), "the cell under is a cell");
        mesh.FindNearestLinkedCell(p, point, nearest, inside);
        int16_t cell = 0;
        uint8_t edge = 0;
        const float t = mesh.Raycast(p, p + vector3df(30, 20, -5), 2.0f, cell, edge);
        RequireProperty(cell < mesh.GetCellCount() && (cell < 0 || edge < 3), "a ray enters a cell by an edge");
        RequireProperty(cell >= 0 || t == 1.0f, "a ray that enters nowhere answers 1");
        vector3df direction;
        mesh.FindNearestBoundary(p, 5.0f, point, direction);
        mesh.QueryCellsInBox({p - vector3df(5), p + vector3df(5)}, cells);
        for (const uint16_t found : cells) {
            RequireProperty(found < mesh.GetCellCount(), "the box holds cells");
        }
    }
    if (mesh.GetCellCount() == 0) {
        return 0;
    }
    mesh.AddCellLink(probes[2 % probes.size()], probes.back(), 1.0f, 0, "fuzz", 4);
    mesh.ResolvePortalLinks();
    static CNavMeshQuery query;
    query.Reset();
    query.SetLinkMask(-1);
    query.SearchCells(&mesh, probes.back(), 0, probes.front(), mesh.GetCellCount() - 1, -1);
    query.PlanPath(&mesh, probes.front(), &mesh, probes.back(), false);
    query.Reset();
    return 0;
}
