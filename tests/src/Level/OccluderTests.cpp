#include "Level/CZone.h"
#include "Level/Occluder.h"
#include "Level/OccluderList.h"
#include "TestFrustum.h"
#include "WallSceneFile.h"

#include "GameThread/GameThreadState.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/GameThreadSetup.h"
#include "tests/support/MemoryFileDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using vantor::core::aabbox3df;
using vantor::core::matrix4;
using vantor::core::vector3df;

// A triangle mesh made by hand; faces are wound so that their normals point away from `inside`.
struct Mesh {
    std::vector<vector3df> positions;
    std::vector<uint16_t> indices;

    uint16_t Vertex(const vector3df& p) {
        positions.push_back(p);
        return static_cast<uint16_t>(positions.size() - 1);
    }
    void Triangle(uint16_t a, uint16_t b, uint16_t c) { indices.insert(indices.end(), {a, b, c}); }
    // Two triangles (a, b, c) and (a, c, d), turned round when they would face `inside`.
    void Quad(uint16_t a, uint16_t b, uint16_t c, uint16_t d, const vector3df& inside) {
        const vector3df normal = (positions[b] - positions[a]).crossProduct(positions[c] - positions[a]);
        if (normal.dotProduct(inside - positions[a]) > 0.0f) {
            std::swap(b, d);
        }
        Triangle(a, b, c);
        Triangle(a, c, d);
    }
};

// A 2 x 2 square at depth z facing the camera at the origin.
Mesh Square(float z, float h = 1.0f) {
    Mesh mesh;
    const uint16_t a = mesh.Vertex({-h, -h, z});
    const uint16_t b = mesh.Vertex({h, -h, z});
    const uint16_t c = mesh.Vertex({h, h, z});
    const uint16_t d = mesh.Vertex({-h, h, z});
    mesh.Quad(a, b, c, d, {0, 0, z + 1});
    return mesh;
}

