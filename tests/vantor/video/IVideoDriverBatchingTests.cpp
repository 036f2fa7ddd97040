// Batching on the driver base: what setMaterial and draw gather into the batch buffers, when a batch is drawn,
// and what is drawn at once instead.
#include "tests/vantor/video/BatchTestScene.h"
#include "vantor/scene/CAppendMeshBuffer.h"
#include "vantor/task/CTaskFreeList.h"
#include "vantor/video/CBatchCompilingDriver.h"
#include "vantor/video/CBatchingPolicy.h"
#include "vantor/video/CNullDriver.h"
#include "vantor/video/IShaderManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace vantor;
using namespace vantor::video;
using vantor::core::matrix4;
using vantor::testing::BatchTestMesh;

// What reached drawImpl: the vertex and index counts, whether it was a batch buffer, the material, its diffuse
// colour then, the world transform, and the positions drawn (batches only).
struct SRecordedDraw {
    uint32_t vertices;
    uint32_t indices;
    bool batch;
    CMaterial* material;
    SColor diffuse;
    matrix4 world;
    std::vector<float> positions;
};

// A device-less driver with two small batch buffers that records its draws.
class CRecordingDriver : public CNullDriver {
public:
    CRecordingDriver(uint32_t vertexBytes, uint32_t indexBytes) : CNullDriver(nullptr, {64, 64}) {
        for (Ptr<scene::CAppendMeshBuffer>& buffer : m_batchBuffers) {
            buffer = new scene::CAppendMeshBuffer(vertexBytes, indexBytes, this, EBU_CLIENT_MEMORY,
                                                  (1u << EVA_COUNT) - 1, EIT_16BIT);
        }
    }
    void drawImpl(const CVertexStreams* streams, const CPrimitiveStream& primitives,
                  CDriverBinding** /*binding*/) override {
        SRecordedDraw draw{primitives.endVertex - primitives.firstVertex,
                           primitives.count,
                           false,
                           getCurrentMaterial(),
                           SColor(0),
                           getTransform(ETS_WORLD),
                           {}};
        if (draw.material != nullptr) {
            const uint16_t diffuse = draw.material->getMaterialRenderer()->getParameterIDBySemantic(ESPS_DIFFUSE_COLOR);
            draw.material->getParameterColor(diffuse, 0, draw.diffuse);
        }
        for (const Ptr<scene::CAppendMeshBuffer>& buffer : m_batchBuffers) {
            if (streams == buffer->getVertexStreams().get()) {
                draw.batch = true;
                const SVertexStream& position = *streams->findStream(EVA_POSITION);
                const uint8_t* data = buffer->getVertexBuffer()->getClientData();
                for (uint32_t v = 0; v < draw.vertices; ++v) {
                    const auto* xyz = reinterpret_cast<const float*>(data + position.offset + v * position.stride);
                    draw.positions.insert(draw.positions.end(), xyz, xyz + 3);
                }
            }
        }
        draws.push_back(draw);
    }

    std::vector<SRecordedDraw> draws;
};

constexpr uint32_t kStride = 24; // position, texture coordinates, colour of the test shader

struct DriverBatchingTest : ::testing::Test {
    void SetUp() override { makeDriver(kStride * 256, 2 * 1024); }

    void makeDriver(uint32_t vertexBytes, uint32_t indexBytes) {
        red = blue = nullptr;
        shader = nullptr;
        driver = new CRecordingDriver(vertexBytes, indexBytes);
        shader = vantor::testing::makeRegisteredBatchTestShader(*driver);
        const Ptr<CMaterialRenderer> renderer = vantor::testing::makeBatchTestRenderer(*driver, shader.get(), "r");
        red = CMaterial::allocate(renderer, "red");
        blue = CMaterial::allocate(renderer, "blue");
        vantor::testing::setDiffuse(*red, SColor(255, 255, 0, 0));
        vantor::testing::setDiffuse(*blue, SColor(255, 0, 0, 255));
        driver->enableFeatures(EDF_BATCHING, true);
    }
    void drawAt(const BatchTestMesh& mesh, float x) { mesh.drawAt(*driver, x); }

    vantor::testing::EngineStartup engine;
    Ptr<CRecordingDriver> driver;
    Ptr<IShader> shader;
    Ptr<CMaterial> red;
    Ptr<CMaterial> blue;
};

