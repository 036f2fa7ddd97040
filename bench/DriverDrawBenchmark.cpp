// A frame of 1,000 draws with 20 materials through the OpenGL ES 2.0 driver (material switch, parameter commit,
// draw) against a plain program that issues the same draws straight to OpenGL and sets every state of its
// pass for every draw, both on a real Mesa context (llvmpipe: each GL call costs real time there), each frame
// ending with a flush. A third benchmark replays the very calls the driver made in one frame, recorded with
// their arguments: the calls alone, so the driver's own cost per draw is its time less theirs. The draws are
// quads of about a pixel, so that rasterising them stays a small part of the frame. Before either frame is timed,
// both are drawn once and read back: they must give the same, non-empty picture.
//
// The *_CountedCalls benchmarks run the same frames on entry points that only count: the GL calls per draw
// each side makes, and the CPU time each spends before the device.
#include "CountingGLDriver.h"
#include "GLCallRecorder.h"
#include "RealGLDevice.h"
#include "vantor/video/CPrimitiveStream.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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

// One draw of the frame: its material, its mesh and where it stands.
struct SDrawItem {
    int material;
    int mesh;
    core::matrix4 world;
};

// The context, the device and what the frame draws, made once.
struct SScene {
    SRealGLDevice* real = nullptr;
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
    // The plain program's own buffers, program and uniforms.
    std::vector<GLuint> plainVertexBuffers;
    GLuint plainIndexBuffer = 0;
    GLuint program = 0;
    GLint worldViewProjection = -1;
    GLint tint = -1;
    GLint strength = -1;

    bool make();
};

