// A frame of 5,000 small static meshes drawn one by one against the same meshes compiled into batches by the
// batch-compiling driver. Both sides draw through the OpenGL ES 2.0 driver template on a counting entry-point
// set, so the figures are the draw calls and GL calls per frame and the CPU time the engine spends per frame;
// and through the OpenGL ES 2.0 driver on a real Mesa context (the *_RealGL benchmarks, each frame ending with
// a flush), where every GL call and every vertex costs what it costs there: what batching gains a frame. The
// boxes lie outside the view, so no pixel is drawn on either side.
#include "CountingGLDriver.h"
#include "RealGLDevice.h"

#include "vantor/core/startup.h"
#include "vantor/scene/CAppendMeshBuffer.h"
#include "vantor/scene/IBatchCompileCallbacks.h"
#include "vantor/video/CBatchCompilingDriver.h"
#include "vantor/video/CMaterialRendererManager.h"
#include "vantor/video/CNullDriver.h"
#include "vantor/video/IShaderManager.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace vesk::bench::batching {
namespace {

using namespace vantor;
using namespace vantor::video;

constexpr int kMeshCount = 5000;

// A shader that reads positions only.
class CPositionShader : public IShader {
public:
    explicit CPositionShader(IVideoDriver* driver) : IShader(driver, "positions", 0xFFFF) {
        allocateTables(1, 0, 0, 2);
        getAttributes()[0] = SShaderVertexAttributeDef("position", EVA_POSITION, EVAVT_FLOAT, 3, 0);
        const uint16_t dependencies[2] = {2, 2};
        std::memcpy(getAttributeDependencies(), dependencies, sizeof dependencies);
        setVertexAttributeMask(1u << EVA_POSITION);
    }
    void invalidate() override {}
};

struct SMesh {
    Ptr<CVertexStreams> streams;
    CPrimitiveStream primitives;
    core::matrix4 world;
};

Ptr<IBuffer> clientBuffer(IVideoDriver& driver, E_BUFFER_TYPE type, const void* bytes, uint32_t size) {
    Ptr<IBuffer> made = driver.createBuffer(type, EBU_CLIENT_MEMORY, 0, nullptr, true);
    auto* copy = new uint8_t[size];
    std::memcpy(copy, bytes, size);
    made->reset(size, copy, true, false);
    return made;
}

SMesh makeMesh(const Ptr<IBuffer>& positions, const Ptr<IBuffer>& indices, uint32_t vertices, uint32_t indexCount,
               uint32_t stride) {
    SMesh mesh;
    mesh.streams = CVertexStreams::allocate(1u << EVA_POSITION);
    SVertexStreamData data{positions, 0, EVAVT_FLOAT, 3, static_cast<uint16_t>(stride)};
    mesh.streams->setStreams(&data, 1u << EVA_POSITION, false);
    mesh.streams->setVertexCount(vertices);
    mesh.primitives.indexBuffer = indices;
    mesh.primitives.count = indexCount;
    mesh.primitives.endVertex = vertices;
    mesh.primitives.indexType = EIT_16BIT;
    return mesh;
}

// Keeps a copy of every finished batch as a static mesh.
struct SBatchKeeper : scene::IEndOfBatchCallback {
    explicit SBatchKeeper(IVideoDriver& target) : driver(target) {}
    void onEndOfBatch(scene::CAppendMeshBuffer& buffer, CMaterial* /*material*/) override {
        const Ptr<IBuffer> vertices =
            clientBuffer(driver, EBT_VERTEX, buffer.getVertexBuffer()->getClientData(), buffer.getVertexBytesUsed());
        const Ptr<IBuffer> indices =
            clientBuffer(driver, EBT_INDEX, buffer.getIndexBuffer()->getClientData(), buffer.getIndexBytesUsed());
        batches.push_back(makeMesh(vertices, indices, buffer.getUsedVertexCount(), buffer.getUsedIndexCount(),
                                   buffer.getVertexStride()));
    }
    IVideoDriver& driver;
    std::vector<SMesh> batches;
};

// The scene: 5,000 boxes of 8 vertices and 12 triangles, scattered.
struct SScene {
    SScene() {
        const float corners[24] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1};
        const uint16_t faces[36] = {0, 1, 2, 0, 2, 3, 4, 6, 5, 4, 7, 6, 0, 4, 5, 0, 5, 1,
                                    3, 2, 6, 3, 6, 7, 0, 3, 7, 0, 7, 4, 1, 5, 6, 1, 6, 2};
        std::mt19937 generator(11);
        std::uniform_real_distribution<float> place(-500.0f, 500.0f);
        for (int i = 0; i < kMeshCount; ++i) {
            SMesh mesh = makeMesh(clientBuffer(*compileParent, EBT_VERTEX, corners, sizeof corners),
                                  clientBuffer(*compileParent, EBT_INDEX, faces, sizeof faces), 8, 36, 12);
            mesh.world.setTranslation({place(generator), place(generator), place(generator)});
            meshes.push_back(mesh);
        }
        // Registered: the shader manager keeps the shader's batching policy.
        compileParent->getShaderManager()->addShader(shader);
        CMaterialRendererManager& manager = *compileParent->getMaterialRendererManager();
        manager.beginMaterialRenderer("boxes", true);
        manager.beginTechnique("t", true);
        manager.addRenderPass(shader.get(), {});
        manager.endTechnique(true, 0);
        material = CMaterial::allocate(manager.getMaterialRenderer(manager.endMaterialRenderer()), "box");

