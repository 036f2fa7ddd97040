// Planning a path and taking its corners, against Detour's findPath + findStraightPath on the same triangles:
// grids of 1,024 to 32,766 cells over rolling ground, each benchmark walking a fixed seeded list of start and
// goal pairs, either anywhere on the ground or 20 to 50 cells apart. Both sides find their start and goal
// cells as part of the work. Before timing, each side plans every pair once (its containers grow to their
// size) and must find a path for every pair; the timed loops then report the allocations they made per path,
// which must be none on our side. Neither cell search promises a corridor that holds the straight line, so
// either side may turn at a few vertices on the way.
//
// Allocations are counted by wrapping the engine's allocation hook at link time (see CMakeLists.txt).
#include "Navigation/CNavMesh.h"
#include "Navigation/CNavMeshQuery.h"

#include "tests/support/AllocationCounter.h"
#include "tools/navigation/NavMeshBuilder.h"

#include "RollingGround.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace vesk::bench::navpath {
namespace {

using ground::GroundHeight;
using vantor::core::vector3df;

constexpr float kSquare = 2.0f;
// Detour's grid: the squares' corners fall on whole cells; heights are kept to a hundredth.
constexpr float kDetourCell = 0.5f;
constexpr float kDetourHeight = 0.01f;
constexpr int kPairs = 64;
constexpr int kDetourMaxPath = 4096;
constexpr uint16_t kNoNeighbour = 0xffff;

struct DetourMeshDeleter {
    void operator()(dtNavMesh* mesh) const { dtFreeNavMesh(mesh); }
};
struct DetourQueryDeleter {
    void operator()(dtNavMeshQuery* query) const { dtFreeNavMeshQuery(query); }
};

// A grid of squares over rolling ground, two triangles each, built once as our mesh and once as a Detour mesh
// of the same triangles (a single tile, three vertices per polygon).
struct Ground {
    std::unique_ptr<CNavMesh> mesh;
    std::unique_ptr<dtNavMesh, DetourMeshDeleter> detourMesh;
    std::unique_ptr<dtNavMeshQuery, DetourQueryDeleter> detourQuery;
    std::vector<std::array<vector3df, 2>> anywhere;
    std::vector<std::array<vector3df, 2>> near;
    float width = 0.0f;
    float depth = 0.0f;

