// A navigation space record from arbitrary bytes. A refused record leaves the space empty; one that loads has
// consumed exactly 46 + C + 10 L bytes, and then answers cell and point lookups, marches segments, finds open
// cells and plans paths, all within its grid.
#include "Data/CDataStream.h"
#include "FuzzProperty.h"
#include "Navigation/CNavSpace.h"
#include "Navigation/CNavSpaceQuery.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

using vantor::core::vector3df;

// Points worth asking about: the origin, the grid's middle and far corner, and points far off.
std::vector<vector3df> SpaceFuzzProbes(const CNavSpace& space) {
    const vector3df extent = vector3df(space.GetDimX(), space.GetDimY(), space.GetDimZ()) * space.GetCellSize();
    const vector3df& origin = space.GetOrigin();
    return {origin, origin + extent * 0.5f, origin + extent * 0.99f, origin - vector3df(1e6f, 0, 0),
            {1e30f, -1e30f, 0}};
}

} // namespace

int FuzzNavSpace(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    std::vector<char> bytes(data, data + size);
    CDataStream stream(bytes.data(), static_cast<int>(bytes.size()), false);
    CNavSpace space;
    if (!space.Load(stream)) {
        RequireProperty(space.GetCellCount() == 0 && space.GetLinkCount() == 0,
                        "a refused record leaves the space empty");
        return 0;
    }
    const int64_t expected = 46 + (int64_t{space.GetCellCount()} + 3) / 4 + 10 * int64_t{space.GetLinkCount()};
    RequireProperty(stream.GetPosition() == expected, "a loaded record is as long as its counts say");

    static CNavSpaceQuery query;
    const std::vector<vector3df> probes = SpaceFuzzProbes(space);
    for (const vector3df& p : probes) {
        CNavSpace::CellCoord cell;
        space.PointToCellClamped(p, cell);
        RequireProperty(space.GetCellCount() == 0 || space.IsInGrid(cell.x, cell.y, cell.z),
                        "a clamped cell lies in the grid");
        space.PointToCell(p, cell);
        space.IsInside(p);
        space.IsFree(p);
        space.FindLinkedZone(cell);
        if (query.FindNearestOpenCell(&space, p, cell)) {
            RequireProperty(space.GetCellValue(cell) == CNavSpace::kOpen, "the nearest open cell is open");
        }
        vector3df projected;
        query.ProjectPoint(&space, p, projected);
        for (const vector3df& q : probes) {
            query.IsVisible(&space, p, q);
            const CNavSpace* moved = &space;
            vector3df at = p;
            query.MoveAndSlide(moved, at, q);
        }
    }
    // A search may take every cell of the grid: large grids are left to the lookups above.
    if (space.GetCellCount() > (1 << 14)) {
        return 0;
    }
    query.ResetPath();
    query.FindPath(&space, probes[0], nullptr, probes[2], false);
    query.FindPath(&space, probes[2], &space, probes[1], true);
    CNavSpaceQuery::SFollowState state;
    query.FollowPath(&space, probes[1], state);
    query.ResetPath();
    return 0;
}