TEST_F(DriverBatchingTest, DrawsOfOneMaterialAreDrawnAsOneBatchInWorldSpace) {
    const BatchTestMesh quad = vantor::testing::makeBatchTestQuad(*driver, 0, 0, 0);
    driver->setMaterial(red.get(), nullptr);
    ASSERT_NE(driver->getBatchInfo(), nullptr);
    EXPECT_EQ(driver->getCurrentMaterial(), driver->getBatchMaterial().get());
    EXPECT_EQ(driver->getBatchSource(), red.get());
    drawAt(quad, 0);
    driver->setMaterial(red.get(), nullptr);
    drawAt(quad, 10);
    drawAt(quad, 20);
    EXPECT_TRUE(driver->draws.empty());

    matrix4 world;
    world.setTranslation({5, 6, 7});
    driver->setTransform(ETS_WORLD, world);
    EXPECT_TRUE(driver->flushBatch());
    ASSERT_EQ(driver->draws.size(), 1u);
    const SRecordedDraw& batch = driver->draws[0];
    EXPECT_TRUE(batch.batch);
    EXPECT_EQ(batch.vertices, 12u);
    EXPECT_EQ(batch.indices, 18u);
    EXPECT_EQ(batch.material, driver->getBatchMaterial().get());
    EXPECT_EQ(batch.diffuse, SColor(255, 255, 0, 0));
    EXPECT_EQ(batch.world, matrix4());
    EXPECT_EQ(driver->getTransform(ETS_WORLD), world);
    for (uint32_t v = 0; v < 12; ++v) {
        const float x = (v % 4 == 1 || v % 4 == 2) ? 1.0f : 0.0f;
        EXPECT_EQ(batch.positions[3 * v], x + 10.0f * float(v / 4)) << v;
    }
    // The other buffer fills next; a flush with nothing gathered draws nothing and keeps the transforms.
    EXPECT_EQ(driver->getBatchBufferIndex(), 1u);
    EXPECT_EQ(driver->getBatchBuffer(0)->getVertexBytesUsed(), 0u);
    EXPECT_TRUE(driver->flushBatch());
    EXPECT_EQ(driver->draws.size(), 1u);
    EXPECT_EQ(driver->getTransform(ETS_WORLD), world);
    EXPECT_EQ(driver->getBatchBufferIndex(), 1u);
}

TEST_F(DriverBatchingTest, AMaterialThatCannotJoinDrawsTheOpenBatchFirst) {
    const BatchTestMesh quad = vantor::testing::makeBatchTestQuad(*driver, 0, 0, 0);
    const Ptr<CMaterial> alsoRed = CMaterial::clone(*red, "also red");
    driver->setMaterial(red.get(), nullptr);
    drawAt(quad, 0);
    // Equal values join the batch (a new copy of the source is taken).
    driver->setMaterial(alsoRed.get(), nullptr);
    EXPECT_EQ(driver->getBatchSource(), alsoRed.get());
    drawAt(quad, 1);
    EXPECT_TRUE(driver->draws.empty());
    // Other values do not: the red batch is drawn with its values before the blue one starts.
    driver->setMaterial(blue.get(), nullptr);
    ASSERT_EQ(driver->draws.size(), 1u);
    EXPECT_EQ(driver->draws[0].vertices, 8u);
    EXPECT_EQ(driver->draws[0].diffuse, SColor(255, 255, 0, 0));
    drawAt(quad, 2);
    // A changed value of the source itself ends its batch too.
    vantor::testing::setDiffuse(*blue, SColor(255, 0, 255, 0));
    driver->setMaterial(blue.get(), nullptr);
    ASSERT_EQ(driver->draws.size(), 2u);
    EXPECT_EQ(driver->draws[1].diffuse, SColor(255, 0, 0, 255));
    drawAt(quad, 3);
    driver->setMaterial(nullptr, nullptr);
    EXPECT_EQ(driver->draws.size(), 3u);
    EXPECT_EQ(driver->draws[2].diffuse, SColor(255, 0, 255, 0));
    EXPECT_EQ(driver->getCurrentMaterial(), nullptr);
    EXPECT_EQ(driver->getBatchInfo(), nullptr);
}

