// Barycentric grids: packed grids with their cell tables (edges, shared edges, the 3-D cell order, grids
// that do not hold together) and grids built triangle by triangle.
#include "vantor/collada/CBarycentricGrid2d.h"
#include "vantor/collada/CBarycentricGrid3d.h"
#include "vantor/collada/CResFile.h"

#include "tests/vantor/collada/DatabaseFixture.h"
#include "tools/bdae/AnimationPackageDatabase.h"

#include <gtest/gtest.h>

namespace {

using namespace vantor::collada;
using vantor::Ptr;
namespace core = vantor::core;
using tools::CBdaeWriter;
using tools::SGridDescription;
using Grid2 = CBarycentricGrid2d<SAnimationSurface>;
using Grid3 = CBarycentricGrid3d<SAnimationVolume>;

// The unit square as two triangles: 0 = (0,0) (1,0) (0,1) and 1 = (1,0) (1,1) (0,1), which share the
// diagonal, over two cells along x. Cell 0 lists triangle 0 first, cell 1 triangle 1 first.
SGridDescription TwoTriangles() {
    SGridDescription grid;
    grid.cells = {2, 1, 0};
    grid.minimum = {0, 0, 0};
    grid.maximum = {1, 1, 0};
    grid.elements = {{10, 0, {1, 0, 0, -1, 1, 0, -1, 0, 1}}, {11, 1, {1, -1, 1, 0, 1, -1, -1, 1, 0}}};
    grid.cellEntries = {{0, 2}, {2, 2}};
    grid.indices = {0, 1, 1, 0};
    return grid;
}

class BarycentricGridTest : public tests::DatabaseTest {
protected:
    // A database holding one packed grid; the view of it.
    template <class Record, class Write>
    TResRef<Record> WriteGrid(const SGridDescription& grid, Write write) {
        CBdaeWriter writer;
        const auto record = writer.add<Record>();
        write(writer, record, grid);
        // A new name each time: the cache answers a file it holds by its name.
        const std::string name = "grid" + std::to_string(++written) + ".bdae";
        WriteData(name, writer.write());
        file = Load(name.c_str());
        EXPECT_NE(file, nullptr);
        return file->getRoot().advanced(record.place.position).template as<Record>();
    }
    Ptr<Grid2> Packed2D(const SGridDescription& grid) {
        return new Grid2(WriteGrid<anim_pack::SBarycentricGrid2D>(grid, tools::writeGrid2D));
    }
    Ptr<Grid3> Packed3D(const SGridDescription& grid) {
        return new Grid3(WriteGrid<anim_pack::SBarycentricGrid3D>(grid, tools::writeGrid3D));
    }

    Ptr<CResFile> file;
    int written = 0;
};

TEST_F(BarycentricGridTest, APackedGridFindsTheFirstListedTriangleAndLeavesTheMaximumEdgesOut) {
    const Ptr<Grid2> grid = Packed2D(TwoTriangles());
    core::vector3df weights;
    // Inside triangle 1 only.
    const SAnimationSurface* hit = grid->get({0.75f, 0.5f}, weights);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->clipsIndex, 11u);
    EXPECT_EQ(hit->weightsIndex, 1u);
    EXPECT_FLOAT_EQ(weights.X, 0.5f);
    EXPECT_FLOAT_EQ(weights.Y, 0.25f);
    EXPECT_FLOAT_EQ(weights.Z, 0.25f);
    // On the shared diagonal both hold the point: each cell's first entry wins.
    ASSERT_NE(grid->get({0.25f, 0.75f}, weights), nullptr);
    EXPECT_EQ(grid->get({0.25f, 0.75f}, weights)->clipsIndex, 10u);
    EXPECT_EQ(grid->get({0.75f, 0.25f}, weights)->clipsIndex, 11u);
    // The minimum edge is inside; the maximum edges and points below the minimum are not.
    hit = grid->get({0, 0.5f}, weights);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->clipsIndex, 10u);
    EXPECT_FLOAT_EQ(weights.X, 0.5f);
    EXPECT_FLOAT_EQ(weights.Z, 0.5f);
    EXPECT_EQ(grid->get({1, 0.5f}, weights), nullptr);
    EXPECT_EQ(grid->get({0.5f, 1}, weights), nullptr);
    EXPECT_EQ(grid->get({-0.01f, 0.5f}, weights), nullptr);
    // A packed grid takes no triangles.
    grid->add({99, 0}, {-5, -5}, {5, -5}, {0, 5});
    EXPECT_EQ(grid->getSurfaceCount(), 2u);
}

