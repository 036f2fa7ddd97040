/*
 * Draws small meshes through a CBatchCompilingDriver set over a null driver and checks the batches
 * it compiles. Draws gather in the compiler until a flush, a full buffer or a change of material
 * ends the batch. The compiler then hands the append buffer to a recorder, which copies the
 * triangles out for the tests to compare with the source mesh. The recorder and the material have
 * to be set on a compiler before its first draw, so the fixture does both wherever it makes one.
 */
#include "BatchTestScene.h"

#include "vantor/scene/CAppendMeshBuffer.h"
#include "vantor/scene/IBatchCompileCallbacks.h"
#include "vantor/video/CBatchCompilingDriver.h"
#include "vantor/video/CNullDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

using namespace vantor::video;
using vantor::Ptr;
using vantor::testing::BatchTestMesh;
using Triangle = std::array<float, 9>;

// Bytes of one batched vertex: 12 for the position, 8 for the texture coordinates and 4 for the
// colour. The position comes first, which the recorder relies on when it reads a vertex from its
// start.
constexpr uint32_t kBatchVertexStride = 24;

// Keeps what each batch held: its triangles by world positions, and the callbacks seen.
struct BatchRecorder : vantor::scene::IStartOfBatchCallback,
                       vantor::scene::IEndOfBatchCallback,
                       vantor::scene::ISegmentCompileCallback {
    struct Batch {
        uint32_t vertices = 0;
        std::vector<Triangle> triangles;
        // Holds no reference; it serves only to compare identities while the compiler is alive.
        CMaterial* material = nullptr;
    };

    void onStartOfBatch(CMaterial* /*material*/) override { ++starts; }
    // Copies everything out of the buffer's client memory, so that a test can look at a batch
    // after the callback has returned.
    void onEndOfBatch(vantor::scene::CAppendMeshBuffer& buffer, CMaterial* material) override {
        Batch batch;
        batch.vertices = buffer.getUsedVertexCount();
        batch.material = material;
        const uint8_t* vertices = buffer.getVertexBuffer()->getClientData();
        const auto* indices = reinterpret_cast<const uint16_t*>(buffer.getIndexBuffer()->getClientData());
        // Adding to i rather than subtracting from the count keeps the unsigned comparison right
        // for an empty buffer.
        for (uint32_t i = 0; i + 2 < buffer.getUsedIndexCount(); i += 3) {
            Triangle triangle;
            for (int corner = 0; corner < 3; ++corner) {
                // Indices must be rebased to the batch: the second quad's 0, 1, 2 arrive as 4, 5,
                // 6. Checking them against the used vertices catches one that points past what was
                // appended.
                EXPECT_LT(indices[i + corner], batch.vertices);
                std::memcpy(&triangle[corner * 3], vertices + indices[i + corner] * kBatchVertexStride, 12);
            }
            batch.triangles.push_back(triangle);
        }
        batches.push_back(batch);
    }
    void onSegmentCompiled(vantor::scene::SCompileInfo& segment) override {
        EXPECT_EQ(segment.flags, 1);
        ++segments;
    }

    std::vector<Batch> batches;
    int starts = 0;
    int segments = 0;
};

// The members are declared in order of dependency, since they are destroyed in reverse: the engine
// outlives the driver, and the recorder outlives the compiler that holds its address.
struct BatchCompilingDriverTest : ::testing::Test {
    void SetUp() override { makeCompiler(kBatchVertexStride * 1024, 2 * 1024); }
    void TearDown() override { compiler = nullptr; }

    // May be called again within a test to replace the compiler with one of other capacities. A
    // new compiler knows neither callbacks nor material, so all are set again, while the recorder
    // keeps what it has already gathered.
    void makeCompiler(uint32_t vertexCapacity, uint32_t indexCapacity) {
        compiler = new CBatchCompilingDriver(vertexCapacity, indexCapacity, *parent, nullptr, EIT_16BIT);
        compiler->setStartOfBatchCallback(&recorder);
        compiler->setEndOfBatchCallback(&recorder);
        compiler->setSegmentCompileCallback(&recorder);
        compiler->setMaterial(material.get(), nullptr);
    }
    void drawAt(const BatchTestMesh& mesh, float x) { mesh.drawAt(*compiler, x); }

