// A frame of 1,000 draws with 20 materials through the OpenGL ES 2.0 driver (material switch, parameter commit,
// draw) against the same draws issued straight to OpenGL with no state tracking. The programs, buffers and
// materials are made on a real Mesa context; the timed frames then run on a counting entry-point set whose
// calls only count, so the figures are the CPU time per draw spent before the device and the GL calls per draw.
#include "CountingGLDriver.h"
#include "bkf/App.h"
#include "bkf/Globals.h"
#include "tests/support/GLTestContext.h"
#include "vantor/CBkfDevice.h"
#include "vantor/io/CMemoryReadFile.h"
#include "vantor/video/CGLSLShaderManager.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRendererManager.h"
#include "vantor/video/CPrimitiveStream.h"
#include "vantor/video/CProgrammableGLDriver.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace vesk::bench::driver_draw {
namespace {

using namespace vantor;
using namespace vantor::video;

constexpr int kDraws = 1000;
constexpr int kMaterials = 20;
constexpr int kMeshes = 50;

const char* const kVertexSource = "attribute vec3 position;\n"
                                  "uniform mat4 worldViewProjection;\n"
                                  "void main() { gl_Position = worldViewProjection * vec4(position, 1.0); }\n";
const char* const kFragmentSource = "precision mediump float;\n"
                                    "uniform vec4 tint;\n"
                                    "uniform float strength;\n"
                                    "void main() { gl_FragColor = tint * strength; }\n";

class BenchApp : public bkf::App {
public:
    bool OnEvent(bkf::CoreEvent::DataType&) override { return false; }
};

Ptr<io::IReadFile> memorySource(const char* name, const char* text) {
    auto copy = std::make_shared<std::string>(text);
    return Ptr<io::IReadFile>(new io::CMemoryReadFile(copy->data(), static_cast<int32_t>(copy->size()), name,
                                                      std::shared_ptr<const void>(copy)));
}

// One draw of the frame: its material, its mesh and where it stands.
struct SDrawItem {
    int material;
    int mesh;
    core::matrix4 world;
};

// The context, the device and what the frame draws, made once.
struct SScene {
    std::unique_ptr<tests::GLTestContext> gl;
    BenchApp app;
    Ptr<CDevice> device;
    IVideoDriver* driver = nullptr;
    Ptr<IShader> shader;
    Ptr<CMaterialRenderer> renderer;
    std::vector<Ptr<CMaterial>> materials;
    std::vector<float> tints;
    std::vector<Ptr<IBuffer>> vertexBuffers;
    std::vector<Ptr<CVertexStreams>> streams;
    Ptr<IBuffer> indices;
    CPrimitiveStream primitives;
    std::vector<SDrawItem> draws;
    core::matrix4 viewProjection;
    // The program the straight path draws with, and its uniforms.
    GLuint program = 0;
    GLint worldViewProjection = -1;
    GLint tint = -1;
    GLint strength = -1;

