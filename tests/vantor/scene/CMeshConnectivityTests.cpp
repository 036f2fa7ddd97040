#include "vantor/scene/CMeshConnectivity.h"

#include "tools/vantor/TriangleMeshes.h"

#include "tests/vantor/CapturingLogSink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace {

using tools::TriangleMesh;
using vantor::core::vector3df;
using vantor::scene::CMeshConnectivity;
using vantor::video::ELT_DIRECTIONAL;
using vantor::video::ELT_POINT;
using Pair = std::pair<uint32_t, uint32_t>;

std::vector<Pair> silhouetteOf(const CMeshConnectivity& connectivity) {
    std::vector<Pair> pairs;
    for (const auto& edge : connectivity.getSilhouette()) {
        pairs.emplace_back(edge.from, edge.to);
    }
    return pairs;
}

// The vertices of the pairs in the order a walk along them visits them; empty unless the pairs form one
// closed loop, each vertex left exactly once.
std::vector<uint32_t> walkLoop(const std::vector<Pair>& pairs) {
    std::map<uint32_t, uint32_t> next;
    for (const auto& [from, to] : pairs) {
        if (!next.emplace(from, to).second) {
            return {};
        }
    }
    std::vector<uint32_t> loop;
    uint32_t at = pairs.empty() ? 0 : pairs[0].first;
    for (std::size_t step = 0; step < pairs.size(); ++step) {
        loop.push_back(at);
        const auto found = next.find(at);
        if (found == next.end()) {
            return {};
        }
        at = found->second;
    }
    return !pairs.empty() && at == pairs[0].first ? loop : std::vector<uint32_t>();
}

CMeshConnectivity connect(const TriangleMesh& mesh, bool weld) {
    CMeshConnectivity connectivity;
    connectivity.build(mesh.view(), weld);
    return connectivity;
}

TEST(CMeshConnectivityTest, AClosedBoxHasEighteenEdgesOfTwoFaces) {
    const CMeshConnectivity connectivity = connect(tools::makeBox({-1, -1, -1}, {1, 1, 1}, true), false);
    EXPECT_EQ(connectivity.getTriangleCount(), 12u);
    ASSERT_EQ(connectivity.getEdges().size(), 18u);
    for (const auto& edge : connectivity.getEdges()) {
        EXPECT_LT(edge.firstVertex, edge.secondVertex);
        EXPECT_EQ(edge.faceCount, 2) << edge.firstVertex << "-" << edge.secondVertex;
    }
    // First appearance order: triangle 0 (0, 2, 3) gives edges 0-2, 2-3, 0-3.
    EXPECT_EQ(connectivity.getEdges()[0].firstVertex, 0u);
    EXPECT_EQ(connectivity.getEdges()[0].secondVertex, 2u);
    EXPECT_EQ(connectivity.getEdges()[1].secondVertex, 3u);
    EXPECT_EQ(connectivity.getEdges()[2].firstVertex, 0u);
    EXPECT_EQ(connectivity.getEdges()[2].secondVertex, 3u);
}

TEST(CMeshConnectivityTest, WeldingJoinsTheFacesOfASplitBox) {
    const TriangleMesh split = tools::makeBox({-1, -1, -1}, {1, 1, 1}, false);
    const CMeshConnectivity unwelded = connect(split, false);
    EXPECT_EQ(unwelded.getEdges().size(), 30u) << "each face alone: 4 open edges and its diagonal";
    const CMeshConnectivity welded = connect(split, true);
    ASSERT_EQ(welded.getEdges().size(), 18u);
    for (const auto& edge : welded.getEdges()) {
        EXPECT_EQ(edge.faceCount, 2);
    }
    // Welded indices are the first vertex at each position.
    std::set<uint32_t> used;
    for (uint32_t t = 0; t < welded.getTriangleCount(); ++t) {
        used.insert(welded.getTriangle(t), welded.getTriangle(t) + 3);
    }
    EXPECT_EQ(used.size(), 8u);
    EXPECT_EQ(*used.begin(), 0u);
}