    vantor::testing::EngineStartup engine;
    Ptr<IVideoDriver> parent{new CNullDriver(nullptr, {64, 64})};
    Ptr<IShader> shader{vantor::testing::makeRegisteredBatchTestShader(*parent)};
    Ptr<CMaterial> material{
        CMaterial::allocate(vantor::testing::makeBatchTestRenderer(*parent, shader.get(), "source"), "m")};
    BatchRecorder recorder;
    Ptr<CBatchCompilingDriver> compiler;
};

TEST_F(BatchCompilingDriverTest, AppendsDrawsInWorldSpaceIntoOneBatch) {
    const BatchTestMesh quad = vantor::testing::makeBatchTestQuad(*parent, 0, 0, 0);
    for (int i = 0; i < 4; ++i) {
        drawAt(quad, float(10 * i));
    }
    // Drawing alone hands nothing on; the four quads wait for the flush.
    EXPECT_TRUE(recorder.batches.empty());
    compiler->flushBatch();

    ASSERT_EQ(recorder.batches.size(), 1u);
    const BatchRecorder::Batch& batch = recorder.batches[0];
    EXPECT_EQ(batch.vertices, 16u);
    ASSERT_EQ(batch.triangles.size(), 8u);
    // Triangle 6 is the first one of the fourth quad, two triangles for each of the three before
    // it. Its corners (0, 0), (1, 0) and (1, 1) are moved by x = 30, so the world transform is
    // already in the vertices.
    EXPECT_EQ(batch.triangles[6], (Triangle{30, 0, 0, 31, 0, 0, 31, 1, 0}));
    EXPECT_EQ(batch.material, compiler->getBatchMaterial().get());
    EXPECT_EQ(recorder.starts, 1);
    EXPECT_EQ(recorder.segments, 4);
    // An empty batch is not handed on.
    compiler->flushBatch();
    EXPECT_EQ(recorder.batches.size(), 1u);
}

TEST_F(BatchCompilingDriverTest, StartsANewBatchWhenTheBufferIsFullOrTheMaterialChanges) {
    // Room for 8 vertices, or two quads, with index space to spare: the third quad opens a second
    // batch, and the red material a third, though that second batch is only half full. This gives
    // 8, 4 and 4 vertices.
    makeCompiler(kBatchVertexStride * 8, 2 * 1024);
    const BatchTestMesh quad = vantor::testing::makeBatchTestQuad(*parent, 0, 0, 0);
    for (int i = 0; i < 3; ++i) {
        drawAt(quad, float(i));
    }
    const Ptr<CMaterial> red = CMaterial::clone(*material);
    vantor::testing::setDiffuse(*red, SColor(0xFFFF0000));
    compiler->setMaterial(red.get(), nullptr);
    drawAt(quad, 3);
    compiler->flushBatch();

    ASSERT_EQ(recorder.batches.size(), 3u);
    EXPECT_EQ(recorder.batches[0].vertices, 8u);
    EXPECT_EQ(recorder.batches[1].vertices, 4u);
    EXPECT_EQ(recorder.batches[2].vertices, 4u);
    EXPECT_EQ(recorder.starts, 3);
}

TEST_F(BatchCompilingDriverTest, KeepsSixteenBitBatchesBelowTheIndexRange) {
    // The buffer could take all 90000 vertices, so only the reach of a 16-bit index, 65535, can
    // split them: two meshes make 60000, and a third would pass it.
    makeCompiler(kBatchVertexStride * 100000, 1024);
    const uint32_t vertexCount = 30000;
    // A single triangle uses three of the 30000 vertices, yet the counts expected below include
    // the unused ones, because a draw's whole vertex range is appended.
    BatchTestMesh big(*parent, std::vector<float>(vertexCount * 3, 1.0f), std::vector<float>(vertexCount * 2, 0.0f),
                      {0, 1, 2});
    for (int i = 0; i < 3; ++i) {
        drawAt(big, 0);
    }
    compiler->flushBatch();

    ASSERT_EQ(recorder.batches.size(), 2u);
    EXPECT_EQ(recorder.batches[0].vertices, 2 * vertexCount);
    EXPECT_EQ(recorder.batches[1].vertices, vertexCount);
}

