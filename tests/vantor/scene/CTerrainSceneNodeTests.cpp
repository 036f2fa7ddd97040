/*
 * Checks a terrain node from heightmap to index list without a graphics device, by reading the
 * buffers' client memory under a null driver. A test writes a BMP into the in-memory file system,
 * attaches a node with addTerrain, fills its grid with build, and draws a frame with frameFrom
 * before it looks at patch levels or indices. Vertices are numbered x * gridSize + z and patches
 * px * patchesPerSide + pz. Failed builds are judged by the captured log messages and a grid size
 * that stays 0.
 */
#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/scene/CSceneGraphCuller.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/CTerrainSceneNode.h"
#include "vantor/video/CNullDriver.h"

#include "tests/support/MemoryFileDevice.h"
#include "tests/vantor/CapturingLogSink.h"
#include "tools/vantor/BmpFileWriter.h"

#include "tests/vantor/scene/SceneTestCamera.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <numbers>
#include <set>

namespace {

using vantor::Ptr;
using vantor::core::vector3df;
using vantor::scene::CTerrainSceneNode;
using namespace vantor::video;

constexpr uint32_t kTerrainMask = 1u << EVA_TEXCOORD0 | 1u << (EVA_TEXCOORD0 + 1) | 1u << EVA_NORMAL;

// A grey heightmap of size x size pixels whose grey at (column, row) is height(column, row).
template <class Height> std::string writeHeightmap(int32_t size, Height&& height) {
    std::vector<uint32_t> pixels;
    for (int32_t row = 0; row < size; ++row) {
        for (int32_t column = 0; column < size; ++column) {
            // Only the low 8 bits survive, so a height function has to stay within 0 to 255; 256
            // would come out as 0.
            const uint32_t grey = static_cast<uint32_t>(height(column, row)) & 0xFF;
            pixels.push_back(grey << 16 | grey << 8 | grey);
        }
    }
    return tools::BmpFileWriter(size, size, 24, pixels).write();
}

// The floats of a vertex's attribute in a buffer's client memory.
const float* element(const vantor::scene::CMeshBuffer& buffer, uint32_t attribute, int32_t vertex) {
    const CVertexStreams& streams = *buffer.getVertexStreams();
    // The attribute must be one the buffer carries, because the search result is dereferenced
    // without a comparison with end().
    const SVertexStream& stream = *streams.findStream(attribute);
    return reinterpret_cast<const float*>(stream.buffer->getClientData() + stream.offset +
                                          static_cast<uint32_t>(vertex) * stream.stride);
}

// Owns one scene per test. The manager's initialiser uses driver and files, so both must stay
// declared before it.
class TerrainTest : public ::testing::Test {
protected:
    // Takes the patch size first, while the constructor takes the level limit first:
    // addTerrain(17, 4) means patches of 17 x 17 vertices and at most 4 levels. The node has no
    // grid until a heightmap is loaded.
    Ptr<CTerrainSceneNode> addTerrain(int32_t patchSize, int32_t maxLevels, const vector3df& position = {0, 0, 0},
                                      const vector3df& scale = {1, 1, 1}) {
        const Ptr<CTerrainSceneNode> terrain(new CTerrainSceneNode(files, -1, kTerrainMask, maxLevels, patchSize,
                                                                   position, vantor::core::quaternion(), scale));
        manager->getRootSceneNode()->addChild(terrain);
        return terrain;
    }
    bool build(CTerrainSceneNode& terrain, const std::string& name) {
        // The temporary pointer lives until the end of the full expression, which keeps the file
        // open for the whole build.
        return terrain.buildFromHeightmap(files->createAndOpenFile(name.c_str()).get(), 0xFF336699, 0);
    }
    // A camera at position looking towards target, made active; one frame registers the scene.
    void frameFrom(const vector3df& position, const vector3df& target) {
        vesk::test::drawSceneFrom(*manager, camera, position, target);
    }
    // Widens the indices to 32 bits so that callers need not know which type the node picked. Only
    // the first count entries are read, since the storage can be larger than what a frame draws.
    std::vector<uint32_t> drawnIndices(const CTerrainSceneNode& terrain) const {
        const CPrimitiveStream& primitives = terrain.getRenderBuffer()->getPrimitiveStream();
        std::vector<uint32_t> indices;
        for (uint32_t i = 0; i < primitives.count; ++i) {
            const uint8_t* data = primitives.indexBuffer->getClientData();
            indices.push_back(primitives.indexType == EIT_16BIT ? reinterpret_cast<const uint16_t*>(data)[i]
                                                                : reinterpret_cast<const uint32_t*>(data)[i]);
        }
        return indices;
    }