// The box from -1 to 1 seen from known lights: the silhouette is one closed loop of the expected corners
// (shared-corner numbering: x from bit 0, y from bit 1, z from bit 2), with no open edges.
TEST(CMeshConnectivityTest, TheSilhouetteOfABoxIsTheExpectedEdgeLoop) {
    const TriangleMesh box = tools::makeBox({-1, -1, -1}, {1, 1, 1}, true);
    const struct {
        const char* what;
        vector3df light;
        vantor::video::E_LIGHT_TYPE type;
        std::vector<uint32_t> loop; // starting at its smallest corner
    } cases[] = {
        // Above the top face: the top face's outline, counter-clockwise seen from above.
        {"point above", {0, 0, 5}, ELT_POINT, {4, 5, 7, 6}},
        // Beyond the +x +y +z corner: the hexagon around the three lit faces.
        {"point beyond a corner", {5, 5, 5}, ELT_POINT, {1, 3, 2, 6, 4, 5}},
        {"directional towards that corner", {1, 1, 1}, ELT_DIRECTIONAL, {1, 3, 2, 6, 4, 5}},
        {"directional towards the opposite corner", {-1, -1, -1}, ELT_DIRECTIONAL, {1, 5, 4, 6, 2, 3}},
        // Straight above: the sides are seen edge-on and count as lit, so the outline is the bottom's.
        {"directional straight above", {0, 0, 1}, ELT_DIRECTIONAL, {0, 1, 3, 2}},
    };
    for (const auto& c : cases) {
        CMeshConnectivity connectivity = connect(box, false);
        connectivity.computeSilhouette(box.view(), c.light, c.type);
        std::vector<uint32_t> loop = walkLoop(silhouetteOf(connectivity));
        ASSERT_EQ(loop.size(), c.loop.size()) << c.what;
        std::rotate(loop.begin(), std::min_element(loop.begin(), loop.end()), loop.end());
        EXPECT_EQ(loop, c.loop) << c.what;
    }
}

TEST(CMeshConnectivityTest, LitBitsFollowTheLight) {
    const TriangleMesh box = tools::makeBox({-1, -1, -1}, {1, 1, 1}, true);
    CMeshConnectivity connectivity = connect(box, false);
    connectivity.computeSilhouette(box.view(), {0, 0, 5}, ELT_POINT);
    EXPECT_EQ(connectivity.getLitBitCount(), 12u);
    for (uint32_t t = 0; t < 12; ++t) {
        EXPECT_EQ(connectivity.isLit(t), t == 2 || t == 3) << "only the two triangles of the top face: " << t;
    }
}

TEST(CMeshConnectivityTest, ALoneTriangleGivesItsEdgesInItsWindingWhenLit) {
    TriangleMesh triangle;
    triangle.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    triangle.indices = {0, 1, 2};
    const struct {
        vector3df light;
        std::vector<Pair> silhouette;
    } cases[] = {
        {{0, 0, 1}, {{0, 1}, {1, 2}, {2, 0}}},
        {{0, 0, -1}, {}},
        {{1, 0, 0}, {{0, 1}, {1, 2}, {2, 0}}}, // edge-on counts as lit
    };
    for (const auto& c : cases) {
        CMeshConnectivity connectivity = connect(triangle, false);
        connectivity.computeSilhouette(triangle.view(), c.light, ELT_DIRECTIONAL);
        EXPECT_EQ(silhouetteOf(connectivity), c.silhouette) << c.light.X << " " << c.light.Z;
    }
}

// Turning every triangle round swaps lit and unlit. Each silhouette edge then takes the winding of the
// other face, which ran along it the other way and now runs back: a closed mesh keeps its loop as it was,
// and an open triangle's edges go the other way when it is lit from its new front.
TEST(CMeshConnectivityTest, ReversedWindingSwapsLitAndUnlit) {
    TriangleMesh box = tools::makeBox({-1, -1, -1}, {1, 1, 1}, true);
    CMeshConnectivity forward = connect(box, false);
    forward.computeSilhouette(box.view(), {5, 5, 5}, ELT_POINT);
    box.reverseWinding();
    CMeshConnectivity reversed = connect(box, false);
    reversed.computeSilhouette(box.view(), {5, 5, 5}, ELT_POINT);
    for (uint32_t t = 0; t < 12; ++t) {
        EXPECT_NE(forward.isLit(t), reversed.isLit(t)) << t;
    }
    const std::vector<Pair> before = silhouetteOf(forward);
    const std::vector<Pair> after = silhouetteOf(reversed);
    EXPECT_EQ(std::set<Pair>(after.begin(), after.end()), std::set<Pair>(before.begin(), before.end()));

    TriangleMesh triangle;
    triangle.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    triangle.indices = {0, 2, 1};
    CMeshConnectivity open = connect(triangle, false);
    open.computeSilhouette(triangle.view(), {0, 0, -1}, ELT_DIRECTIONAL);
    EXPECT_EQ(silhouetteOf(open), (std::vector<Pair>{{0, 2}, {2, 1}, {1, 0}}));
}