TEST_F(BatchCompilingDriverTest, DropsPointAndLineDrawsAndDrawsLargerThanABatch) {
    BatchTestMesh lines = vantor::testing::makeBatchTestQuad(*parent, 0, 0, 0);
    lines.primitives.primitiveType = EPT_LINES;
    drawAt(lines, 0);
    // Room for three vertices, one fewer than the quad has, so not even an empty batch can take
    // it.
    makeCompiler(kBatchVertexStride * 3, 1024);
    drawAt(vantor::testing::makeBatchTestQuad(*parent, 0, 0, 0), 0);
    compiler->flushBatch();

    EXPECT_TRUE(recorder.batches.empty());
    EXPECT_EQ(recorder.segments, 0);
}

// A side x side grid of unit quads in the plane z = 0.
BatchTestMesh makeGrid(IVideoDriver& driver, int side) {
    std::vector<float> positions;
    std::vector<float> uvs;
    for (int x = 0; x <= side; ++x) {
        // y runs fastest, so the vertex at (x, y) has index x * (side + 1) + y, which the index
        // loop below depends on.
        for (int y = 0; y <= side; ++y) {
            positions.insert(positions.end(), {float(x), float(y), 0});
            uvs.insert(uvs.end(), {0, 0});
        }
    }
    std::vector<uint16_t> indices;
    for (int x = 0; x < side; ++x) {
        for (int y = 0; y < side; ++y) {
            // a is the cell's corner (x, y) and b its neighbour at x + 1. With side 4, cell (1, 2)
            // has a = 7 and b = 12, giving triangles 7, 12, 13 and 7, 13, 8. The casts hold up to
            // side 255, whose last index is 65535.
            const auto a = uint16_t(x * (side + 1) + y);
            const auto b = uint16_t(a + side + 1);
            indices.insert(indices.end(), {a, b, uint16_t(b + 1), a, uint16_t(b + 1), uint16_t(a + 1)});
        }
    }
    return BatchTestMesh(driver, positions, uvs, indices);
}

// Reads the mesh's triangles in the form the recorder uses. Positions are taken untransformed, so
// they match a batch only when the mesh was drawn at x = 0.
std::vector<Triangle> sourceTriangles(const BatchTestMesh& mesh) {
    const auto* positions = reinterpret_cast<const float*>((*mesh.streams)[0].buffer->getClientData());
    const auto* indices = reinterpret_cast<const uint16_t*>(mesh.primitives.indexBuffer->getClientData());
    std::vector<Triangle> triangles;
    for (uint32_t i = 0; i < mesh.primitives.count; i += 3) {
        Triangle triangle;
        for (int corner = 0; corner < 3; ++corner) {
            std::memcpy(&triangle[corner * 3], positions + indices[i + corner] * 3, 12);
        }
        triangles.push_back(triangle);
    }
    // Clustering may reorder triangles, so both sides are sorted before they are compared.
    std::sort(triangles.begin(), triangles.end());
    return triangles;
}

TEST_F(BatchCompilingDriverTest, ClustersKeepEveryTriangleExactlyOnce) {
    const BatchTestMesh grid = makeGrid(*parent, 4);
    struct Case {
        bool kdTree;
        vantor::core::vector3df cellSize;
        uint32_t budget;
        int segments;
    };
    // The grid has 25 vertices and 32 triangles. Cells of size 2 divide it into 2 x 2, and 16
    // clusters hold two triangles each. A budget of 60 for 5 vertices is 12 a vertex, so 300 just
    // covers all 25.
    const Case cases[] = {
        {false, {2, 2, 2}, 0, 4},  // four grid cells
        {false, {0, 0, 0}, 0, 1},  // grid clustering off
        {false, {9, 9, 9}, 0, 1},  // every triangle in one cell
        {true, {0, 0, 0}, 60, 16}, // 5 vertices a cluster: a triangle and its nearest neighbour
        {true, {0, 0, 0}, 300, 1}, // the whole draw fits one budget
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.segments);
        // Assigning in place keeps the recorder's address, so the callbacks set on the compiler
        // stay valid.
        recorder = BatchRecorder();
        compiler->setKdTreeClustering(c.kdTree);
        compiler->setCellSize(c.cellSize);
        compiler->setClusterBudget(c.budget);
        drawAt(grid, 0);
        compiler->flushBatch();

        EXPECT_EQ(recorder.segments, c.segments);
        // Clusters divide a draw into segments, not into batches.
        ASSERT_EQ(recorder.batches.size(), 1u);
        std::vector<Triangle> batched = recorder.batches[0].triangles;
        std::sort(batched.begin(), batched.end());
        EXPECT_EQ(batched, sourceTriangles(grid));
    }
}

} // namespace