TEST_F(BarycentricGridTest, A3DGridNumbersItsCellsXFastestThenYThenZ) {
    SGridDescription grid;
    grid.cells = {2, 3, 4};
    grid.minimum = {0, 0, 0};
    grid.maximum = {2, 3, 4};
    grid.elements = {{7, 3, {0.25f, 0.25f, 0.25f, 0.25f}}};
    grid.cellEntries.assign(24, {0, 0});
    grid.cellEntries[23] = {0, 1};
    grid.indices = {0};
    const Ptr<Grid3> volumes = Packed3D(grid);
    core::vector4df weights;
    const SAnimationVolume* hit = volumes->get({1.5f, 2.5f, 3.5f}, weights);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->clipsIndex, 7u);
    EXPECT_EQ(hit->weightsIndex, 3u);
    EXPECT_EQ(weights.W, 0.25f);
    EXPECT_EQ(volumes->get({0.5f, 2.5f, 3.5f}, weights), nullptr);
    EXPECT_EQ(volumes->get({1.5f, 2.5f, 4}, weights), nullptr);
}

TEST_F(BarycentricGridTest, AGridThatDoesNotHoldTogetherIsEmptyAndLogged) {
    struct Case {
        const char* what;
        void (*damage)(SGridDescription&);
    };
    const Case cases[] = {
        {"a cell names entries past the index list", [](SGridDescription& g) { g.cellEntries[1] = {2, 3}; }},
        {"a negative first entry", [](SGridDescription& g) { g.cellEntries[0] = {-1, 1}; }},
        {"an index names no triangle", [](SGridDescription& g) { g.indices[3] = 2; }},
        {"the cell table is short", [](SGridDescription& g) { g.cellEntries.pop_back(); }},
        {"no cells", [](SGridDescription& g) { g.cells = {0, 1, 0}; }},
        {"an empty rectangle", [](SGridDescription& g) { g.maximum[0] = 0; }},
        {"more triangles stated than written", [](SGridDescription& g) { g.statedElementCount = 1000; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SGridDescription description = TwoTriangles();
        c.damage(description);
        log->messages.clear();
        const Ptr<Grid2> grid = Packed2D(description);
        core::vector3df weights;
        EXPECT_EQ(grid->get({0.75f, 0.5f}, weights), nullptr);
        EXPECT_EQ(grid->get({0.25f, 0.25f}, weights), nullptr);
        EXPECT_EQ(CountLogged("does not hold together"), 1);
    }
    SGridDescription volumes;
    volumes.cells = {1, 1, 1};
    volumes.maximum = {1, 1, 1};
    volumes.elements = {{0, 0, {1, 0, 0, 0}}};
    volumes.cellEntries = {{0, 1}};
    volumes.indices = {1};
    core::vector4df weights;
    EXPECT_EQ(Packed3D(volumes)->get({0.5f, 0.5f, 0.5f}, weights), nullptr);
}

TEST(CBarycentricGrid2d, AGridBuiltByAddSearchesItsTrianglesInOrderAndSkipsDegenerateOnes) {
    const Ptr<Grid2> grid = new Grid2();
    // A triangle whose corners lie on a line holds nothing (its determinant is 0).
    grid->add({1, 0}, {0, 0}, {1, 1}, {2, 2});
    grid->add({2, 0}, {0, 0}, {4, 0}, {0, 4});
    grid->add({3, 0}, {0, 0}, {4, 0}, {0, 4});
    core::vector3df weights;
    const SAnimationSurface* hit = grid->get({1, 1}, weights);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->clipsIndex, 2u);
    EXPECT_FLOAT_EQ(weights.X, 0.5f);
    EXPECT_FLOAT_EQ(weights.Y, 0.25f);
    EXPECT_FLOAT_EQ(weights.Z, 0.25f);
    EXPECT_EQ(grid->get({3, 3}, weights), nullptr);
    EXPECT_FALSE(grid->isPacked());
}

} // namespace