TEST(CMeshConnectivityTest, AThirdTriangleOnAnEdgeIsLoggedAndNotRecorded) {
    vantor::testing::ScopedCapturingLogSink log;
    TriangleMesh fin;
    // Three triangles on the edge 0-1: one facing +z, one facing -z, one standing up facing -y.
    fin.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}};
    fin.indices = {0, 1, 2, 0, 1, 3, 0, 1, 4};
    CMeshConnectivity connectivity = connect(fin, false);
    ASSERT_EQ(log->messages.size(), 1u);
    EXPECT_EQ(log->messages[0].text,
              "Edge Warning : An edge have more than 2 faces, it might gives unexpected results.");
    EXPECT_EQ(log->messages[0].level, vantor::ELL_ERROR);
    const auto shared = std::find_if(connectivity.getEdges().begin(), connectivity.getEdges().end(),
                                     [](const auto& edge) { return edge.firstVertex == 0 && edge.secondVertex == 1; });
    ASSERT_NE(shared, connectivity.getEdges().end());
    EXPECT_EQ(shared->faceCount, 2);
    EXPECT_EQ(shared->faces[0], 0u);
    EXPECT_EQ(shared->faces[1], 1u);

    // Lit from +z: triangle 0 is lit, 1 is not, so 0-1 is a silhouette edge in triangle 0's winding.
    connectivity.computeSilhouette(fin.view(), {0, 0, 1}, ELT_DIRECTIONAL);
    const std::vector<Pair> pairs = silhouetteOf(connectivity);
    EXPECT_NE(std::find(pairs.begin(), pairs.end(), Pair(0, 1)), pairs.end());
}

TEST(CMeshConnectivityTest, VertexIndicesPast16BitsAreKeptWhole) {
    // 300 x 300 cells: 90,601 vertices; light the grid from above so that its border is the silhouette.
    const TriangleMesh grid = tools::makeGrid(300, 300, 0.0f);
    ASSERT_TRUE(grid.wideIndices);
    CMeshConnectivity connectivity = connect(grid, false);
    connectivity.computeSilhouette(grid.view(), {0, 0, 1}, ELT_DIRECTIONAL);
    const std::vector<Pair> pairs = silhouetteOf(connectivity);
    EXPECT_EQ(pairs.size(), 4u * 300u);
    const std::vector<uint32_t> loop = walkLoop(pairs);
    ASSERT_EQ(loop.size(), 1200u);
    EXPECT_EQ(*std::max_element(loop.begin(), loop.end()), 90600u);
    // The far corner's triangle reads back unwrapped.
    const uint32_t* last = connectivity.getTriangle(connectivity.getTriangleCount() - 1);
    EXPECT_EQ(last[1], 90600u);
}

TEST(CMeshConnectivityTest, TrianglesWithCornersPastTheVerticesAreLeftOut) {
    vantor::testing::ScopedCapturingLogSink log;
    TriangleMesh mesh;
    mesh.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh.indices = {0, 1, 2, 0, 1, 7};
    const CMeshConnectivity connectivity = connect(mesh, true);
    EXPECT_EQ(connectivity.getTriangleCount(), 1u);
    EXPECT_EQ(connectivity.getEdges().size(), 3u);
    ASSERT_EQ(log->messages.size(), 1u);
    EXPECT_EQ(log->messages[0].level, vantor::ELL_WARNING);
}

} // namespace
