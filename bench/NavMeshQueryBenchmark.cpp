// The navigation mesh's point queries over its tree against a scan of every cell, on rolling ground of 1,024
// to 32,766 cells (a record holds at most 32,767): the nearest cell (FindNearestCell, the scan projecting the point
// onto every cell) and the cell under a point (FindCellUnder, the scan testing cells from the last to the first until
// one holds the point). Both answer the same for every probe: the scans refuse to run when they do not.
#include "Navigation/CNavMesh.h"

#include "tools/navigation/NavMeshBuilder.h"

#include "RollingGround.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace vesk::bench::navmesh {
namespace {

using ground::GroundHeight;
using vantor::core::vector3df;

constexpr float kSquare = 2.0f;

// A grid of squares (two cells each) over rolling ground, and points above it where agents stand.
struct Ground {
    std::unique_ptr<CNavMesh> mesh;
    std::vector<vector3df> probes;

    explicit Ground(int cells) {
        const ground::SGridSize grid = ground::GridOfCells(cells);
        const int columns = grid.columns;
        const int rows = grid.rows;
        NavMeshBuilder builder;
        const auto corner = [](int column, int row) {
            const float x = static_cast<float>(column) * kSquare;
            const float y = static_cast<float>(row) * kSquare;
            return vector3df(x, y, GroundHeight(x, y));
        };
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                builder.AddPolygon({corner(column, row), corner(column + 1, row), corner(column + 1, row + 1),
                                    corner(column, row + 1)});
            }
        }
        mesh = builder.BuildMesh();
        std::mt19937 random(5);
        std::uniform_real_distribution<float> x(0.0f, static_cast<float>(columns) * kSquare);
        std::uniform_real_distribution<float> y(0.0f, static_cast<float>(rows) * kSquare);
        std::uniform_real_distribution<float> lift(0.5f, 2.0f);
        for (int i = 0; i < 256; ++i) {
            const float px = x(random);
            const float py = y(random);
            probes.push_back({px, py, GroundHeight(px, py) + lift(random)});
        }
    }
};

// The sizes compared: doubling from 1,024, then the most a record can hold of whole squares.
void NavMeshSizes(benchmark::internal::Benchmark* benchmark) {
    for (const int cells : {1024, 2048, 4096, 8192, 16384, 32766}) {
        benchmark->Arg(cells);
    }
    benchmark->Unit(benchmark::kMicrosecond);
}

// One ground per size, built once for all the benchmarks of that size.
Ground& GroundOf(int cells) {
    static std::map<int, std::unique_ptr<Ground>> grounds;
    std::unique_ptr<Ground>& ground = grounds[cells];
    if (!ground) {
        ground = std::make_unique<Ground>(cells);
    }
    return *ground;
}

float NearestByScan(const CNavMesh& mesh, const vector3df& p) {
    float best = std::numeric_limits<float>::max();
    for (int cell = mesh.GetCellCount() - 1; cell >= 0; --cell) {
        vector3df projected = p;
        mesh.ProjectOnCell(p, cell, projected);
        best = std::min(best, projected.getDistanceFromSQ(p));
    }
    return best;
}

int UnderByScan(const CNavMesh& mesh, const vector3df& p) {
    for (int cell = mesh.GetCellCount() - 1; cell >= 0; --cell) {
        vector3df projected = p;
        if (mesh.ProjectOnCell(p, cell, projected)) {
            return cell;
        }
    }
    return -1;
}

float NearestByTree(const CNavMesh& mesh, const vector3df& p) {
    vector3df point;
    uint8_t inside = 0;
    mesh.FindNearestCell(p, point, inside);
    return point.getDistanceFromSQ(p);
}

// False, with the benchmark skipped, when the ground's mesh was refused.
bool HasMesh(benchmark::State& state, const Ground& ground) {
    if (ground.mesh == nullptr) {
        state.SkipWithError("the ground's navigation mesh was refused");
        return false;
    }
    return true;
}

void ReportSize(benchmark::State& state, const Ground& ground) {
    state.counters["cells"] = static_cast<double>(ground.mesh->GetCellCount());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(ground.probes.size()));
}

void BM_NavMeshNearestCell_Tree(benchmark::State& state) {
    const Ground& ground = GroundOf(static_cast<int>(state.range(0)));
    if (!HasMesh(state, ground)) {
        return;
    }
    for (auto _ : state) {
        for (const vector3df& p : ground.probes) {
            benchmark::DoNotOptimize(NearestByTree(*ground.mesh, p));
        }
    }
    ReportSize(state, ground);
}
BENCHMARK(BM_NavMeshNearestCell_Tree)->Apply(NavMeshSizes);

void BM_NavMeshNearestCell_Scan(benchmark::State& state) {
    const Ground& ground = GroundOf(static_cast<int>(state.range(0)));
    if (!HasMesh(state, ground)) {
        return;
    }
    for (const vector3df& p : ground.probes) {
        if (NearestByScan(*ground.mesh, p) != NearestByTree(*ground.mesh, p)) {
            state.SkipWithError("the scan finds another nearest cell than the tree");
            return;
        }
    }
    for (auto _ : state) {
        for (const vector3df& p : ground.probes) {
            benchmark::DoNotOptimize(NearestByScan(*ground.mesh, p));
        }
    }
    ReportSize(state, ground);
}
BENCHMARK(BM_NavMeshNearestCell_Scan)->Apply(NavMeshSizes);

void BM_NavMeshCellUnder_Tree(benchmark::State& state) {
    const Ground& ground = GroundOf(static_cast<int>(state.range(0)));
    if (!HasMesh(state, ground)) {
        return;
    }
    vector3df point;
    for (auto _ : state) {
        for (const vector3df& p : ground.probes) {
            benchmark::DoNotOptimize(ground.mesh->FindCellUnder(p, point));
        }
    }
    ReportSize(state, ground);
}
BENCHMARK(BM_NavMeshCellUnder_Tree)->Apply(NavMeshSizes);

void BM_NavMeshCellUnder_Scan(benchmark::State& state) {
    const Ground& ground = GroundOf(static_cast<int>(state.range(0)));
    if (!HasMesh(state, ground)) {
        return;
    }
    vector3df point;
    // On a single floor exactly one cell holds each probe, whichever way it is found.
    for (const vector3df& p : ground.probes) {
        if (UnderByScan(*ground.mesh, p) != ground.mesh->FindCellUnder(p, point)) {
            state.SkipWithError("the scan finds another cell under the point than the tree");
            return;
        }
    }
    for (auto _ : state) {
        for (const vector3df& p : ground.probes) {
            benchmark::DoNotOptimize(UnderByScan(*ground.mesh, p));
        }
    }
    ReportSize(state, ground);
}
BENCHMARK(BM_NavMeshCellUnder_Scan)->Apply(NavMeshSizes);

} // namespace
} // namespace vesk::bench::navmesh