        // 16-bit batches of at most 65,535 vertices.
        SBatchKeeper keeper(*compileParent);
        const Ptr<CBatchCompilingDriver> compiler(
            new CBatchCompilingDriver(12 * 65535, 2 * 3 * 65535, *compileParent, nullptr, EIT_16BIT));
        compiler->setEndOfBatchCallback(&keeper);
        compiler->setMaterial(material.get(), nullptr);
        for (const SMesh& mesh : meshes) {
            compiler->setTransform(ETS_WORLD, mesh.world);
            compiler->draw(mesh.streams.get(), mesh.primitives, nullptr);
        }
        compiler->flushBatch();
        batches = keeper.batches;
    }

    Ptr<IVideoDriver> compileParent{new CNullDriver(nullptr, {960, 640})};
    Ptr<IShader> shader{new CPositionShader(compileParent.get())};
    Ptr<CMaterial> material;
    std::vector<SMesh> meshes;
    std::vector<SMesh> batches;
};

const SScene& scene() {
    // The engine stays started and the scene alive for the program's life: neither is torn down at exit,
    // where the engine's own statics may already be gone.
    static const bool started = core::startup();
    static const SScene* instance = new SScene;
    (void)started;
    return *instance;
}

// The meshes with buffers of the driver that draws them: a driver reads only buffers it made.
std::vector<SMesh> copyMeshes(IVideoDriver& driver, const std::vector<SMesh>& from) {
    std::vector<SMesh> copies;
    for (const SMesh& mesh : from) {
        const SVertexStream& positions = (*mesh.streams)[0];
        const uint32_t vertices = mesh.streams->getVertexCount();
        SMesh copied = makeMesh(
            clientBuffer(driver, EBT_VERTEX, positions.buffer->getClientData(), vertices * positions.stride),
            clientBuffer(driver, EBT_INDEX, mesh.primitives.indexBuffer->getClientData(), mesh.primitives.count * 2),
            vertices, mesh.primitives.count, positions.stride);
        copied.world = mesh.world;
        copies.push_back(copied);
    }
    return copies;
}

void drawFrame(benchmark::State& state, const std::vector<SMesh>& meshes) {
    CCountingDriver driver;
    const std::vector<SMesh> own = copyMeshes(driver, meshes);
    SCallCounter::calls = 0;
    for (auto _ : state) {
        for (const SMesh& mesh : own) {
            driver.setTransform(ETS_WORLD, mesh.world);
            driver.draw(mesh.streams.get(), mesh.primitives, nullptr);
        }
    }
    const auto frames = static_cast<double>(state.iterations());
    state.counters["draw_calls_per_frame"] = static_cast<double>(meshes.size());
    state.counters["gl_calls_per_frame"] = static_cast<double>(SCallCounter::calls) / frames;
}

void BM_UnbatchedFrame(benchmark::State& state) {
    drawFrame(state, scene().meshes);
}

void BM_BatchedFrame(benchmark::State& state) {
    drawFrame(state, scene().batches);
}

// The same meshes and batches with buffers of the real driver, and a material of a position-only program.
struct SRealScene {
    SRealGLDevice* real = nullptr;
    Ptr<IShader> shader;
    Ptr<CMaterial> material;
    std::vector<SMesh> meshes;
    std::vector<SMesh> batches;

    static std::vector<SMesh> copy(IVideoDriver& driver, const std::vector<SMesh>& from) {
        return copyMeshes(driver, from);
    }
};

const SRealScene* realScene() {
    static const SRealScene* made = [] {
        auto* made = new SRealScene;
        made->real = realGLDevice();
        if (made->real == nullptr) {
            return static_cast<SRealScene*>(nullptr);
        }
        const Ptr<CMaterialRenderer> renderer = made->real->makeRenderer(
            "positions",
            "attribute vec3 position;\n"
            "uniform mat4 worldViewProjection;\n"
            "void main() { gl_Position = worldViewProjection * vec4(position, 1.0); }\n",
            "precision mediump float;\nvoid main() { gl_FragColor = vec4(1.0); }\n", made->shader);
        if (renderer == nullptr) {
            return static_cast<SRealScene*>(nullptr);
        }
        made->material = CMaterial::allocate(renderer, "box");
        made->meshes = SRealScene::copy(*made->real->driver, scene().meshes);
        made->batches = SRealScene::copy(*made->real->driver, scene().batches);
        return made;
    }();
    // Its device's context current: another benchmark may have left its own current, or none.
    return made != nullptr && realGLDevice() != nullptr ? made : nullptr;
}

void drawRealFrames(benchmark::State& state, bool batched) {
    const SRealScene* real = realScene();
    if (real == nullptr) {
        state.SkipWithError("no OpenGL ES 2.0 context on this machine");
        return;
    }
    real->real->prepareDriver();
    IVideoDriver& driver = *real->real->driver;
    const std::vector<SMesh>& meshes = batched ? real->batches : real->meshes;
    const detail::SGLFunctions& f = detail::CProgrammableGLFunctionPointerSet::functions();
    for (auto _ : state) {
        driver.setMaterial(real->material.get(), nullptr);
        for (const SMesh& mesh : meshes) {
            driver.setTransform(ETS_WORLD, mesh.world);
            driver.draw(mesh.streams.get(), mesh.primitives, nullptr);
        }
        f.flush();
    }
    f.finish();
    state.counters["draw_calls_per_frame"] = static_cast<double>(meshes.size());
}

void BM_UnbatchedFrame_RealGL(benchmark::State& state) {
    drawRealFrames(state, false);
}

void BM_BatchedFrame_RealGL(benchmark::State& state) {
    drawRealFrames(state, true);
}

BENCHMARK(BM_UnbatchedFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BatchedFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnbatchedFrame_RealGL)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BatchedFrame_RealGL)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace vesk::bench::batching