// A cube of half-size 1 around the centre, its eight corners shared by its faces.
Mesh Cube(const vector3df& centre) {
    Mesh mesh;
    uint16_t v[8];
    for (int i = 0; i < 8; ++i) {
        v[i] = mesh.Vertex(centre + vector3df((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f));
    }
    mesh.Quad(v[0], v[1], v[3], v[2], centre); // z-
    mesh.Quad(v[4], v[5], v[7], v[6], centre); // z+
    mesh.Quad(v[0], v[1], v[5], v[4], centre); // y-
    mesh.Quad(v[2], v[3], v[7], v[6], centre); // y+
    mesh.Quad(v[0], v[2], v[6], v[4], centre); // x-
    mesh.Quad(v[1], v[3], v[7], v[5], centre); // x+
    return mesh;
}

aabbox3df Box(const vector3df& centre, float h) {
    return aabbox3df(centre - vector3df(h, h, h), centre + vector3df(h, h, h));
}

class OccluderTest : public ::testing::Test {
protected:
    void SetUp() override { zone.AddActiveRef(); }
    void TearDown() override { occ::OccluderList::Get().Clear(); }

    std::unique_ptr<occ::Occluder> Make(const Mesh& mesh, float tolerance = 0.0f, CZone* in = nullptr) {
        auto occluder = std::make_unique<occ::Occluder>(in != nullptr ? in : &zone);
        occluder->Build(matrix4(), mesh.positions, mesh.indices, tolerance);
        return occluder;
    }

    CZone zone;
};

TEST_F(OccluderTest, ASquareHidesWhatLiesInItsShadow) {
    auto occluder = Make(Square(10));
    ASSERT_EQ(occluder->GetPolygons().size(), 1u);
    EXPECT_EQ(occluder->GetPolygons()[0]->edges.size(), 4u);
    occluder->Update(MakeTestFrustum(), {0, 0, 0});
    ASSERT_TRUE(occluder->IsActive());
    // Its face and one plane per edge; the view holds the square whole, so no plane is skipped.
    EXPECT_EQ(occluder->GetPlaneCount(), 5);
    EXPECT_NEAR(occluder->GetDistance(), 100.0f, 1e-3f);
    struct Case {
        const char* name;
        aabbox3df box;
        bool hidden;
    };
    // The shadow of the square is 4 x 4 at z = 20.
    const Case cases[] = {
        {"right behind", Box({0, 0, 20}, 0.5f), true},
        {"inside the shadow's edge", Box({1.7f, 0, 20}, 0.2f), true},
        {"across the shadow's edge", Box({2.0f, 0, 20}, 0.2f), false},
        {"beside it", Box({5, 0, 20}, 0.5f), false},
        {"in front", Box({0, 0, 5}, 0.5f), false},
        {"larger than the shadow", Box({0, 0, 20}, 3.0f), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(occluder->Occludes(c.box), c.hidden) << c.name;
    }
}

TEST_F(OccluderTest, ACubeSeenFromACornerGivesThreeFacesAndItsSilhouette) {
    auto occluder = Make(Cube({3, 3, 20}));
    EXPECT_EQ(occluder->GetPolygons().size(), 6u);
    occluder->Update(MakeTestFrustum(), {0, 0, 0});
    ASSERT_TRUE(occluder->IsActive());
    // The edges between two faces seen are no silhouette.
    EXPECT_EQ(occluder->GetPlaneCount(), 3 + 6);
    EXPECT_TRUE(occluder->Occludes(Box({4.5f, 4.5f, 30}, 0.2f)));
    EXPECT_FALSE(occluder->Occludes(Box({0, 0, 30}, 0.2f)));
    // Seen from inside nothing faces the eye: unusable.
    occluder->Update(MakeTestFrustum(), {3, 3, 20});
    EXPECT_FALSE(occluder->IsActive());
}

TEST_F(OccluderTest, MergingJoinsOnlyFacesOfOnePlane) {
    // Triangle A lies in z = 0; triangle B shares its edge on the y axis, folded up by `fold`, and starts at
    // the same vertex. C faces +y and sorts between them. D is A moved 1 along its normal.
    struct Case {
        const char* name;
        float fold;
        float tolerance;
        bool withC;
        bool withD;
        size_t polygons;
    };
    const Case cases[] = {
        {"flat", 0.0f, 0.0f, false, false, 1},
        {"dot 0.995 at tolerance 0", 0.1004f, 0.0f, false, false, 1},
        {"dot 0.98 at tolerance 0", 0.203f, 0.0f, false, false, 2},
        {"dot 0.98 at tolerance 0.02", 0.203f, 0.02f, false, false, 1},
        {"split by the sort", 0.1004f, 0.0f, true, false, 3},
        {"parallel faces 1 apart", 0.0f, 0.0f, false, true, 2},
    };
    for (const Case& c : cases) {
        Mesh mesh;
        const uint16_t o = mesh.Vertex({0, 0, 0});
        const uint16_t x = mesh.Vertex({1, 0, 0});
        const uint16_t y = mesh.Vertex({0, 1, 0});
        const uint16_t fold = mesh.Vertex({-1, 0, c.fold});
        mesh.Triangle(o, x, y);
        mesh.Triangle(o, y, fold);
        if (c.withC) {
            mesh.Triangle(mesh.Vertex({10, 5, 0}), mesh.Vertex({10, 5, 1}), mesh.Vertex({11, 5, 0}));
        }
        if (c.withD) {
            mesh.Triangle(mesh.Vertex({5, 5, 1}), mesh.Vertex({6, 5, 1}), mesh.Vertex({5, 6, 1}));
        }
        auto occluder = Make(mesh, c.tolerance);
        EXPECT_EQ(occluder->GetPolygons().size(), c.polygons) << c.name;
        if (c.polygons == 1) {
            EXPECT_EQ(occluder->GetPolygons()[0]->edges.size(), 4u) << c.name;
        }
    }
}

TEST_F(OccluderTest, BadIndicesAndDegenerateTrianglesAreSkipped) {
    Mesh mesh = Square(10);
    // A triangle naming a missing vertex, a degenerate one and two indices that make no triangle.
    mesh.indices.insert(mesh.indices.end(), {0, 1, 9, 2, 2, 0, 3, 1});
    auto occluder = Make(mesh);
    // The square, and the degenerate triangle with its zero normal, which never faces the eye.
    EXPECT_EQ(occluder->GetPolygons().size(), 2u);
    occluder->Update(MakeTestFrustum(), {0, 0, 0});
    EXPECT_EQ(occluder->GetPlaneCount(), 5);

    auto empty = Make(Mesh{});
    empty->Update(MakeTestFrustum(), {0, 0, 0});
    EXPECT_FALSE(empty->IsActive());
}

TEST_F(OccluderTest, TheListKeepsTheNearestAndDropsHiddenOnes) {
    CZone asleep;
    occ::OccluderList& list = occ::OccluderList::Get();
    list.Add(Make(Square(30, 0.5f)));          // hidden behind the near square
    list.Add(Make(Square(10)));                // nearest
    list.Add(Make(Square(15, 1), 0, &asleep)); // in a zone nobody sees
    list.Add(Make(Cube({-8, 0, 20})));         // off to the left
    list.Update(MakeTestFrustum());
    ASSERT_EQ(list.GetActiveCount(), 2);
    EXPECT_NEAR(list.GetOccluders()[0]->GetDistance(), 100.0f, 1e-3f);
    EXPECT_NEAR(list.GetOccluders()[1]->GetDistance(), 464.0f, 1e-3f);
    EXPECT_FALSE(list.GetOccluders()[2]->IsActive());
    EXPECT_TRUE(list.IsBoxOccluded(Box({0, 0, 40}, 0.5f)));
    EXPECT_TRUE(list.IsBoxOccluded(Box({-12, 0, 30}, 0.2f)));
    EXPECT_FALSE(list.IsBoxOccluded(Box({6, 0, 40}, 0.5f)));
    list.Clear();
    EXPECT_EQ(list.GetActiveCount(), 0);
    EXPECT_FALSE(list.IsBoxOccluded(Box({0, 0, 40}, 0.5f)));
}

// A steady frame of the occluder list takes nothing from the heap on the game thread: the candidate edges
// live in the thread's scratch heap and the planes in storage made when the occluders were built. The
// occluders are crossed by the view's sides, so the outline and silhouette tests run too.
TEST_F(OccluderTest, ASteadyUpdateAllocatesNothingOnTheGameThread) {
    if (!tests::SeesOperatorNew()) {
        GTEST_SKIP() << "this build's operator new goes to the system heap past the counter";
    }
    const tests::GameThreadSetup gameThread;
    occ::OccluderList& list = occ::OccluderList::Get();
    list.Add(Make(Square(10)));
    list.Add(Make(Cube({9, 0, 12})));
    list.Add(Make(Cube({-3, 1, 30})));
    list.Update(MakeTestFrustum());
    ASSERT_GE(list.GetActiveCount(), 2);
    const std::uint64_t before = tests::CountedAllocationsOnThisThread();
    list.Update(MakeTestFrustum());
    EXPECT_EQ(tests::CountedAllocationsOnThisThread() - before, 0u);
    EXPECT_GE(list.GetActiveCount(), 2);
}

// The shape comes from the first mesh of a scene file, moved by the world matrix; a file that does not build
// leaves an occluder without faces that is never used.
TEST_F(OccluderTest, TheShapeComesFromTheFirstMeshOfASceneFile) {
    const vantor::Ptr<tests::NullDriverDevice> device(new tests::NullDriverDevice);
    SetEngineDevice(device);
    device->files->files["wall.bdae"] = WriteWallSceneFile();

    matrix4 world;
    world.setTranslation({0, 0, 10});
    occ::Occluder occluder(&zone);
    occluder.Build(world, "wall.bdae", 0.0f);
    ASSERT_EQ(occluder.GetPolygons().size(), 1u);
    EXPECT_EQ(occluder.GetPolygons()[0]->edges.size(), 4u);
    EXPECT_EQ(occluder.GetBoundingBox().MinEdge, vector3df(-1, -1, 10));
    EXPECT_EQ(occluder.GetBoundingBox().MaxEdge, vector3df(1, 1, 10));
    occluder.Update(MakeTestFrustum(), {0, 0, 0});
    EXPECT_TRUE(occluder.IsActive());
    EXPECT_TRUE(occluder.Occludes(Box({0, 0, 20}, 0.5f)));

    occ::Occluder missing(&zone);
    missing.Build(world, "missing.bdae", 0.0f);
    EXPECT_TRUE(missing.GetPolygons().empty());
    missing.Update(MakeTestFrustum(), {0, 0, 0});
    EXPECT_FALSE(missing.IsActive());
    SetEngineDevice(nullptr);
}

} // namespace