    explicit Ground(int cells) {
        const ground::SGridSize grid = ground::GridOfCells(cells);
        const int columns = grid.columns;
        const int rows = grid.rows;
        width = static_cast<float>(columns) * kSquare;
        depth = static_cast<float>(rows) * kSquare;
        std::vector<vector3df> vertices;
        for (int row = 0; row <= rows; ++row) {
            for (int column = 0; column <= columns; ++column) {
                const float x = static_cast<float>(column) * kSquare;
                const float y = static_cast<float>(row) * kSquare;
                vertices.push_back({x, y, GroundHeight(x, y)});
            }
        }
        // Counter-clockwise seen from +Z.
        std::vector<std::array<uint16_t, 3>> triangles;
        const auto at = [columns](int column, int row) { return static_cast<uint16_t>(row * (columns + 1) + column); };
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                triangles.push_back({at(column, row), at(column + 1, row), at(column + 1, row + 1)});
                triangles.push_back({at(column, row), at(column + 1, row + 1), at(column, row + 1)});
            }
        }
        NavMeshBuilder builder;
        for (const auto& triangle : triangles) {
            builder.AddPolygon({vertices[triangle[0]], vertices[triangle[1]], vertices[triangle[2]]});
        }
        mesh = builder.BuildMesh();
        BuildDetour(vertices, triangles);
        MakePairs();
    }

    void BuildDetour(const std::vector<vector3df>& vertices, const std::vector<std::array<uint16_t, 3>>& triangles) {
        // Detour is y-up: our x, z and y are its x, y and z. That mirrors the plan, so each triangle is wound the
        // other way round for it.
        float low = vertices.front().Z;
        float high = low;
        for (const vector3df& v : vertices) {
            low = std::min(low, v.Z);
            high = std::max(high, v.Z);
        }
        std::vector<uint16_t> quantised;
        for (const vector3df& v : vertices) {
            quantised.push_back(static_cast<uint16_t>(std::lround(v.X / kDetourCell)));
            quantised.push_back(static_cast<uint16_t>(std::lround((v.Z - low) / kDetourHeight)));
            quantised.push_back(static_cast<uint16_t>(std::lround(v.Y / kDetourCell)));
        }
        std::map<std::pair<uint16_t, uint16_t>, uint16_t> edgeOwner;
        std::vector<std::array<uint16_t, 3>> wound;
        for (size_t i = 0; i < triangles.size(); ++i) {
            wound.push_back({triangles[i][0], triangles[i][2], triangles[i][1]});
            for (int j = 0; j < 3; ++j) {
                edgeOwner[{wound[i][j], wound[i][(j + 1) % 3]}] = static_cast<uint16_t>(i);
            }
        }
        std::vector<uint16_t> polygons;
        for (const auto& triangle : wound) {
            polygons.insert(polygons.end(), triangle.begin(), triangle.end());
            for (int j = 0; j < 3; ++j) {
                const auto other = edgeOwner.find({triangle[(j + 1) % 3], triangle[j]});
                polygons.push_back(other != edgeOwner.end() ? other->second : kNoNeighbour);
            }
        }
        const std::vector<uint16_t> flags(triangles.size(), 1);
        const std::vector<uint8_t> areas(triangles.size(), 0);
        dtNavMeshCreateParams params = {};
        params.verts = quantised.data();
        params.vertCount = static_cast<int>(vertices.size());
        params.polys = polygons.data();
        params.polyFlags = flags.data();
        params.polyAreas = areas.data();
        params.polyCount = static_cast<int>(triangles.size());
        params.nvp = 3;
        params.walkableHeight = 2.0f;
        params.walkableRadius = 0.5f;
        params.walkableClimb = 1.0f;
        params.bmin[0] = 0.0f;
        params.bmin[1] = low;
        params.bmin[2] = 0.0f;
        params.bmax[0] = width;
        params.bmax[1] = high;
        params.bmax[2] = depth;
        params.cs = kDetourCell;
        params.ch = kDetourHeight;
        params.buildBvTree = true;
        unsigned char* data = nullptr;
        int size = 0;
        if (!dtCreateNavMeshData(&params, &data, &size)) {
            return;
        }
        detourMesh.reset(dtAllocNavMesh());
        if (dtStatusFailed(detourMesh->init(data, size, DT_TILE_FREE_DATA))) {
            dtFree(data);
            detourMesh.reset();
            return;
        }
        detourQuery.reset(dtAllocNavMeshQuery());
        if (dtStatusFailed(detourQuery->init(detourMesh.get(), 65535))) {
            detourQuery.reset();
        }
    }

    void MakePairs() {
        std::mt19937 random(11);
        std::uniform_real_distribution<float> x(0.5f, width - 0.5f);
        std::uniform_real_distribution<float> y(0.5f, depth - 0.5f);
        std::uniform_real_distribution<float> angle(0.0f, 6.2831853f);
        // A straight line crosses about three cells per square: 20 to 50 cells lie 7 to 16 squares apart.
        std::uniform_real_distribution<float> squaresApart(7.0f, 16.0f);
        const auto onGround = [](float px, float py) { return vector3df(px, py, GroundHeight(px, py)); };
        while (static_cast<int>(anywhere.size()) < kPairs) {
            anywhere.push_back({onGround(x(random), y(random)), onGround(x(random), y(random))});
        }
        while (static_cast<int>(near.size()) < kPairs) {
            const float sx = x(random);
            const float sy = y(random);
            const float a = angle(random);
            const float distance = squaresApart(random) * kSquare;
            const float gx = sx + distance * std::cos(a);
            const float gy = sy + distance * std::sin(a);
            if (gx > 0.5f && gx < width - 0.5f && gy > 0.5f && gy < depth - 0.5f) {
                near.push_back({onGround(sx, sy), onGround(gx, gy)});
            }
        }
    }

    const std::vector<std::array<vector3df, 2>>& Pairs(bool nearOnly) const { return nearOnly ? near : anywhere; }
};

Ground& GroundOf(int cells) {
    static std::map<int, std::unique_ptr<Ground>> grounds;
    std::unique_ptr<Ground>& ground = grounds[cells];
    if (!ground) {
        ground = std::make_unique<Ground>(cells);
    }
    return *ground;
}

// Each size with pairs anywhere (0) and pairs 20 to 50 cells apart (1).
void PathSizes(benchmark::internal::Benchmark* benchmark) {
    for (const int cells : {1024, 4096, 16384, 32766}) {
        benchmark->Args({cells, 0});
        benchmark->Args({cells, 1});
    }
    benchmark->ArgNames({"cells", "near"});
    benchmark->Unit(benchmark::kMicrosecond);
}

// Plans from the start to the goal and takes the corners: how many there are, 0 without a path.
size_t PlanAndCorners(CNavMeshQuery& query, CNavMesh* mesh, const std::array<vector3df, 2>& pair,
                      std::vector<vector3df>& corners) {
    query.Reset();
    if (!query.PlanPath(mesh, pair[0], mesh, pair[1], false)) {
        return 0;
    }
    query.GetPathLength(pair[0], &corners);
    return corners.size();
}

