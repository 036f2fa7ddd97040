// The voxel path query against a plain A* on std::priority_queue over the same cells: grids of n × n × n/4
// unit cells (16 and 64) with walls, each wall open only at a gap, and a fixed seeded list of start and goal
// cells in open air. Both searches take six neighbours at a cost of one cell and the straight-line estimate, so both
// find shortest paths: before timing, each side searches every pair once (its containers grow to their size)
// and the two must agree on every path's length. The second pair of benchmarks floods from points buried in
// rock to the nearest open cell, both capped at the same number of cells and agreeing on the cell's distance.
// The timed loops report the allocations they made per search, which must be none on our side.
//
// Allocations are counted by wrapping the engine's allocation hook at link time (see CMakeLists.txt).
#include "Navigation/CNavSpace.h"
#include "Navigation/CNavSpaceQuery.h"

#include "tests/support/AllocationCounter.h"
#include "tools/navigation/NavSpaceBuilder.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <queue>
#include <random>
#include <vector>

namespace vesk::bench::navspace {
namespace {

using vantor::core::aabbox3df;
using vantor::core::vector3df;
using CellCoord = CNavSpace::CellCoord;

constexpr int kPairs = 32;
constexpr int kFloodPoints = 16;
constexpr int kNeighbours[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};

// Walls across x at a quarter, a half and three quarters of the width, each open at a gap (at alternate
// ends), and a slab over the middle third of the floor; rock (a solid block) in one corner, where the floods
// start.
struct Grid {
    int sizeX;
    int sizeY;
    int sizeZ;
    std::unique_ptr<CNavSpace> space;
    std::vector<std::pair<CellCoord, CellCoord>> pairs;
    std::vector<vector3df> buried;

    explicit Grid(int n) : sizeX(n), sizeY(n), sizeZ(n / 4) {
        const float width = static_cast<float>(n);
        const float height = static_cast<float>(sizeZ);
        const float quarter = width / 4.0f;
        NavSpaceBuilder builder({0, 0, 0}, sizeX, sizeY, sizeZ, 1.0f);
        for (int wall = 1; wall <= 3; ++wall) {
            const float x = quarter * static_cast<float>(wall);
            builder.Fill(aabbox3df({x, 0, 0}, {x + 1, width, height}), CNavSpace::kSolid);
            const float gapY = wall % 2 == 0 ? quarter / 4.0f : width - quarter / 2.0f;
            builder.Fill(aabbox3df({x, gapY, height / 4.0f}, {x + 1, gapY + quarter / 4.0f, height * 0.75f}),
                         CNavSpace::kOpen);
        }
        builder.Fill(aabbox3df({0, width / 3.0f, height / 4.0f}, {width, width * 2.0f / 3.0f, height / 4.0f + 1}),
                     CNavSpace::kSolid);
        const float rock = width * 0.8f;
        builder.Fill(aabbox3df({rock, 0, 0}, {width, width - rock, height}), CNavSpace::kSolid);
        space = builder.BuildSpace();
        std::mt19937 random(17);
        std::uniform_int_distribution<int> x(0, sizeX - 1);
        std::uniform_int_distribution<int> y(0, sizeY - 1);
        std::uniform_int_distribution<int> z(0, sizeZ - 1);
        const auto openCell = [&] {
            for (;;) {
                const CellCoord cell{static_cast<int16_t>(x(random)), static_cast<int16_t>(y(random)),
                                     static_cast<int16_t>(z(random))};
                if (space->GetCellValue(cell) == CNavSpace::kOpen) {
                    return cell;
                }
            }
        };
        while (static_cast<int>(pairs.size()) < kPairs) {
            pairs.emplace_back(openCell(), openCell());
        }
        std::uniform_real_distribution<float> rockX(rock + 1.0f, width - 1.0f);
        std::uniform_real_distribution<float> rockY(1.0f, width - rock - 1.0f);
        std::uniform_real_distribution<float> rockZ(0.5f, height - 0.5f);
        while (static_cast<int>(buried.size()) < kFloodPoints) {
            buried.emplace_back(rockX(random), rockY(random), rockZ(random));
        }
    }