// Draws the batch cannot take are drawn at once with the source material, after the open batch unless it is
// kept open.
TEST_F(DriverBatchingTest, DrawsThatCannotBeBatchedAreDrawnAtOnce) {
    const BatchTestMesh quad = vantor::testing::makeBatchTestQuad(*driver, 0, 0, 0);
    std::vector<float> positions;
    std::vector<float> uvs;
    std::vector<uint16_t> indices;
    for (uint16_t v = 0; v < 65; ++v) {
        positions.insert(positions.end(), {float(v), float(v % 2), 0});
        uvs.insert(uvs.end(), {0, 0});
        indices.push_back(v);
    }
    indices.pop_back();
    indices.pop_back(); // 63 indices: 21 triangles over 65 vertices
    const BatchTestMesh large(*driver, positions, uvs, indices);
    BatchTestMesh lines = quad;
    lines.primitives.primitiveType = EPT_LINES;
    BatchTestMesh wideIndices = quad;
    wideIndices.primitives.indexType = EIT_32BIT;
    BatchTestMesh empty = quad;
    empty.primitives.count = 0;
    // Indices within the four vertices, but a vertex range two past the buffers' end.
    BatchTestMesh pastItsBuffers = quad;
    pastItsBuffers.primitives.endVertex = 6;

    struct SCase {
        const char* name;
        const BatchTestMesh* mesh;
        bool keepOpen;
        std::size_t draws; // after the draw
    };
    const SCase cases[] = {
        {"65 vertices", &large, false, 2},          {"lines", &lines, false, 2},
        {"32-bit indices", &wideIndices, false, 2}, {"kept open", &large, true, 1},
        {"no indices", &empty, false, 0},           {"vertex range past its buffers", &pastItsBuffers, false, 2},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        driver->draws.clear();
        driver->enableFeatures(EDF_BATCH_KEEP_OPEN, c.keepOpen);
        driver->setMaterial(red.get(), nullptr);
        drawAt(quad, 0);
        drawAt(*c.mesh, 0);
        ASSERT_EQ(driver->draws.size(), c.draws);
        if (c.draws != 0) {
            const SRecordedDraw& atOnce = driver->draws.back();
            EXPECT_FALSE(atOnce.batch);
            EXPECT_EQ(atOnce.material, driver->getBatchSourceCopy());
            EXPECT_EQ(atOnce.diffuse, SColor(255, 255, 0, 0));
            EXPECT_EQ(atOnce.indices, c.mesh->primitives.count);
        }
        if (c.draws == 2) {
            EXPECT_TRUE(driver->draws[0].batch);
        }
        // What was gathered is drawn by the next flush, with the batching material again.
        driver->draws.clear();
        driver->flushBatch();
        const std::size_t open = c.draws == 2 ? 0 : 1;
        ASSERT_EQ(driver->draws.size(), open);
        if (open != 0) {
            EXPECT_EQ(driver->draws[0].material, driver->getBatchMaterial().get());
        }
    }
}

TEST_F(DriverBatchingTest, AFullBatchBufferIsDrawnBeforeTheNextDraw) {
    struct SCase {
        const char* name;
        uint32_t vertexBytes;
        uint32_t indexBytes;
    };
    // Room for two quads: by vertex space, then by index space.
    const SCase cases[] = {{"vertices", kStride * 9, 2 * 1024}, {"indices", kStride * 256, 2 * 13}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        makeDriver(c.vertexBytes, c.indexBytes);
        const BatchTestMesh quad = vantor::testing::makeBatchTestQuad(*driver, 0, 0, 0);
        driver->setMaterial(red.get(), nullptr);
        drawAt(quad, 0);
        drawAt(quad, 1);
        EXPECT_TRUE(driver->draws.empty());
        drawAt(quad, 2);
        ASSERT_EQ(driver->draws.size(), 1u);
        EXPECT_EQ(driver->draws[0].vertices, 8u);
        EXPECT_EQ(driver->getBatchBufferIndex(), 1u);
        EXPECT_EQ(driver->getCurrentBatchBuffer()->getUsedVertexCount(), 4u);
        driver->flushBatch();
        ASSERT_EQ(driver->draws.size(), 2u);
        EXPECT_EQ(driver->draws[1].positions[0], 2.0f);
    }
}

