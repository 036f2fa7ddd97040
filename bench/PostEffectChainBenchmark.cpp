// One pass of the post-effect chain against OpenGL's own copy of the same target, on Mesa's llvmpipe:
// - the chain with only effect 0 ("Null"): BeginFrame binds "Post_RTT_0" and clears its depth and stencil,
//   RunChain draws it through the copy material over the screen quad into the screen (1280 x 720);
// - the same clear, then one glBlitFramebuffer of "Post_RTT_0" into the screen.
// Each iteration ends with glFinish, and the CPU time is the whole process's, so the figures hold llvmpipe's work
// on its own threads; the "gl_calls" counter is the GL calls of one pass (glFinish left out).
#include "Render/CPostEffectManager.h"
#include "Render/CVeskSceneGraphCuller.h"
#include "Render/CVeskSceneManager.h"
#include "bkf/App.h"
#include "bkf/Globals.h"
#include "tests/support/GLCallLayer.h"
#include "tests/support/GLTestContext.h"
#include "tools/bdae/DefaultEffectsDatabase.h"
#include "tools/bdae/PostEffectDatabase.h"
#include "vantor/CBkfDevice.h"
#include "vantor/video/CCommonGLDriverBase.h"
#include "vantor/video/CProgrammableGLDriver.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numeric>
#include <string>

namespace vesk::bench::post_effect_chain {
namespace {

using namespace vantor;
using namespace vantor::video;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
// OpenGL ES 3.0's draw framebuffer binding point (the ES 2.0 headers lack it).
constexpr GLenum kDrawFramebuffer = 0x8CA9;

class BenchApp : public bkf::App {
public:
    bool OnEvent(bkf::CoreEvent::DataType&) override { return false; }
};

// A bundle folder of the generated effects files, removed at the end.
class EffectsBundle {
public:
    EffectsBundle() {
        char pattern[] = "/tmp/vesk-post-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            return;
        }
        m_folder = pattern;
        write("DefaultEffects.bdae", tools::WriteDefaultEffects());
        write("UnlitTexturesPremultiply.bdae", tools::WriteUnlitTexturesPremultiply());
        write("PostEffect.bdae", tools::WritePostEffects());
        for (const auto& [name, text] : tools::DefaultEffectSources()) {
            write(name, text);
        }
        for (const auto& [name, text] : tools::PostEffectSources()) {
            write(name, text);
        }
        write("glsl.config", "\n");
        std::filesystem::create_directories(m_folder / "GLSL");
        write("GLSL/file.map", "\n");
    }
    ~EffectsBundle() {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    EffectsBundle(const EffectsBundle&) = delete;
    EffectsBundle& operator=(const EffectsBundle&) = delete;

    const std::filesystem::path& folder() const { return m_folder; }

private:
    void write(const std::string& name, const std::string& bytes) {
        std::ofstream(m_folder / name, std::ios::binary) << bytes;
    }

    std::filesystem::path m_folder;
};

// The context, the device, the game's scene manager and a post-effect manager at 1280 x 720 with effect 0 on.
struct SChainScene {
    EffectsBundle bundle;
    std::unique_ptr<tests::GLTestContext> gl;
    BenchApp app;
    Ptr<CDevice> device;
    IVideoDriver* driver = nullptr;
    Ptr<CVeskSceneManager> manager;
    std::unique_ptr<CPostEffectManager> postEffects;

    bool make() {
        gl = tests::GLTestContext::create(platform::gl::EAGLRenderingAPI::OpenGLES2, kWidth, kHeight);
        if (gl == nullptr || bundle.folder().empty() || !gl->isES3()) {
            return false;
        }
        bkf::GetGlobals()->threadRegistry.SetRenderThread(pthread_self());
        app.SetSurface(gl->width(), gl->height(), 1.0f);
        app.GetCreationSettings().width = gl->width();
        app.GetCreationSettings().height = gl->height();
        app.GetCreationSettings().driverMask = 3;
        app.GetFs().SetDataPath((bundle.folder().string() + "/").c_str());
        device = createDevice(app);
        if (device == nullptr || dynamic_cast<CGLES2Driver*>(device->getVideoDriver()) == nullptr) {
            return false;
        }
        driver = device->getVideoDriver();
        manager = new CVeskSceneManager(driver, nullptr, new CVeskSceneGraphCuller);
        postEffects = std::make_unique<CPostEffectManager>();
        postEffects->Setup(manager.get(), kWidth, kHeight);
        postEffects->EnableEffect(CPostEffectManager::EPE_COPY);
        // A first pass builds the programs and the framebuffer objects.
        chainPass();
        return postEffects->IsEffectEnabled(CPostEffectManager::EPE_COPY);
    }
    ~SChainScene() {
        postEffects.reset();
        manager = nullptr;
        driver = nullptr;
        device = nullptr;
    }

    detail::SGLFunctions& functions() const { return detail::CProgrammableGLFunctionPointerSet::functions(); }
    void chainPass() {
        postEffects->BeginFrame();
        postEffects->RunChain(CPostEffectManager::kWholeChain);
        functions().finish();
    }
    void blitPass() {
        detail::SGLFunctions& f = functions();
        const auto* target = static_cast<const CCommonGLDriverBase::CRenderTargetBase*>(
            postEffects->GetTarget(CPostEffectManager::ET_FULL_0).renderTarget.get());
        f.bindFramebuffer(GL_FRAMEBUFFER, target->getFramebufferName());
        f.clear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        f.bindFramebuffer(kDrawFramebuffer, gl->framebuffer());
        f.blitFramebuffer(0, 0, kWidth, kHeight, 0, 0, kWidth, kHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        f.bindFramebuffer(GL_FRAMEBUFFER, gl->framebuffer());
        f.finish();
    }
};

int glCalls(const tests::GLCallLayer& layer) {
    const std::map<std::string, int> counts = layer.counts();
    return std::accumulate(counts.begin(), counts.end(), 0, [](int sum, const auto& entry) {
        return entry.first == "glFinish" ? sum : sum + entry.second;
    });
}

template <class Pass> void runPasses(benchmark::State& state, Pass pass) {
    SChainScene scene;
    if (!scene.make()) {
        state.SkipWithError("no OpenGL ES 3 context with the post effects on this machine");
        return;
    }
    {
        tests::GLCallLayer layer(scene.functions(), false);
        pass(scene);
        state.counters["gl_calls"] = glCalls(layer);
    }
    for (auto _ : state) {
        pass(scene);
    }
}

void BM_PostEffect_NullPass(benchmark::State& state) {
    runPasses(state, [](SChainScene& scene) { scene.chainPass(); });
}
BENCHMARK(BM_PostEffect_NullPass)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

void BM_PostEffect_Blit(benchmark::State& state) {
    runPasses(state, [](SChainScene& scene) { scene.blitPass(); });
}
BENCHMARK(BM_PostEffect_Blit)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace vesk::bench::post_effect_chain
