#include "vantor/video/clusterBatchTriangles.h"

#include <gtest/gtest.h>

#include <iterator>
#include <limits>
#include <random>

namespace {

using vantor::core::aabbox3df;
using vantor::core::SKdBoxElement;
using vantor::core::vector3df;
using vantor::video::SClusterTable;

// Triangles of a grid: one per unit cell of a side x side square in the plane y = 0, boxes of the cells.
std::vector<SKdBoxElement> gridTriangles(int side) {
    std::vector<SKdBoxElement> elements;
    for (int x = 0; x < side; ++x) {
        for (int z = 0; z < side; ++z) {
            const auto id = static_cast<unsigned int>(elements.size());
            elements.push_back(
                {id, aabbox3df(vector3df(float(x), 0, float(z)), vector3df(float(x + 1), 0, float(z + 1)))});
        }
    }
    return elements;
}

// Every triangle number of 0 .. count - 1 appears in exactly one cluster.
void expectEachTriangleOnce(const SClusterTable& clusters, size_t count) {
    std::vector<int> seen(count, 0);
    for (const auto& [key, triangles] : clusters) {
        for (const unsigned int triangle : triangles) {
            ASSERT_LT(triangle, count);
            ++seen[triangle];
        }
    }
    for (size_t triangle = 0; triangle < count; ++triangle) {
        EXPECT_EQ(seen[triangle], 1) << "triangle " << triangle;
    }
}

TEST(ClusterBatchTriangles, KdClustersAreCompactAndHoldEveryTriangleOnce) {
    const std::vector<SKdBoxElement> elements = gridTriangles(16); // 256 triangles
    SClusterTable clusters;
    vantor::video::clusterByKdTree(elements, 48, aabbox3df(vector3df(0.0f), vector3df(16, 0, 16)), clusters);
    expectEachTriangleOnce(clusters, elements.size());
    // 17 triangles a cluster (the farthest and its 16 nearest), keys counting from 0; the last one holds the
    // single triangle left.
    ASSERT_EQ(clusters.size(), 16u);
    EXPECT_EQ(clusters.begin()->first, 0u);
    EXPECT_EQ(clusters.rbegin()->first, 15u);
    for (const auto& [key, triangles] : clusters) {
        EXPECT_EQ(triangles.size(), key == 15 ? 1u : 17u) << key;
        aabbox3df box = aabbox3df::empty();
        for (const unsigned int triangle : triangles) {
            box.addInternalPoint(elements[triangle].second.MinEdge);
            box.addInternalPoint(elements[triangle].second.MaxEdge);
        }
        EXPECT_LE((box.MaxEdge.X - box.MinEdge.X) * (box.MaxEdge.Z - box.MinEdge.Z), 64.0f) << key;
    }
    // The first cluster starts with a triangle in a corner.
    const aabbox3df& first = elements[clusters.at(0).front()].second;
    EXPECT_TRUE((first.MinEdge.X == 0 || first.MaxEdge.X == 16) && (first.MinEdge.Z == 0 || first.MaxEdge.Z == 16));
}

TEST(ClusterBatchTriangles, KdClusteringOfScatteredTrianglesMissesNone) {
    std::mt19937 random(3);
    std::uniform_real_distribution<float> coordinate(-50.0f, 50.0f);
    std::vector<SKdBoxElement> elements;
    for (unsigned int id = 0; id < 1000; ++id) {
        const vector3df corner(coordinate(random), coordinate(random), coordinate(random));
        elements.push_back({id, aabbox3df(corner, corner + vector3df(1.0f))});
    }
    SClusterTable clusters;
    vantor::video::clusterByKdTree(elements, 30, aabbox3df(vector3df(-50.0f), vector3df(51.0f)), clusters);
    expectEachTriangleOnce(clusters, elements.size());
    EXPECT_EQ(clusters.size(), 91u); // 90 clusters of 11 and one of the 10 left
}

TEST(ClusterBatchTriangles, GridCellsHashTheirNumbersAsText) {
    EXPECT_EQ(vantor::video::hashClusterCellText(""), 0u);
    // boost::hash_range over "1-23": the combination step by step.
    uint32_t seed = 0;
    for (const char c : std::string("1-23")) {
        seed ^= static_cast<uint32_t>(c) + 0x9e3779b9u + (seed << 6) + (seed >> 2);
    }
    EXPECT_EQ(vantor::video::hashClusterCellText("1-23"), seed);

    // Cells of 2 units: centres (3, -3, 7) and (2.5, -2.5, 6.5) share cell 1, -1, 3; (-0.5, 0, 0) truncates to
    // cell 0, 0, 0 like (0.5, 0, 0); (-3, 0, 0) is cell -1, 0, 0.
    const auto at = [](unsigned int id, const vector3df& centre) {
        return SKdBoxElement{id, aabbox3df(centre, centre)};
    };
    const std::vector<SKdBoxElement> elements = {at(0, {3, -3, 7}), at(1, {2.5f, -2.5f, 6.5f}), at(2, {-0.5f, 0, 0}),
                                                 at(3, {0.5f, 0, 0}), at(4, {-3, 0, 0})};
    SClusterTable clusters;
    vantor::video::clusterByGrid(elements, vector3df(2.0f), clusters);
    expectEachTriangleOnce(clusters, elements.size());
    EXPECT_EQ(clusters.size(), 3u);
    EXPECT_EQ(clusters.at(vantor::video::hashClusterCellText("1-13")), (std::vector<unsigned int>{0, 1}));
    EXPECT_EQ(clusters.at(vantor::video::hashClusterCellText("000")), (std::vector<unsigned int>{2, 3}));
    EXPECT_EQ(clusters.at(vantor::video::hashClusterCellText("-100")), (std::vector<unsigned int>{4}));
}

TEST(ClusterBatchTriangles, BothClusterersTakeBoxesThatAreNotFiniteOrOutOfRange) {
    // A grid of triangles with hostile boxes among them: NaN, infinite and huge coordinates. Grid clustering
    // holds cell numbers to the 32-bit range (and a cell size of 0 makes every cell infinite); k-d clustering
    // puts the boxes it cannot measure into a last cluster of their own. Every triangle lands exactly once.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    const aabbox3df hostile[] = {
        aabbox3df(vector3df(nan), vector3df(nan)),
        aabbox3df(vector3df(0, nan, 0), vector3df(1, 1, 1)),
        aabbox3df(vector3df(-infinity), vector3df(infinity)),
        aabbox3df(vector3df(3e38f), vector3df(3.4e38f)),
        aabbox3df(vector3df(-3e30f, 0, 0), vector3df(-2e30f, 0, 0)),
        aabbox3df(vector3df(-1e17f, 0, 0), vector3df(-9e16f, 0, 0)), // large, but distances stay finite
    };
    std::vector<SKdBoxElement> elements = gridTriangles(6);
    for (const aabbox3df& box : hostile) {
        elements.push_back({static_cast<unsigned int>(elements.size()), box});
    }
    for (const vector3df& cellSize : {vector3df(2.0f), vector3df(0.0f), vector3df(1e-30f)}) {
        SClusterTable clusters;
        vantor::video::clusterByGrid(elements, cellSize, clusters);
        expectEachTriangleOnce(clusters, elements.size());
    }
    const aabbox3df boundsOptions[] = {aabbox3df(vector3df(0.0f), vector3df(6, 0, 6)),
                                       aabbox3df(vector3df(-infinity), vector3df(nan))};
    for (const aabbox3df& bounds : boundsOptions) {
        SClusterTable clusters;
        vantor::video::clusterByKdTree(elements, 12, bounds, clusters);
        expectEachTriangleOnce(clusters, elements.size());
        ASSERT_FALSE(clusters.empty());
        EXPECT_EQ(clusters.rbegin()->second.size(), std::size(hostile) - 1)
            << "all but the box of large but measurable coordinates";
    }
    // Only boxes it cannot measure.
    SClusterTable clusters;
    vantor::video::clusterByKdTree(std::vector<SKdBoxElement>(elements.end() - 6, elements.end() - 1), 12,
                                   aabbox3df(vector3df(nan), vector3df(nan)), clusters);
    ASSERT_EQ(clusters.size(), 1u);
    EXPECT_EQ(clusters.begin()->second.size(), 5u);
}

} // namespace