struct DetourBuffers {
    std::vector<dtPolyRef> path = std::vector<dtPolyRef>(kDetourMaxPath);
    std::vector<float> straight = std::vector<float>(3 * kDetourMaxPath);
    std::vector<unsigned char> straightFlags = std::vector<unsigned char>(kDetourMaxPath);
    std::vector<dtPolyRef> straightRefs = std::vector<dtPolyRef>(kDetourMaxPath);
};

int DetourPlanAndCorners(dtNavMeshQuery& query, const std::array<vector3df, 2>& pair, DetourBuffers& buffers) {
    const dtQueryFilter filter;
    const float extents[3] = {1.0f, 4.0f, 1.0f};
    const float start[3] = {pair[0].X, pair[0].Z, pair[0].Y};
    const float goal[3] = {pair[1].X, pair[1].Z, pair[1].Y};
    dtPolyRef startRef = 0;
    dtPolyRef goalRef = 0;
    float startOn[3];
    float goalOn[3];
    query.findNearestPoly(start, extents, &filter, &startRef, startOn);
    query.findNearestPoly(goal, extents, &filter, &goalRef, goalOn);
    int pathCount = 0;
    if (startRef == 0 || goalRef == 0 ||
        dtStatusFailed(query.findPath(startRef, goalRef, startOn, goalOn, &filter, buffers.path.data(), &pathCount,
                                      kDetourMaxPath)) ||
        pathCount == 0) {
        return 0;
    }
    int straightCount = 0;
    query.findStraightPath(startOn, goalOn, buffers.path.data(), pathCount, buffers.straight.data(),
                           buffers.straightFlags.data(), buffers.straightRefs.data(), &straightCount, kDetourMaxPath);
    return straightCount;
}

// The allocations of the timed loop are taken before the counters themselves allocate.
void ReportPaths(benchmark::State& state, const Ground& ground, size_t pairs, std::uint64_t allocations) {
    state.counters["allocs/path"] = static_cast<double>(allocations) /
                                    static_cast<double>(state.iterations() * static_cast<int64_t>(pairs));
    state.counters["cells"] = static_cast<double>(ground.mesh->GetCellCount());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pairs));
}

void BM_NavPath_Query(benchmark::State& state) {
    Ground& ground = GroundOf(static_cast<int>(state.range(0)));
    if (ground.mesh == nullptr) {
        state.SkipWithError("the ground's navigation mesh was refused");
        return;
    }
    const auto& pairs = ground.Pairs(state.range(1) != 0);
    CNavMeshQuery query;
    std::vector<vector3df> corners;
    // Open ground: every pair has a path, from the start to the goal at least.
    for (const auto& pair : pairs) {
        if (PlanAndCorners(query, ground.mesh.get(), pair, corners) < 2) {
            state.SkipWithError("a path on open ground is missing");
            return;
        }
    }
    const std::uint64_t before = tests::CountedAllocations();
    for (auto _ : state) {
        for (const auto& pair : pairs) {
            benchmark::DoNotOptimize(PlanAndCorners(query, ground.mesh.get(), pair, corners));
        }
    }
    const std::uint64_t allocations = tests::CountedAllocations() - before;
    ReportPaths(state, ground, pairs.size(), allocations);
    if (allocations != 0) {
        state.SkipWithError("planning allocated after the warm-up");
    }
}
BENCHMARK(BM_NavPath_Query)->Apply(PathSizes);

void BM_NavPath_Detour(benchmark::State& state) {
    Ground& ground = GroundOf(static_cast<int>(state.range(0)));
    if (ground.mesh == nullptr || ground.detourQuery == nullptr) {
        state.SkipWithError("a navigation mesh was refused");
        return;
    }
    const auto& pairs = ground.Pairs(state.range(1) != 0);
    DetourBuffers buffers;
    for (const auto& pair : pairs) {
        if (DetourPlanAndCorners(*ground.detourQuery, pair, buffers) < 2) {
            state.SkipWithError("a Detour path on open ground is missing");
            return;
        }
    }
    const std::uint64_t before = tests::CountedAllocations();
    for (auto _ : state) {
        for (const auto& pair : pairs) {
            benchmark::DoNotOptimize(DetourPlanAndCorners(*ground.detourQuery, pair, buffers));
        }
    }
    ReportPaths(state, ground, pairs.size(), tests::CountedAllocations() - before);
}
BENCHMARK(BM_NavPath_Detour)->Apply(PathSizes);

} // namespace
} // namespace vesk::bench::navpath

BENCHMARK_MAIN();