    bool make();
};

bool SScene::make() {
    gl = tests::GLTestContext::create(platform::gl::EAGLRenderingAPI::OpenGLES2);
    if (gl == nullptr) {
        return false;
    }
    bkf::GetGlobals()->threadRegistry.SetRenderThread(pthread_self());
    app.SetSurface(gl->width(), gl->height(), 1.0f);
    app.GetCreationSettings().width = gl->width();
    app.GetCreationSettings().height = gl->height();
    app.GetCreationSettings().driverMask = 3;
    device = createDevice(app);
    if (device == nullptr || dynamic_cast<CGLES2Driver*>(device->getVideoDriver()) == nullptr) {
        return false;
    }
    driver = device->getVideoDriver();

    auto* shaders = dynamic_cast<CGLSLShaderManager*>(driver->getShaderManager());
    shader = shaders->loadShader("bench", "bench.vert", "", "bench.frag", "", memorySource("v", kVertexSource),
                                 memorySource("f", kFragmentSource));
    CMaterialRendererManager& manager = *driver->getMaterialRendererManager();
    if (shader == nullptr || !manager.beginMaterialRenderer("bench", true) || !manager.beginTechnique("main", true) ||
        !manager.addRenderPass(shader.get(), detail::renderpass::SRenderState()) ||
        manager.endTechnique(true, 0) == nullptr) {
        return false;
    }
    renderer = manager.getMaterialRenderer(manager.endMaterialRenderer());
    for (int i = 0; i < kMaterials; ++i) {
        const Ptr<CMaterial> material = CMaterial::allocate(renderer, ("m" + std::to_string(i)).c_str());
        const float value[4] = {static_cast<float>(i) / kMaterials, 0.5f, 1.0f, 1.0f};
        material->setParameterVector4(renderer->getParameterID("tint"), 0, value);
        material->setParameterFloat(renderer->getParameterID("strength"), 0, 0.5f + static_cast<float>(i % 3));
        tints.insert(tints.end(), value, value + 4);
        materials.push_back(material);
    }

    // Small meshes of 4 vertices, drawn as two indexed triangles.
    for (int i = 0; i < kMeshes; ++i) {
        const float offset = static_cast<float>(i) * 0.01f;
        const float vertices[12] = {-1 + offset, -1, 0, 1, -1, 0, -1, 1, 0, 1, 1 - offset, 0};
        auto* data = new uint8_t[sizeof vertices];
        std::memcpy(data, vertices, sizeof vertices);
        const Ptr<IBuffer> buffer = driver->createBuffer(EBT_VERTEX, EBU_STATIC, sizeof vertices, data, true);
        const Ptr<CVertexStreams> set = CVertexStreams::allocate(1u << EVA_POSITION);
        (*set)[0] = {buffer, 0, EVA_POSITION, EVAVT_FLOAT, 3, 12};
        set->setVertexCount(4);
        vertexBuffers.push_back(buffer);
        streams.push_back(set);
    }
    const uint16_t quad[6] = {0, 1, 2, 2, 1, 3};
    auto* indexData = new uint8_t[sizeof quad];
    std::memcpy(indexData, quad, sizeof quad);
    indices = driver->createBuffer(EBT_INDEX, EBU_STATIC, sizeof quad, indexData, true);
    primitives.indexBuffer = indices;
    primitives.count = 6;
    primitives.endVertex = 4;
    primitives.indexType = EIT_16BIT;
    primitives.primitiveType = EPT_TRIANGLES;

    // Sorted by material, as the scene's solid list draws them: 20 runs of 50.
    for (int i = 0; i < kDraws; ++i) {
        SDrawItem item{i * kMaterials / kDraws, (i * 7) % kMeshes, {}};
        item.world.setTranslation(core::vector3df(static_cast<float>(i % 10) * 0.1f, 0, 0));
        draws.push_back(item);
    }

    // The straight path's program, made on the real context too.
    detail::SGLFunctions& f = detail::CProgrammableGLFunctionPointerSet::functions();
    const auto compile = [&f](GLenum kind, const char* source) {
        const GLuint name = f.createShader(kind);
        f.shaderSource(name, 1, &source, nullptr);
        f.compileShader(name);
        return name;
    };
    program = f.createProgram();
    f.attachShader(program, compile(GL_VERTEX_SHADER, kVertexSource));
    f.attachShader(program, compile(GL_FRAGMENT_SHADER, kFragmentSource));
    f.bindAttribLocation(program, 0, "position");
    f.linkProgram(program);
    worldViewProjection = f.getUniformLocation(program, "worldViewProjection");
    tint = f.getUniformLocation(program, "tint");
    strength = f.getUniformLocation(program, "strength");
    viewProjection = driver->getTransform(ETS_PROJECTION) * driver->getTransform(ETS_VIEW);
    return true;
}

SScene* scene() {
    static SScene* made = [] {
        auto* s = new SScene;
        return s->make() ? s : nullptr;
    }();
    return made;
}

void report(benchmark::State& state) {
    const double draws = static_cast<double>(state.iterations()) * kDraws;
    state.counters["gl_calls_per_draw"] = static_cast<double>(SCallCounter::calls) / draws;
    state.counters["time_per_draw"] =
        benchmark::Counter(draws, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(static_cast<int64_t>(draws));
}

void BM_DriverFrame(benchmark::State& state) {
    SScene* s = scene();
    if (s == nullptr) {
        state.SkipWithError("no OpenGL ES 2.0 context on this machine");
        return;
    }
    IVideoDriver& driver = *s->driver;
    const CCountingEntryPoints counting(detail::CProgrammableGLFunctionPointerSet::functions());
    for (auto _ : state) {
        for (const SDrawItem& item : s->draws) {
            driver.setTransform(ETS_WORLD, item.world);
            driver.setMaterial(s->materials[static_cast<std::size_t>(item.material)].get(), nullptr);
            driver.draw(s->streams[static_cast<std::size_t>(item.mesh)].get(), s->primitives, nullptr);
        }
    }
    report(state);
}

void BM_StraightToGLFrame(benchmark::State& state) {
    SScene* s = scene();
    if (s == nullptr) {
        state.SkipWithError("no OpenGL ES 2.0 context on this machine");
        return;
    }
    detail::SGLFunctions& f = detail::CProgrammableGLFunctionPointerSet::functions();
    const CCountingEntryPoints counting(f);
    const auto name = [](const Ptr<IBuffer>& buffer) {
        return static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(buffer.get()) & 0xFFFF);
    };
    for (auto _ : state) {
        for (const SDrawItem& item : s->draws) {
            const auto m = static_cast<std::size_t>(item.material);
            // Every draw sets its whole pass: program, render states, values, streams.
            f.useProgram(s->program);
            f.disable(GL_BLEND);
            f.blendFunc(GL_ONE, GL_ZERO);
            f.enable(GL_DEPTH_TEST);
            f.depthFunc(GL_LEQUAL);
            f.depthMask(GL_TRUE);
            f.enable(GL_CULL_FACE);
            f.cullFace(GL_BACK);
            f.colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            const core::matrix4 wvp = s->viewProjection * item.world;
            f.uniformMatrix4fv(s->worldViewProjection, 1, GL_FALSE, wvp.M);
            f.uniform4fv(s->tint, 1, &s->tints[4 * m]);
            f.uniform1f(s->strength, 0.5f + static_cast<float>(item.material % 3));
            f.bindBuffer(GL_ARRAY_BUFFER, name(s->vertexBuffers[static_cast<std::size_t>(item.mesh)]));
            f.enableVertexAttribArray(0);
            f.vertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
            f.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, name(s->indices));
            f.drawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
        }
        benchmark::ClobberMemory();
    }
    report(state);
}

BENCHMARK(BM_DriverFrame);
BENCHMARK(BM_StraightToGLFrame);

} // namespace
} // namespace vesk::bench::driver_draw
