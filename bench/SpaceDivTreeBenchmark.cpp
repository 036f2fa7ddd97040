// The space-division tree's box queries (CollectBox) over 2,000 boxes of a level's size, built by the level
// tools with leaves of four, against the scan a caller without the tree writes: test every box against the
// query. Both answer 256 queries of boxes 4 units wide; the set-up checks that the tree's candidates hold
// every box the scan finds.
#include "Navigation/CObjSpaceDivTree.h"
#include "tools/navigation/CObjSpaceDivTreeWriter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace vesk::bench::spacedivtree {
namespace {

using vantor::core::aabbox3df;
using vantor::core::vector3df;

// Draws one random set of boxes and queries, loads the boxes into the tree and times the same
// queries answered two ways. Both benchmarks share a single Scene, made on first use, whose plain
// box list follows the tree's order so that an index means the same box on either side. The tree's
// benchmark first checks its candidates against the scan, outside the timed loop. Each reports its
// rate in queries, not boxes.
constexpr int kBoxes = 2000;
constexpr int kQueries = 256;

struct Scene {
    std::vector<aabbox3df> boxes; // in the tree's order
    std::vector<aabbox3df> queries;
    CObjSpaceDivTree tree;

    Scene() {
        std::mt19937 random(11);
        std::uniform_real_distribution<float> across(0.0f, 200.0f);
        std::uniform_real_distribution<float> height(0.0f, 20.0f);
        std::uniform_real_distribution<float> size(0.5f, 3.0f);
        std::vector<STreeItem> items;
        for (int i = 0; i < kBoxes; ++i) {
            const vector3df corner(across(random), across(random), height(random));
            STreeItem item;
            // The sizes are positive, so MinEdge stays below MaxEdge on each axis, which Overlap
            // relies on.
            item.box = aabbox3df(corner, corner + vector3df(size(random), size(random), size(random)));
            item.centre = (item.box.MinEdge + item.box.MaxEdge) * 0.5f;
            item.section = static_cast<uint8_t>(i % 32);
            items.push_back(item);
        }
        std::vector<int> order;
        const STreeBlock block = BuildSpaceDivTree(items, 4, order);
        if (!CObjSpaceDivTreeWriter::Load(block, tree)) {
            std::fprintf(stderr, "SpaceDivTree: the built tree is refused\n");
            std::abort();
        }
        // order maps a position in the tree to an index in items: if it began with 7, boxes[0]
        // would be items[7].box. Without this reordering the scan's indices could not be compared
        // with the tree's.
        for (const int item : order) {
            boxes.push_back(items[static_cast<size_t>(item)].box);
        }
        for (int i = 0; i < kQueries; ++i) {
            const vector3df corner(across(random), across(random), height(random));
            queries.push_back(aabbox3df(corner, corner + vector3df(4.0f, 4.0f, 4.0f)));
        }
    }
};

// The library may call a benchmark function several times while it settles the iteration count;
// the static keeps those calls from rebuilding the tree.
Scene& TheScene() {
    static Scene scene;
    return scene;
}

// Touching counts as overlap: on one axis, 0 to 4 and 4 to 6 meet because 4 <= 4.
bool Overlap(const aabbox3df& a, const aabbox3df& b) {
    return a.MinEdge.X <= b.MaxEdge.X && b.MinEdge.X <= a.MaxEdge.X && a.MinEdge.Y <= b.MaxEdge.Y &&
           b.MinEdge.Y <= a.MaxEdge.Y && a.MinEdge.Z <= b.MaxEdge.Z && b.MinEdge.Z <= a.MaxEdge.Z;
}

void Scan(const Scene& scene, const aabbox3df& query, std::vector<uint16_t>& out) {
    for (size_t i = 0; i < scene.boxes.size(); ++i) {
        if (Overlap(scene.boxes[i], query)) {
            // Indices are 16 bits wide, so kBoxes must not exceed 65,536. They come out ascending,
            // as CheckCandidates needs.
            out.push_back(static_cast<uint16_t>(i));
        }
    }
}

void CheckCandidates(const Scene& scene) {
    std::vector<uint16_t> found;
    std::vector<uint16_t> candidates;
    for (const aabbox3df& query : scene.queries) {
        found.clear();
        candidates.clear();
        Scan(scene, query, found);
        scene.tree.CollectBox(query, candidates);
        std::sort(candidates.begin(), candidates.end());
        // std::includes needs both ranges sorted, hence the sort of the candidates above. It tests
        // for a subset only: extra candidates pass, one missing box aborts.
        if (!std::includes(candidates.begin(), candidates.end(), found.begin(), found.end())) {
            std::fprintf(stderr, "SpaceDivTree: the tree misses a box the scan finds\n");
            std::abort();
        }
    }
}

void BM_SpaceDivTree_CollectBox(benchmark::State& state) {
    Scene& scene = TheScene();
    CheckCandidates(scene);
    std::vector<uint16_t> out;
    out.reserve(kBoxes);
    for (auto _ : state) {
        for (const aabbox3df& query : scene.queries) {
            out.clear();
            scene.tree.CollectBox(query, out);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(BM_SpaceDivTree_CollectBox);

void BM_SpaceDivTree_BruteForceScan(benchmark::State& state) {
    Scene& scene = TheScene();
    std::vector<uint16_t> out;
    // A scan adds each index at most once, so this capacity rules out reallocation inside the
    // timed loop.
    out.reserve(kBoxes);
    for (auto _ : state) {
        for (const aabbox3df& query : scene.queries) {
            out.clear();
            Scan(scene, query, out);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(BM_SpaceDivTree_BruteForceScan);

} // namespace
} // namespace vesk::bench::spacedivtree