    int IndexOf(const CellCoord& cell) const { return cell.x + cell.y * sizeX + cell.z * sizeX * sizeY; }
    CellCoord CellOf(int index) const {
        return {static_cast<int16_t>(index % sizeX), static_cast<int16_t>((index / sizeX) % sizeY),
                static_cast<int16_t>(index / (sizeX * sizeY))};
    }
};

Grid& GridOf(int n) {
    static std::map<int, std::unique_ptr<Grid>> grids;
    std::unique_ptr<Grid>& grid = grids[n];
    if (!grid) {
        grid = std::make_unique<Grid>(n);
    }
    return *grid;
}

float Distance(const CellCoord& a, const CellCoord& b) {
    const float dx = static_cast<float>(a.x - b.x);
    const float dy = static_cast<float>(a.y - b.y);
    const float dz = static_cast<float>(a.z - b.z);
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The textbook search: per-cell arrays stamped with the search's number instead of cleared, and a
// std::priority_queue whose storage is kept between searches.
struct Entry {
    float key;
    int cell;
    bool operator>(const Entry& other) const { return key > other.key; }
};
class OpenQueue : public std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> {
public:
    void Clear() { c.clear(); }
    void Reserve(size_t n) { c.reserve(n); }
};

struct PlainSearch {
    const Grid& grid;
    std::vector<float> g;
    std::vector<int> parent;
    std::vector<uint32_t> seen;
    std::vector<uint32_t> closed;
    uint32_t stamp = 0;
    OpenQueue open;
    std::vector<CellCoord> path;

    explicit PlainSearch(const Grid& searched)
        : grid(searched), g(Cells()), parent(Cells()), seen(Cells()), closed(Cells()) {
        open.Reserve(4096);
    }
    size_t Cells() const { return static_cast<size_t>(grid.sizeX * grid.sizeY * grid.sizeZ); }
    int IndexOf(const CellCoord& cell) const { return grid.IndexOf(cell); }
    CellCoord CellOf(int index) const { return grid.CellOf(index); }

    // The cells from the start to the goal; empty when there is no way.
    const std::vector<CellCoord>& FindPath(const CNavSpace& space, const CellCoord& start, const CellCoord& goal) {
        ++stamp;
        open.Clear();
        path.clear();
        const int first = IndexOf(start);
        g[static_cast<size_t>(first)] = 0.0f;
        parent[static_cast<size_t>(first)] = -1;
        seen[static_cast<size_t>(first)] = stamp;
        open.push({Distance(start, goal), first});
        while (!open.empty()) {
            const Entry entry = open.top();
            open.pop();
            const auto at = static_cast<size_t>(entry.cell);
            if (closed[at] == stamp) {
                continue;
            }
            closed[at] = stamp;
            const CellCoord cell = CellOf(entry.cell);
            if (cell == goal) {
                for (int step = entry.cell; step >= 0; step = parent[static_cast<size_t>(step)]) {
                    path.push_back(CellOf(step));
                }
                return path;
            }
            for (const auto& offset : kNeighbours) {
                const int nx = cell.x + offset[0];
                const int ny = cell.y + offset[1];
                const int nz = cell.z + offset[2];
                const uint8_t value = space.GetCellValue(nx, ny, nz);
                if (!space.IsInGrid(nx, ny, nz) || value == CNavSpace::kClosed || value == CNavSpace::kSolid) {
                    continue;
                }
                const CellCoord next{static_cast<int16_t>(nx), static_cast<int16_t>(ny), static_cast<int16_t>(nz)};
                const int index = IndexOf(next);
                const auto slot = static_cast<size_t>(index);
                const float cost = g[at] + 1.0f;
                if (closed[slot] == stamp || (seen[slot] == stamp && !(cost < g[slot]))) {
                    continue;
                }
                seen[slot] = stamp;
                g[slot] = cost;
                parent[slot] = entry.cell;
                open.push({cost + Distance(next, goal), index});
            }
        }
        return path;
    }

    // The nearest open cell by a best-first flood through cells of every value, capped as ours is.
    bool FindNearestOpen(const CNavSpace& space, const vector3df& p, CellCoord& out) {
        ++stamp;
        open.Clear();
        CellCoord start;
        space.PointToCellClamped(p, start);
        seen[static_cast<size_t>(IndexOf(start))] = stamp;
        open.push({p.getDistanceFromSQ(space.GetCellCentre(start)), IndexOf(start)});
        for (int taken = 0; !open.empty() && taken < CNavSpaceQuery::kMaxFloodCells; ++taken) {
            const CellCoord cell = CellOf(open.top().cell);
            open.pop();
            if (space.GetCellValue(cell) == CNavSpace::kOpen) {
                out = cell;
                return true;
            }
            for (const auto& offset : kNeighbours) {
                const int nx = cell.x + offset[0];
                const int ny = cell.y + offset[1];
                const int nz = cell.z + offset[2];
                if (!space.IsInGrid(nx, ny, nz)) {
                    continue;
                }
                const CellCoord next{static_cast<int16_t>(nx), static_cast<int16_t>(ny), static_cast<int16_t>(nz)};
                const auto slot = static_cast<size_t>(IndexOf(next));
                if (seen[slot] == stamp) {
                    continue;
                }
                seen[slot] = stamp;
                open.push({p.getDistanceFromSQ(space.GetCellCentre(next)), IndexOf(next)});
            }
        }
        return false;
    }
};

// Our search: the cells of the path the grid search inserts (the goal's centre included).
size_t QueryPathCells(CNavSpaceQuery& query, CNavSpace& space, const std::pair<CellCoord, CellCoord>& pair) {
    query.ResetPath();
    if (!query.FindGridPath(&space, pair.first, pair.second, -1)) {
        return 0;
    }
    size_t cells = 0;
    for (int32_t at = query.GetPath().GetHead(); at >= 0; at = query.GetPath().GetNext(at)) {
        ++cells;
    }
    return cells;
}

// The small grid first: the test suite's smoke run takes only the first size.
void GridSizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(16)->Arg(64)->ArgName("n")->Unit(benchmark::kMicrosecond);
}

void Report(benchmark::State& state, size_t searches, std::uint64_t allocations) {
    state.counters["allocs/search"] = static_cast<double>(allocations) /
                                      static_cast<double>(state.iterations() * static_cast<int64_t>(searches));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(searches));
}

// Both searches agree on every pair's path length (in cells), and every pair has a path.
bool PathsAgree(const Grid& grid, CNavSpaceQuery& query, PlainSearch& plain) {
    for (const auto& pair : grid.pairs) {
        const size_t ours = QueryPathCells(query, *grid.space, pair);
        if (ours == 0 || ours != plain.FindPath(*grid.space, pair.first, pair.second).size()) {
            return false;
        }
    }
    return true;
}

bool FloodsAgree(const Grid& grid, CNavSpaceQuery& query, PlainSearch& plain) {
    for (const vector3df& p : grid.buried) {
        CellCoord ours;
        CellCoord theirs;
        if (!query.FindNearestOpenCell(grid.space.get(), p, ours) || !plain.FindNearestOpen(*grid.space, p, theirs) ||
            p.getDistanceFromSQ(grid.space->GetCellCentre(ours)) !=
                p.getDistanceFromSQ(grid.space->GetCellCentre(theirs))) {
            return false;
        }
    }
    return true;
}

enum class ESide { Ours, Plain };

// One benchmark: both sides warm up on every search and must agree; then the side's searches are timed. Ours
// must not allocate in the timed loop.
template <class Search>
void RunSearches(benchmark::State& state, ESide side, bool paths, Search&& search) {
    Grid& grid = GridOf(static_cast<int>(state.range(0)));
    CNavSpaceQuery query;
    PlainSearch plain(grid);
    if (grid.space == nullptr || !(paths ? PathsAgree(grid, query, plain) : FloodsAgree(grid, query, plain))) {
        state.SkipWithError("the two sides disagree or found nothing");
        return;
    }
    const size_t searches = paths ? grid.pairs.size() : grid.buried.size();
    const std::uint64_t before = tests::CountedAllocations();
    for (auto _ : state) {
        for (size_t i = 0; i < searches; ++i) {
            benchmark::DoNotOptimize(search(grid, query, plain, i));
        }
    }
    const std::uint64_t allocations = tests::CountedAllocations() - before;
    Report(state, searches, allocations);
    if (side == ESide::Ours && allocations != 0) {
        state.SkipWithError("the search allocated after the warm-up");
    }
}

void BM_NavSpacePath_Query(benchmark::State& state) {
    RunSearches(state, ESide::Ours, true, [](Grid& grid, CNavSpaceQuery& query, PlainSearch&, size_t i) {
        return QueryPathCells(query, *grid.space, grid.pairs[i]);
    });
}
BENCHMARK(BM_NavSpacePath_Query)->Apply(GridSizes);

void BM_NavSpacePath_StdQueue(benchmark::State& state) {
    RunSearches(state, ESide::Plain, true, [](Grid& grid, CNavSpaceQuery&, PlainSearch& plain, size_t i) {
        return plain.FindPath(*grid.space, grid.pairs[i].first, grid.pairs[i].second).size();
    });
}
BENCHMARK(BM_NavSpacePath_StdQueue)->Apply(GridSizes);

void BM_NavSpaceFlood_Query(benchmark::State& state) {
    RunSearches(state, ESide::Ours, false, [](Grid& grid, CNavSpaceQuery& query, PlainSearch&, size_t i) {
        CellCoord cell;
        return query.FindNearestOpenCell(grid.space.get(), grid.buried[i], cell);
    });
}
BENCHMARK(BM_NavSpaceFlood_Query)->Apply(GridSizes);

void BM_NavSpaceFlood_StdQueue(benchmark::State& state) {
    RunSearches(state, ESide::Plain, false, [](Grid& grid, CNavSpaceQuery&, PlainSearch& plain, size_t i) {
        CellCoord cell;
        return plain.FindNearestOpen(*grid.space, grid.buried[i], cell);
    });
}
BENCHMARK(BM_NavSpaceFlood_StdQueue)->Apply(GridSizes);

} // namespace
} // namespace vesk::bench::navspace