bool SScene::make() {
    real = realGLDevice();
    if (real == nullptr) {
        return false;
    }
    driver = real->driver;
    renderer = real->makeRenderer("bench", kVertexSource, kFragmentSource, shader);
    if (renderer == nullptr) {
        return false;
    }
    for (int i = 0; i < kMaterials; ++i) {
        const Ptr<CMaterial> material = CMaterial::allocate(renderer, ("m" + std::to_string(i)).c_str());
        const float value[4] = {static_cast<float>(i) / kMaterials, 0.5f, 1.0f, 1.0f};
        material->setParameterVector4(renderer->getParameterID("tint"), 0, value);
        material->setParameterFloat(renderer->getParameterID("strength"), 0, 0.5f + static_cast<float>(i % 3));
        tints.insert(tints.end(), value, value + 4);
        materials.push_back(material);
    }

    // Small meshes of 4 vertices, drawn as two indexed triangles of about a pixel.
    detail::SGLFunctions& f = detail::CProgrammableGLFunctionPointerSet::functions();
    for (int i = 0; i < kMeshes; ++i) {
        const float offset = static_cast<float>(i) * 0.0002f;
        const float vertices[12] = {-0.02f + offset, -0.02f, 0, 0.02f, -0.02f,         0,
                                    -0.02f,          0.02f,  0, 0.02f, 0.02f - offset, 0};
        GLuint plain = 0;
        f.genBuffers(1, &plain);
        f.bindBuffer(GL_ARRAY_BUFFER, plain);
        f.bufferData(GL_ARRAY_BUFFER, sizeof vertices, vertices, GL_STATIC_DRAW);
        plainVertexBuffers.push_back(plain);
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
    f.genBuffers(1, &plainIndexBuffer);
    f.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, plainIndexBuffer);
    f.bufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    f.bindBuffer(GL_ARRAY_BUFFER, 0);
    f.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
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

    // The plain program's shaders.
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

// The scene, its device's context current.
SScene* scene() {
    static SScene* made = [] {
        auto* s = new SScene;
        return s->make() ? s : nullptr;
    }();
    return made != nullptr && realGLDevice() != nullptr ? made : nullptr;
}

void report(benchmark::State& state) {
    const double draws = static_cast<double>(state.iterations()) * kDraws;
    state.counters["time_per_draw"] =
        benchmark::Counter(draws, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(static_cast<int64_t>(draws));
}

void reportCounted(benchmark::State& state) {
    report(state);
    state.counters["gl_calls_per_draw"] =
        static_cast<double>(SCallCounter::calls) / (static_cast<double>(state.iterations()) * kDraws);
}

// One frame through the driver.
void driverFrame(SScene& s) {
    IVideoDriver& driver = *s.driver;
    for (const SDrawItem& item : s.draws) {
        driver.setTransform(ETS_WORLD, item.world);
        driver.setMaterial(s.materials[static_cast<std::size_t>(item.material)].get(), nullptr);
        driver.draw(s.streams[static_cast<std::size_t>(item.mesh)].get(), s.primitives, nullptr);
    }
}

// One frame of the plain program: every draw sets its whole pass (program, render states, values, streams),
// the states the driver's pass has (its defaults: no blending, depth test and writes with less-or-equal, no
// culling).
void plainFrame(SScene& s, const detail::SGLFunctions& f) {
    for (const SDrawItem& item : s.draws) {
        const auto m = static_cast<std::size_t>(item.material);
        f.useProgram(s.program);
        f.disable(GL_BLEND);
        f.blendFunc(GL_ONE, GL_ZERO);
        f.enable(GL_DEPTH_TEST);
        f.depthFunc(GL_LEQUAL);
        f.depthMask(GL_TRUE);
        f.disable(GL_CULL_FACE);
        f.cullFace(GL_BACK);
        f.colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        const core::matrix4 wvp = s.viewProjection * item.world;
        f.uniformMatrix4fv(s.worldViewProjection, 1, GL_FALSE, wvp.M);
        f.uniform4fv(s.tint, 1, &s.tints[4 * m]);
        f.uniform1f(s.strength, 0.5f + static_cast<float>(item.material % 3));
        f.bindBuffer(GL_ARRAY_BUFFER, s.plainVertexBuffers[static_cast<std::size_t>(item.mesh)]);
        f.enableVertexAttribArray(0);
        f.vertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
        f.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.plainIndexBuffer);
        f.drawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
    }
}

// The picture of one frame by a path: the surface cleared, the frame drawn, its pixels read back.
template <class Frame> std::vector<uint8_t> framePixels(SScene& s, Frame&& frame) {
    const detail::SGLFunctions& f = detail::CProgrammableGLFunctionPointerSet::functions();
    const int width = s.real->gl->width();
    const int height = s.real->gl->height();
    f.depthMask(GL_TRUE);
    f.colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    f.clearColor(0.0f, 0.0f, 0.0f, 0.0f);
    f.clearDepthf(1.0f);
    f.clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    frame(f);
    std::vector<uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    f.readPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Both paths draw the same picture, and it is not empty: checked once, before either is timed.
bool framesAgree(SScene& s) {
    static const bool agree = [&s] {
        s.real->prepareDriver();
        const std::vector<uint8_t> ours = framePixels(s, [&s](const detail::SGLFunctions&) { driverFrame(s); });
        const std::vector<uint8_t> plain = framePixels(s, [&s](const detail::SGLFunctions& f) { plainFrame(s, f); });
        const bool drawn = std::any_of(ours.begin(), ours.end(), [](uint8_t value) { return value != 0; });
        return drawn && ours == plain;
    }();
    return agree;
}

// The calls of a steady frame of the driver, recorded once.
const std::vector<SRecordedCall>& driverFrameCalls(SScene& s) {
    static const std::vector<SRecordedCall> calls = [&s] {
        driverFrame(s);
        const CRecordingEntryPoints recording(detail::CProgrammableGLFunctionPointerSet::functions());
        driverFrame(s);
        return SCallRecording::calls;
    }();
    return calls;
}

// The frame a benchmark times: the scene's draws by one of the paths, then a flush.
template <class Frame> void timeFrames(benchmark::State& state, Frame&& frame) {
    const detail::SGLFunctions& f = detail::CProgrammableGLFunctionPointerSet::functions();
    for (auto _ : state) {
        frame(f);
        f.flush();
    }
    f.finish();
    report(state);
}

void BM_DriverFrame(benchmark::State& state) {
    SScene* s = scene();
    if (s == nullptr) {
        state.SkipWithError("no OpenGL ES 2.0 context on this machine");
        return;
    }
    if (!framesAgree(*s)) {
        state.SkipWithError("the driver's frame and the plain program's differ, or draw nothing");
        return;
    }
    s->real->prepareDriver();
    timeFrames(state, [s](const detail::SGLFunctions&) { driverFrame(*s); });
}

void BM_PlainProgramFrame(benchmark::State& state) {
    SScene* s = scene();
    if (s == nullptr) {
        state.SkipWithError("no OpenGL ES 2.0 context on this machine");
        return;
    }
    if (!framesAgree(*s)) {
        state.SkipWithError("the driver's frame and the plain program's differ, or draw nothing");
        return;
    }
    timeFrames(state, [s](const detail::SGLFunctions& f) { plainFrame(*s, f); });
}

void BM_DriverFrameCallsAlone(benchmark::State& state) {
    SScene* s = scene();
    if (s == nullptr) {
        state.SkipWithError("no OpenGL ES 2.0 context on this machine");
        return;
    }
    const std::vector<SRecordedCall>& calls = driverFrameCalls(*s);
    // The recorded frame leaves out what the frame before it had set (the index buffer, states): a driver
    // frame first puts the context in that state, whatever the benchmark before this one left bound.
    s->real->prepareDriver();
    driverFrame(*s);
    timeFrames(state, [&calls](const detail::SGLFunctions& f) { replayCalls(calls, f); });
    state.counters["gl_calls_per_draw"] = static_cast<double>(calls.size()) / kDraws;
}

void BM_DriverFrame_CountedCalls(benchmark::State& state) {
    SScene* s = scene();
    if (s == nullptr) {
        state.SkipWithError("no OpenGL ES 2.0 context on this machine");
        return;
    }
    s->real->prepareDriver();
    // A frame on the real context first: the driver makes its buffers in GL on first use.
    driverFrame(*s);
    const CCountingEntryPoints counting(detail::CProgrammableGLFunctionPointerSet::functions());
    for (auto _ : state) {
        driverFrame(*s);
    }
    reportCounted(state);
}

void BM_PlainProgramFrame_CountedCalls(benchmark::State& state) {
    SScene* s = scene();
    if (s == nullptr) {
        state.SkipWithError("no OpenGL ES 2.0 context on this machine");
        return;
    }
    detail::SGLFunctions& f = detail::CProgrammableGLFunctionPointerSet::functions();
    const CCountingEntryPoints counting(f);
    for (auto _ : state) {
        plainFrame(*s, f);
        benchmark::ClobberMemory();
    }
    reportCounted(state);
}

BENCHMARK(BM_DriverFrame);
BENCHMARK(BM_PlainProgramFrame);
BENCHMARK(BM_DriverFrameCallsAlone);
BENCHMARK(BM_DriverFrame_CountedCalls);
BENCHMARK(BM_PlainProgramFrame_CountedCalls);

} // namespace
} // namespace vesk::bench::driver_draw