TEST_F(DriverBatchingTest, ABatchDriverBatchingTheSameShaderLeavesTheOpenBatchItsValues) {
    // The driver holds a red batch open while a batch-compiling driver of it compiles a blue draw of the same
    // shader: the compiler's batches use a batch material of their own, and the red batch is drawn red.
    const BatchTestMesh quad = vantor::testing::makeBatchTestQuad(*driver, 0, 0, 0);
    driver->setMaterial(red.get(), nullptr);
    drawAt(quad, 0);
    const Ptr<CBatchCompilingDriver> compiler(
        new CBatchCompilingDriver(kStride * 256, 2 * 1024, *driver, nullptr, EIT_16BIT));
    compiler->setMaterial(blue.get(), nullptr);
    quad.drawAt(*compiler, 5);
    ASSERT_NE(compiler->getBatchMaterial(), nullptr);
    EXPECT_NE(compiler->getBatchMaterial(), driver->getBatchMaterial());
    EXPECT_NE(compiler->getBatchInfo(), driver->getBatchInfo());
    ASSERT_TRUE(driver->flushBatch());
    ASSERT_EQ(driver->draws.size(), 1u);
    EXPECT_EQ(driver->draws[0].diffuse, SColor(255, 255, 0, 0));
    // The compiler keeps one policy per shader.
    compiler->setMaterial(red.get(), nullptr);
    EXPECT_EQ(compiler->getBatchingPolicy(*shader), compiler->getBatchInfo());
}

TEST_F(DriverBatchingTest, TheShaderManagerCachesOneBatchingObjectPerShader) {
    IShaderManager& manager = *driver->getShaderManager();
    Ptr<CBatchingPolicy> first = shader->getBatchInfo();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getShader(), shader.get());
    EXPECT_EQ(manager.getBatchInfo(shader->getId()), first);
    EXPECT_EQ(manager.getBatchInfo(shader->getId() + 1), nullptr);
    // A shader the manager does not hold under its id has none.
    const Ptr<IShader> loose(new vantor::testing::BatchTestShader(driver.get(), "loose"));
    EXPECT_EQ(loose->getBatchInfo(), nullptr);

    // The driver's resource release lets the driver drop its references first; one held elsewhere stays.
    driver->setMaterial(red.get(), nullptr);
    EXPECT_EQ(driver->getBatchInfo(), first);
    driver->releaseResources();
    EXPECT_EQ(driver->getBatchInfo(), nullptr);
    EXPECT_EQ(driver->getBatchSourceCopy(), nullptr);
    EXPECT_EQ(first->getReferenceCount(), 2);
    EXPECT_EQ(manager.getBatchInfo(shader->getId()), first);
    // Held by the cache alone, it goes; the next request makes a new one.
    first = nullptr;
    EXPECT_EQ(manager.dropUnusedBatchInfos(), 1u);
    EXPECT_EQ(manager.dropUnusedBatchInfos(), 0u);
    EXPECT_NE(manager.getBatchInfo(shader->getId()), nullptr);
}

// The resource release drops the driver's batching objects first, so that the renderers only the manager holds
// go next and with them the last users of their shaders, which the shader manager then removes; recycled task
// blocks are freed.
TEST_F(DriverBatchingTest, TheResourceReleaseRemovesShadersLeftUnusedByTheBatching) {
    IShaderManager& shaders = *driver->getShaderManager();
    const Ptr<IShader> kept = vantor::testing::makeRegisteredBatchTestShader(*driver, "kept");
    const BatchTestMesh quad = vantor::testing::makeBatchTestQuad(*driver, 0, 0, 0);
    driver->setMaterial(red.get(), nullptr);
    drawAt(quad, 0);
    driver->flushBatch();
    ASSERT_NE(driver->getBatchMaterial(), nullptr);
    const uint16_t id = shader->getId();
    shader = nullptr;
    red = blue = nullptr;
    vantor::task::CTaskFreeList::give(vantor::task::CTaskFreeList::take());

    driver->releaseResources();
    EXPECT_EQ(driver->getBatchMaterial(), nullptr);
    EXPECT_EQ(shaders.getShader(id), nullptr);
    EXPECT_EQ(shaders.getShader(kept->getId()), kept) << "a shader held elsewhere stays";
    EXPECT_EQ(vantor::task::CTaskFreeList::getFreeCount(), 0u);
}

} // namespace
