// The render-state cache against setting every state for every request. The request stream is a frame's pass
// states: a few materials, drawn in runs, with the driver-level state changing now and then.
//
// On a counting entry-point set whose calls only count: the GL calls issued per requested change and the CPU
// time each side spends itself. On a real Mesa context (the *_RealGL benchmarks: the OpenGL ES 2.0 driver's
// own cache against the same calls straight to OpenGL): what the cache gains a frame once each GL call costs
// what it costs there.
#include "CountingGLDriver.h"
#include "RealGLDevice.h"

#include <benchmark/benchmark.h>

#include <random>
#include <type_traits>
#include <vector>

namespace vesk::bench::render_state_cache {
namespace {

using namespace vantor;
using namespace vantor::video;
using Pass = detail::renderpass::SRenderState;
using DriverState = detail::driver::SRenderState;

// What a driver without a cache does for every request: every enable and every value.
void issueEverything(const detail::SGLFunctions& f, const Pass& pass, const DriverState& state) {
    // Each request costs 28 calls through the table, whatever it holds: an enable or disable is
    // issued even when the capability already has that setting.
    const auto enable = [&f](GLenum capability, bool on) { (on ? f.enable : f.disable)(capability); };
    enable(GL_BLEND, pass.is(Pass::kBlendEnable));
    // The blend, cull, depth and stencil functions get constants, not the pass's own factors and
    // functions. The number of calls stays the same, but materials that differ only in those
    // values look alike here.
    f.blendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    f.blendFuncSeparate(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
    f.blendColor(0, 0, 0, 0);
    enable(GL_CULL_FACE, pass.is(Pass::kCullEnable));
    f.cullFace(GL_BACK);
    f.frontFace(GL_CCW);
    enable(GL_DEPTH_TEST, pass.is(Pass::kDepthTestEnable));
    f.depthFunc(GL_LEQUAL);
    f.depthMask(pass.is(Pass::kDepthWriteEnable));
    enable(GL_POLYGON_OFFSET_FILL, pass.is(Pass::kPolygonOffsetFill));
    f.polygonOffset(pass.values[Pass::EV_POLYGON_OFFSET_FACTOR], pass.values[Pass::EV_POLYGON_OFFSET_UNITS]);
    enable(GL_SAMPLE_ALPHA_TO_COVERAGE, pass.is(Pass::kAlphaToCoverage));
    enable(GL_SAMPLE_COVERAGE, pass.is(Pass::kSampleCoverage));
    f.sampleCoverage(pass.values[Pass::EV_SAMPLE_COVERAGE], GL_FALSE);
    enable(GL_STENCIL_TEST, pass.is(Pass::kStencilTestEnable));
    f.stencilFunc(GL_ALWAYS, 0, 0xFF);
    f.stencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    f.lineWidth(pass.values[Pass::EV_LINE_WIDTH]);
    f.depthRangef(state.depthRangeNear, state.depthRangeFar);
    enable(GL_SCISSOR_TEST, state.hasFlag(DriverState::kScissorEnable));
    f.scissor(state.scissor.UpperLeftCorner.X, state.scissor.UpperLeftCorner.Y, state.scissor.getWidth(),
              state.scissor.getHeight());
    f.stencilMask(state.getStencilMask());
    f.colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    f.clearColor(0, 0, 0, 0);
    f.clearDepthf(state.clearDepth);
    enable(GL_DITHER, state.hasFlag(DriverState::kDitherEnable));
    f.clearStencil(static_cast<GLint>(state.getClearStencil()));
}

struct SRequest {
    Pass pass;
    DriverState state;
};

// A frame of draws: 12 materials (opaque, alpha-blended, additive, decals with offset, stencil shadows,
// two-sided), drawn in runs of 1 to 8 draws; the scissor changes every 50 draws or so.
const std::vector<SRequest>& frame() {
    // Built once, on the first call, and shared by all four benchmarks. The fixed seed gives them
    // the same requests in every run, so their figures compare; each benchmark calls frame()
    // before its timed loop, which keeps the building out of the measurement.
    static const std::vector<SRequest> requests = [] {
        std::mt19937 generator(7);
        std::vector<Pass> materials(12);
        for (std::size_t i = 0; i < materials.size(); ++i) {
            Pass& pass = materials[i];
            // Twelve materials over six kinds make two of each: materials 1 and 7 are both the
            // alpha-blended kind.
            switch (i % 6) {
            case 1:
                pass.set(Pass::kBlendEnable, 1);
                pass.set(Pass::kSourceColorFactor, 4);
                pass.set(Pass::kDestinationColorFactor, 5);
                pass.set(Pass::kDepthWriteEnable, 0);
                break;
            case 2:
                pass.set(Pass::kBlendEnable, 1);
                pass.set(Pass::kDestinationColorFactor, 1);
                pass.set(Pass::kDepthWriteEnable, 0);
                break;
            case 3:
                pass.set(Pass::kPolygonOffsetFill, 1);
                // A negative factor pulls the decal towards the viewer, so that it wins the depth
                // test against the surface it lies on. The units keep their default.
                pass.values[Pass::EV_POLYGON_OFFSET_FACTOR] = -1.0f;
                break;
            case 4:
                pass.set(Pass::kStencilTestEnable, 1);
                pass.set(Pass::kStencilPass, 3);
                pass.set(Pass::kDepthWriteEnable, 0);
                break;
            case 5:
                pass.set(Pass::kCullEnable, 0);
                break;
            default:
                pass.set(Pass::kCullEnable, 1);
                break;
            }
            // The only difference between the two materials of a kind: 0 to 5 get one depth
            // function, 6 to 11 the other. Going from material 1 to 7 therefore changes a single
            // state.
            pass.set(Pass::kDepthFunction, static_cast<uint32_t>(i / 6 == 0 ? 3 : 1));
        }
        std::vector<SRequest> stream;
        // Lives across runs and materials, so a scissor change holds for all later requests until
        // the next one.
        DriverState state;
        std::size_t material = 0;
        // The size is tested only between runs, so the last run may go past 4096, up to 4095 + 8 =
        // 4103 requests. Callers must count with requests.size().
        while (stream.size() < 4096) {
            material = generator() % materials.size();
            const uint32_t run = generator() % 8 + 1;
            for (uint32_t i = 0; i < run; ++i) {
                // Drawn for each request, not each run, so the scissor can change in the middle of
                // a run while the pass state stays the same.
                if (generator() % 50 == 0) {
                    const int x = static_cast<int>(generator() % 64);
                    // The flag flips and the rectangle moves together, so about half of the
                    // changes turn the scissor test off and still bring a new rectangle. With x =
                    // 10 it spans (10, 10) to (74, 42), 64 by 32.
                    state.flags ^= DriverState::kScissorEnable;
                    state.scissor = core::rect<int>(x, x, x + 64, x + 32);
                }
                stream.push_back({materials[material], state});
            }
        }
        return stream;
    }();
    return requests;
}

void reportChanges(benchmark::State& benchState, std::size_t requests) {
    const double changes = static_cast<double>(benchState.iterations()) * static_cast<double>(requests);
    benchState.SetItemsProcessed(static_cast<int64_t>(changes));
}

void reportCountedChanges(benchmark::State& benchState, std::size_t requests) {
    reportChanges(benchState, requests);
    const double changes = static_cast<double>(benchState.iterations()) * static_cast<double>(requests);
    // The call count is a running total over all iterations, so it is divided by all the requests
    // made, not by one frame's. It is only right if the caller set the counter to zero just before
    // its loop.
    benchState.counters["gl_calls_per_change"] = static_cast<double>(SCallCounter::calls) / changes;
}

// A template, so that the counting driver and the OpenGL ES 2.0 driver run through the same loop.
// Both states are requested before the single apply, which makes one request of the pair.
template <class Driver> void requestAll(Driver& driver, const std::vector<SRequest>& requests) {
    for (const SRequest& request : requests) {
        driver.setRequestedPassState(request.pass);
        driver.setRequestedDriverState(request.state);
        driver.applyRequestedRenderStates();
    }
}

void BM_RenderStateCache(benchmark::State& benchState) {
    CCountingDriver driver;
    const std::vector<SRequest>& requests = frame();
    // Set to zero after the driver is constructed, so calls made by its constructor stay out, and
    // on each entry, since the library may run this function several times with different
    // iteration counts.
    SCallCounter::calls = 0;
    for (auto _ : benchState) {
        // Nothing is reset between iterations: each frame after the first starts from the state
        // that the last request of the frame before left behind.
        requestAll(driver, requests);
    }
    reportCountedChanges(benchState, requests.size());
}

void BM_EveryStateEveryRequest(benchmark::State& benchState) {
    const std::vector<SRequest>& requests = frame();
    const detail::SGLFunctions& f = CCountingGLFunctionPointerSet::functions();
    SCallCounter::calls = 0;
    for (auto _ : benchState) {
        for (const SRequest& request : requests) {
            issueEverything(f, request.pass, request.state);
        }
    }
    reportCountedChanges(benchState, requests.size());
}

void BM_RenderStateCache_RealGL(benchmark::State& benchState) {
    SRealGLDevice* real = realGLDevice();
    // The shared device holds the driver by its interface; the concrete type is needed for the
    // request calls. A missing device and a driver of another type both end in the skip below.
    auto* driver = real != nullptr ? dynamic_cast<CGLES2Driver*>(real->driver) : nullptr;
    if (driver == nullptr) {
        benchState.SkipWithError("no OpenGL ES 2.0 context on this machine");
        // SkipWithError does not leave the function, and without the return the next line would
        // use a null device.
        return;
    }
    // BM_EveryStateEveryRequest_RealGL calls GL on this same context behind the driver's back.
    // Without setting the states again, the cache could take a state for already set and leave out
    // a call that is needed, whichever benchmark ran first.
    real->prepareDriver();
    const std::vector<SRequest>& requests = frame();
    for (auto _ : benchState) {
        requestAll(*driver, requests);
    }
    reportChanges(benchState, requests.size());
}

void BM_EveryStateEveryRequest_RealGL(benchmark::State& benchState) {
    // The pointer is not kept, but the call matters beyond the test: it makes the shared context
    // current, which the direct GL calls below depend on.
    if (realGLDevice() == nullptr) {
        benchState.SkipWithError("no OpenGL ES 2.0 context on this machine");
        return;
    }
    const std::vector<SRequest>& requests = frame();
    // The real entry points, called past the driver, so its cache learns nothing of the states set
    // here.
    const detail::SGLFunctions& f = detail::CProgrammableGLFunctionPointerSet::functions();
    for (auto _ : benchState) {
        for (const SRequest& request : requests) {
            issueEverything(f, request.pass, request.state);
        }
    }
    // Only the rate is reported, without calls per change, because SCallCounter goes with the
    // counting entry points.
    reportChanges(benchState, requests.size());
}

BENCHMARK(BM_RenderStateCache);
BENCHMARK(BM_EveryStateEveryRequest);
BENCHMARK(BM_RenderStateCache_RealGL);
BENCHMARK(BM_EveryStateEveryRequest_RealGL);

} // namespace
} // namespace vesk::bench::render_state_cache