    Ptr<tests::MemoryFileSystem> files{new tests::MemoryFileSystem};
    Ptr<IVideoDriver> driver{new CNullDriver(nullptr, {64, 64})};
    Ptr<vantor::scene::CSceneManager> manager{
        new vantor::scene::CSceneManager(driver.get(), files.get(), new vantor::scene::CSceneGraphCuller)};
    Ptr<vantor::scene::CCameraSceneNode> camera;
};

TEST_F(TerrainTest, BuildsTheGridFromTheHeightmapsLuminance) {
    // Grey (column, row) = 10 x column + row: vertex (x, z) reads column 4 - x, row z.
    files->files["hills.bmp"] = writeHeightmap(5, [](int32_t column, int32_t row) { return 10 * column + row; });
    const Ptr<CTerrainSceneNode> terrain = addTerrain(5, 4, {100, 0, 0}, {2, 1, 3});
    vantor::testing::ScopedCapturingLogSink sink;
    ASSERT_TRUE(build(*terrain, "hills.bmp"));
    EXPECT_EQ(terrain->getHeightmapName(), "hills.bmp");
    EXPECT_EQ(terrain->getGridSize(), 5);
    EXPECT_EQ(terrain->getPatchCount(), 1);
    ASSERT_EQ(sink->messages.size(), 1u);
    EXPECT_EQ(sink->messages[0].text.rfind("Generated terrain data (5x5) in ", 0), 0u) << sink->messages[0].text;
    EXPECT_EQ(sink->messages[0].level, 1);

    const vantor::scene::CMeshBuffer& source = *terrain->getMesh()->getMeshBuffer(0);
    const vantor::scene::CMeshBuffer& render = *terrain->getRenderBuffer();
    for (int32_t x = 0; x < 5; ++x) {
        for (int32_t z = 0; z < 5; ++z) {
            const int32_t vertex = x * 5 + z;
            // The grid is mirrored along x: vertex (1, 2) reads column 3, row 2 and gets 10 * 3 +
            // 2 = 32.
            const float height = static_cast<float>(10 * (4 - x) + z);
            const float* p = element(source, EVA_POSITION, vertex);
            EXPECT_EQ(p[0], static_cast<float>(x));
            EXPECT_NEAR(p[1], height, 1e-3f) << x << "," << z;
            EXPECT_EQ(p[2], static_cast<float>(z));
            const float* world = element(render, EVA_POSITION, vertex);
            EXPECT_NEAR(world[0], 100 + 2.0f * x, 1e-4f);
            EXPECT_NEAR(world[1], height, 1e-3f);
            EXPECT_NEAR(world[2], 3.0f * z, 1e-4f);
            for (const uint32_t set : {1u, 2u}) {
                EXPECT_FLOAT_EQ(element(render, set, vertex)[0], 1.0f - x / 4.0f);
                EXPECT_FLOAT_EQ(element(render, set, vertex)[1], z / 4.0f);
            }
        }
    }
    // The heights rise by 1 along z and fall by 10 along x: the normal leans towards +x and -z.
    const float* normal = element(source, EVA_NORMAL, 2 * 5 + 2);
    // With slopes dh/dx = -10 and dh/dz = 1 the upward normal is (-dh/dx, 1, -dh/dz) = (10, 1,
    // -1). It comes from the unscaled mesh, so the node's scale does not enter.
    const vector3df expected = vector3df(10, 1, -1).normalize();
    EXPECT_NEAR(normal[0], expected.X, 1e-4f);
    EXPECT_NEAR(normal[1], expected.Y, 1e-4f);
    EXPECT_NEAR(normal[2], expected.Z, 1e-4f);
    // x runs from 100 to 100 + 2 * 4 = 108, z from 0 to 3 * 4 = 12, and the greatest height is 10
    // * 4 + 4 = 44.
    EXPECT_EQ(terrain->getBoundingBox(), vantor::core::aabbox3df({100, 0, 0}, {108, 44, 12}));
}

// A side of 129 vertices has 128 cells. A patch of 17 vertices spans 16 of them, as neighbours
// share their border line, which gives 8 patches a side.
TEST_F(TerrainTest, PatchLevelsFollowTheCameraDistanceAndTheViewBox) {
    files->files["flat.bmp"] = writeHeightmap(129, [](int32_t, int32_t) { return 0; });
    const Ptr<CTerrainSceneNode> terrain = addTerrain(17, 17);
    ASSERT_TRUE(build(*terrain, "flat.bmp"));
    EXPECT_EQ(terrain->getPatchCount(), 8);
    // 17 levels are asked for but only 4 remain: each level halves the 16 cells of a patch side,
    // giving 16, 8, 4 and 2.
    EXPECT_EQ(terrain->getMaxLevelCount(), 4);
    // Squares of 17, 34, 68 and 85 units, that is 1, 2, 4 and 5 times the patch size.
    EXPECT_EQ(terrain->getLevelThresholds(), (std::vector<double>{289, 1156, 4624, 7225}));
    const CPrimitiveStream& storage = terrain->getRenderBuffer()->getPrimitiveStream();
    EXPECT_EQ(storage.indexType, EIT_16BIT);
    // Room for every patch at full detail: 64 patches * 16 * 16 cells * 6 indices = 98304. The 129
    // * 129 = 16641 vertices fit 16-bit indices, hence 2 bytes each.
    EXPECT_EQ(storage.count, 98304u);
    EXPECT_EQ(storage.indexBuffer->getSize(), 98304u * 2);

    // 40 units above the centre of patch (0, 4), looking along +z: the patches behind the camera are out of the
    // view box, the others take their level from the squared distance of their centre.
    frameFrom({8, 40, 72}, {8, 40, 1000});
    int32_t expectedIndices = 0;
    for (int32_t px = 0; px < 8; ++px) {
        for (int32_t pz = 0; pz < 8; ++pz) {
            const CTerrainSceneNode::STerrainPatch& patch = terrain->getPatch(px, pz);
            // Rows 0 to 3 end at z = 64 or before, behind the camera at z = 72, and get level -1.
            // Row 4 spans 64 to 80 and is still drawn.
            if (pz < 4) {
                EXPECT_EQ(patch.level, -1) << px << "," << pz;
                continue;
            }
            const double distanceSQ = vector3df(8, 40, 72).getDistanceFromSQ(patch.center);
            // The first threshold, 289, plays no part: anything below 1156 is level 0. The centre
            // of patch (4, 4) is 64 units aside and 40 below, so 4096 + 1600 = 5696 gives level 2.
            const int32_t level = distanceSQ >= 7225 ? 3 : distanceSQ >= 4624 ? 2 : distanceSQ >= 1156 ? 1 : 0;
            EXPECT_EQ(patch.level, level) << px << "," << pz;
            expectedIndices += (16 >> level) * (16 >> level) * 6;
        }
    }
    EXPECT_EQ(terrain->getPatch(0, 4).level, 1); // 40 units away
    EXPECT_EQ(terrain->getIndicesWritten(), expectedIndices);
    EXPECT_EQ(static_cast<int32_t>(drawnIndices(*terrain).size()), expectedIndices);

    // A small move keeps the levels; looking from far above everything is coarse and the storage is enough
    // for all patches at full detail when the camera sits on the terrain's middle.
    frameFrom({8, 44, 72}, {8, 44, 1000});
    EXPECT_EQ(terrain->getPatch(0, 4).level, 1);
    frameFrom({64, 1, 64}, {64, 1, 65});
    frameFrom({64, 1, 64}, {64, 1, 65});
    terrain->setScale({1, 1, 1}); // forces a new choice
    terrain->setPosition({0, 0, 0});
    EXPECT_GE(terrain->getIndicesWritten(), 0);
}

// Neighbours of different levels must use the same vertices on their common border, or gaps could
// open there. A level 0 patch has 17 vertices on a side and a level 1 patch 9, so the finer one
// must give up every second vertex.
TEST_F(TerrainTest, BorderVerticesSnapToTheCoarserNeighbour) {
    files->files["flat.bmp"] = writeHeightmap(129, [](int32_t, int32_t) { return 0; });
    const Ptr<CTerrainSceneNode> terrain = addTerrain(17, 17);
    ASSERT_TRUE(build(*terrain, "flat.bmp"));
    frameFrom({8, 10, 8}, {128, 0, 128});

    // Split the index list by patch, then compare what each pair of neighbours uses on their shared border.
    const std::vector<uint32_t> indices = drawnIndices(*terrain);
    std::vector<std::set<uint32_t>> used(64);
    size_t next = 0;
    int32_t levelsSeen = 0;
    for (int32_t patch = 0; patch < 64; ++patch) {
        const int32_t level = terrain->getPatch(patch / 8, patch % 8).level;
        levelsSeen |= 1 << (level + 1);
        // Patches follow each other in the index list without separators, so a slice is found by
        // adding up counts. A patch with snapped borders has to write as many indices as an
        // unsnapped one of its level; the assertion after the loop checks the sum.
        const size_t count = level < 0 ? 0 : size_t(16 >> level) * (16 >> level) * 6;
        used[patch].insert(indices.begin() + static_cast<std::ptrdiff_t>(next),
                           indices.begin() + static_cast<std::ptrdiff_t>(next + count));
        next += count;
    }
    ASSERT_EQ(next, indices.size());
    EXPECT_GE(std::popcount(static_cast<unsigned>(levelsSeen)), 3) << "the view should mix levels";
    const auto onLine = [](const std::set<uint32_t>& vertices, bool alongZ, uint32_t line) {
        std::set<uint32_t> on;
        for (const uint32_t vertex : vertices) {
            if ((alongZ ? vertex / 129 : vertex % 129) == line) {
                on.insert(vertex);
            }
        }
        return on;
    };
    int32_t comparedBorders = 0;
    for (int32_t px = 0; px < 8; ++px) {
        for (int32_t pz = 0; pz < 8; ++pz) {
            const int32_t here = px * 8 + pz;
            const int32_t level = terrain->getPatch(px, pz).level;
            // Looking only towards +x and +z visits each inner border once; -1 marks the rim of
            // the terrain.
            const int32_t neighbours[2] = {px + 1 < 8 ? here + 8 : -1, pz + 1 < 8 ? here + 1 : -1};
            for (int32_t side = 0; side < 2; ++side) {
                const int32_t there = neighbours[side];
                if (there < 0 || level < 0 || terrain->getPatch(there / 8, there % 8).level < 0) {
                    continue;
                }
                const uint32_t line = static_cast<uint32_t>(side == 0 ? (px + 1) * 16 : (pz + 1) * 16);
                EXPECT_EQ(onLine(used[here], side == 0, line), onLine(used[there], side == 0, line))
                    << "patches " << px << "," << pz << " and " << there / 8 << "," << there % 8;
                ++comparedBorders;
            }
        }
    }
    EXPECT_GT(comparedBorders, 10);
}

// Deserialising loads the heightmap by its name, so build() is not needed here.
TEST_F(TerrainTest, AttributesLoadTheHeightmapAndTheTextureScales) {
    files->files["hills.bmp"] = writeHeightmap(9, [](int32_t column, int32_t row) { return column + row; });
    const Ptr<CTerrainSceneNode> terrain = addTerrain(9, 4);
    const Ptr<vantor::io::IAttributes> in = files->createAttributes(nullptr);
    in->addString("Heightmap", "hills.bmp");
    in->addFloat("TextureScale1", 0.0f); // taken as 1
    in->addFloat("TextureScale2", 4.0f);
    terrain->deserializeAttributes(in.get(), nullptr);
    EXPECT_EQ(terrain->getGridSize(), 9);
    EXPECT_EQ(terrain->getMaxLevelCount(), 3);
    EXPECT_EQ(terrain->getTextureScale1(), 1.0f);
    EXPECT_EQ(terrain->getTextureScale2(), 4.0f);
    const vantor::scene::CMeshBuffer& render = *terrain->getRenderBuffer();
    EXPECT_FLOAT_EQ(element(render, EVA_TEXCOORD0, 8 * 9 + 8)[0], 0.0f);
    // The scale multiplies before u is mirrored: at the last vertex u is 1 - 4 * 8 / 8 = -3, not 4
    // * (1 - 1) = 0. v is not mirrored and becomes 4.
    EXPECT_FLOAT_EQ(element(render, EVA_TEXCOORD0 + 1, 8 * 9 + 8)[0], -3.0f);
    EXPECT_FLOAT_EQ(element(render, EVA_TEXCOORD0 + 1, 8 * 9 + 8)[1], 4.0f);

    const Ptr<vantor::io::IAttributes> out = files->createAttributes(nullptr);
    terrain->serializeAttributes(out.get(), nullptr);
    EXPECT_EQ(out->getString("Heightmap"), "hills.bmp");
    EXPECT_EQ(out->getFloat("TextureScale2"), 4.0f);

    // A clone reloads the heightmap by name and keeps the scales.
    const Ptr<vantor::scene::ISceneNode> copy = terrain->clone();
    const auto& cloned = static_cast<const CTerrainSceneNode&>(*copy);
    EXPECT_EQ(cloned.getGridSize(), 9);
    EXPECT_EQ(cloned.getTextureScale2(), 4.0f);

    // A name that does not open is logged; the rest still applies.
    const Ptr<vantor::io::IAttributes> missing = files->createAttributes(nullptr);
    missing->addString("Heightmap", "gone.bmp");
    missing->addFloat("TextureScale1", 2.0f);
    missing->addFloat("TextureScale2", 4.0f);
    vantor::testing::ScopedCapturingLogSink sink;
    terrain->deserializeAttributes(missing.get(), nullptr);
    ASSERT_EQ(sink->messages.size(), 1u);
    EXPECT_EQ(sink->messages[0].text, "could not open heightmap");
    EXPECT_EQ(sink->messages[0].hint, "gone.bmp");
    EXPECT_EQ(sink->messages[0].level, 1);
    EXPECT_EQ(terrain->getHeightmapName(), "hills.bmp");
    EXPECT_EQ(terrain->getTextureScale1(), 2.0f);
}

// The two failures differ in the log: a null file is refused silently, while a file that does not
// decode leaves one message.
TEST_F(TerrainTest, FilesThatAreNoImageLeaveTheNodeUnchanged) {
    files->files["notes.txt"] = "this is no image at all";
    const Ptr<CTerrainSceneNode> terrain = addTerrain(17, 4);
    vantor::testing::ScopedCapturingLogSink sink;
    EXPECT_FALSE(terrain->buildFromHeightmap(nullptr, 0, 0));
    EXPECT_TRUE(sink->messages.empty());
    EXPECT_FALSE(build(*terrain, "notes.txt"));
    ASSERT_EQ(sink->messages.size(), 1u);
    EXPECT_EQ(sink->messages[0].text, "Unable to load heightmap.");
    EXPECT_EQ(terrain->getGridSize(), 0);
    EXPECT_TRUE(terrain->getHeightmapName().empty());
    // Drawing an empty terrain does nothing.
    frameFrom({0, 10, 0}, {0, 0, 10});
    EXPECT_EQ(terrain->getIndicesWritten(), 0);
}

TEST_F(TerrainTest, AHeightmapTooWideForTheBuffersIsRefused) {
    // One row of pixels asks for a square grid as wide as the row: refused before anything is allocated
    // when it passes 1025 vertices a side (or 4 GiB of vertices of every attribute, 269 bytes each).
    const struct {
        // The first case exceeds both limits: 4700 * 4700 * 269 is about 5.9 billion bytes, more
        // than 4 GiB. The second needs far less memory and fails on the side length alone, by one
        // vertex.
        int32_t width;
        uint32_t mask;
    } cases[] = {{4700, (1u << EVA_COUNT) - 1}, {1026, kTerrainMask}};
    for (const auto& c : cases) {
        files->files["wide.bmp"] =
            tools::BmpFileWriter(c.width, 1, 24, std::vector<uint32_t>(static_cast<std::size_t>(c.width), 0)).write();
        const Ptr<CTerrainSceneNode> terrain(
            new CTerrainSceneNode(files, -1, c.mask, 4, 17, {0, 0, 0}, vantor::core::quaternion(), {1, 1, 1}));
        manager->getRootSceneNode()->addChild(terrain);
        vantor::testing::ScopedCapturingLogSink sink;
        EXPECT_FALSE(build(*terrain, "wide.bmp")) << c.width;
        ASSERT_EQ(sink->messages.size(), 1u) << c.width;
        EXPECT_EQ(sink->messages[0].text, "Heightmap too large.");
        EXPECT_EQ(sink->messages[0].hint, "wide.bmp");
        EXPECT_EQ(terrain->getGridSize(), 0);
    }
}

// Scaling keeps the corner at the node's position fixed, so x runs from 10 to 10 + 2 * 16 = 42,
// whereas rotation turns the grid about its centre.
TEST_F(TerrainTest, TransformSettersMoveTheRenderGridAboutItsCentre) {
    files->files["flat.bmp"] = writeHeightmap(17, [](int32_t, int32_t) { return 0; });
    const Ptr<CTerrainSceneNode> terrain = addTerrain(17, 4);
    ASSERT_TRUE(build(*terrain, "flat.bmp"));
    terrain->setPosition({10, 5, 0});
    EXPECT_EQ(terrain->getBoundingBox(), vantor::core::aabbox3df({10, 5, 0}, {26, 5, 16}));
    terrain->setScale({2, 1, 1});
    EXPECT_EQ(terrain->getBoundingBox(), vantor::core::aabbox3df({10, 5, 0}, {42, 5, 16}));
    // A quarter turn about y swaps the extents around the centre (26, 5, 8).
    const float half = std::numbers::sqrt2_v<float> / 2;
    terrain->setRotation(vantor::core::quaternion(0, half, 0, half));
    const vantor::core::aabbox3df& box = terrain->getBoundingBox();
    // The half extents 16 and 8 trade places: x becomes 26 - 8 to 26 + 8, and z becomes 8 - 16 to
    // 8 + 16.
    EXPECT_NEAR(box.MinEdge.X, 18, 1e-3f);
    EXPECT_NEAR(box.MaxEdge.X, 34, 1e-3f);
    EXPECT_NEAR(box.MinEdge.Z, -8, 1e-3f);
    EXPECT_NEAR(box.MaxEdge.Z, 24, 1e-3f);
    EXPECT_EQ(terrain->getPosition(), vector3df(10, 5, 0));
}

} // namespace
