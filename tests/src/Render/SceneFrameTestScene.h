#pragma once

// Scene set-up for the checks of the game's frame: a null driver, a scene manager with the game's culler and a
// camera, nodes that register for a pass with a material and render mark and log their draws, lights, and a
// frame host and post-effect manager that log what the frame asks of them.
#include "Render/CPostEffectManager.h"
#include "Render/CTrailManager.h"
#include "Render/CVeskSceneGraphCuller.h"
#include "Render/CVeskSceneManager.h"
#include "Render/ISceneFrameHost.h"
#include "Render/PostEffects/CPostEffect.h"
#include "Scene/TGameData.h"

#include "vantor/core/startup.h"
#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/scene/CLightSceneNode.h"
#include "vantor/scene/ICullingDataConsumer.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRenderer.h"
#include "vantor/video/CNullDriver.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace vesk::test {

// Keeps the engine running (parameter names live in its shared-string pool) for the holder's life; declared
// first, it outlives every material of the holder.
struct ScopedFrameEngine {
    ScopedFrameEngine() { vantor::core::startup(); }
    ~ScopedFrameEngine() { vantor::core::shutdown(); }
    ScopedFrameEngine(const ScopedFrameEngine&) = delete;
    ScopedFrameEngine& operator=(const ScopedFrameEngine&) = delete;
};

// A null driver of a 100 x 100 screen that uses a given number of dynamic lights.
class FrameTestDriver : public vantor::video::CNullDriver {
public:
    FrameTestDriver() : CNullDriver(nullptr, {100, 100}) {}
    uint32_t getMaximalDynamicLightAmount() const override { return lightLimit; }

    uint32_t lightLimit = 8;
};

// A node with a settable local box that culls as a whole and, when registered, files one render item for its
// pass with its material, render data and sort key; its draws are logged as "name:pass".
class FrameTestNode : public vantor::scene::ISceneNode {
public:
    FrameTestNode(const char* name, std::vector<std::string>* drawLog, int32_t registeredPass,
                  const vantor::core::vector3df& position = {0, 0, 0})
        : ISceneNode(1, position, {}, {1, 1, 1}), log(drawLog), pass(registeredPass) {
        setName(name);
    }

    const vantor::core::aabbox3df& getBoundingBox() const override { return box; }
    vantor::Ptr<ISceneNode> clone() override { return nullptr; }
    void getCullingData(vantor::scene::ICullingDataConsumer& consumer) override { consumer.consume(this, nullptr); }
    bool onRegisterSceneNodeInternal(const void* context) override {
        ++registrations;
        if (vantor::scene::CSceneManager* manager = getSceneManager(); manager != nullptr && pass >= 0) {
            manager->registerNodeForRendering(this, context, material.get(), renderData, pass, nullptr, sortKey);
        }
        return true;
    }
    void renderInternal(void* /*renderData*/) override {
        if (log != nullptr) {
            log->push_back(std::string(getName()) + ":" + std::to_string(getSceneManager()->getCurrentPass()));
        }
        if (onDraw) {
            onDraw();
        }
    }
    int32_t getRenderDataSortKey(void* data) const override {
        return static_cast<int32_t>(reinterpret_cast<uintptr_t>(data));
    }

    vantor::core::aabbox3df box{{-1, -1, -1}, {1, 1, 1}};
    std::vector<std::string>* log;
    int32_t pass;
    vantor::Ptr<vantor::video::CMaterial> material;
    void* renderData = nullptr;
    int32_t sortKey = vantor::scene::kNodeRenderingLayer;
    int registrations = 0;
    std::function<void()> onDraw;
};

// A renderer of one technique with the given flags (CMaterialRenderer::ETF_TRANSPARENT,
// ETF_SECOND_SOLID) and no passes.
inline vantor::Ptr<vantor::video::CMaterial> makeFlaggedMaterial(uint32_t techniqueFlags) {
    using namespace vantor::video;
    const vantor::Ptr<CMaterialRenderer> renderer(new CMaterialRenderer(
        "flagged", {}, {CMaterialRenderer::STechnique(vantor::core::SSharedString("main"), 0, nullptr)}));
    renderer->setTechniqueFlags(0, techniqueFlags);
    return CMaterial::allocate(renderer, "flagged");
}

// Parameter ids of makeLitMaterial's renderer, in declaration order.
enum ELitParameter : uint16_t {
    LP_SPEC_DIRECTION,
    LP_SPEC_COLOR,
    LP_RIM_FACTOR,
    LP_POSITION,
    LP_WORLD_POSITION,
    LP_ATTENUATION,
    LP_LIGHT_SCALE,
    LP_COLOR,
};

// A material of a renderer that declares every light parameter the frame fills, all zero.
inline vantor::Ptr<vantor::video::CMaterial> makeLitMaterial() {
    using namespace vantor::video;
    const auto def = [](const char* name, E_SHADER_PARAMETER_VALUE_TYPE type) {
        return SShaderParameterDef(name, ESPS_NONE, type, 1, 0xFFFFFFFF);
    };
    const vantor::Ptr<CMaterialRenderer> renderer(new CMaterialRenderer(
        "lit",
        {def("SpecDirection", ESPVT_FLOAT3), def("SpecColor", ESPVT_FLOAT4), def("RimFactor", ESPVT_FLOAT3),
         def("L0_Pos", ESPVT_FLOAT3), def("L0_PosW", ESPVT_FLOAT3), def("L0_Att", ESPVT_FLOAT3),
         def("L0_LScale", ESPVT_FLOAT3), def("L0_Color", ESPVT_FLOAT4)},
        {CMaterialRenderer::STechnique(vantor::core::SSharedString("main"), 0, nullptr)}));
    return CMaterial::allocate(renderer, "lit");
}

inline vantor::core::vector3df vector3Parameter(const vantor::video::CMaterial& material, uint16_t id) {
    vantor::core::vector3df value(-99, -99, -99);
    material.getParameterVector3(id, 0, value);
    return value;
}

inline std::array<float, 4> vector4Parameter(const vantor::video::CMaterial& material, uint16_t id) {
    float value[4] = {-99, -99, -99, -99};
    material.getParameterVector4(id, 0, value);
    return {value[0], value[1], value[2], value[3]};
}

// A frame host that logs the frame's calls and answers as set.
class LoggingFrameHost : public ISceneFrameHost {
public:
    explicit LoggingFrameHost(std::vector<std::string>& frameLog) : log(frameLog) { SetSceneFrameHost(this); }
    ~LoggingFrameHost() override { SetSceneFrameHost(nullptr); }
    LoggingFrameHost(const LoggingFrameHost&) = delete;
    LoggingFrameHost& operator=(const LoggingFrameHost&) = delete;

    bool IsPhysicsStepDue() override { return physicsDue; }
    void StartPhysicsStep() override { log.emplace_back("physics"); }
    CPostEffectManager* GetPostEffectManager() override { return postEffects; }
    void DrawQueuedLines() override { log.emplace_back("lines"); }
    void UpdateCameraZone(const vantor::scene::SViewFrustum& /*frustum*/) override { log.emplace_back("zone"); }
    void SetViewCamera(vantor::scene::ICameraSceneNode* /*camera*/) override { log.emplace_back("view camera"); }
    bool IsBoxOccluded(const vantor::core::aabbox3df& /*box*/) override { return occludes; }
    void ResetOccluderSelection() override { log.emplace_back("occluders reset"); }
    std::optional<float> GetForegroundFovOffset(float defaultOffset) override {
        return weaponOffset ? *weaponOffset : keepFov ? std::nullopt : std::optional<float>(defaultOffset);
    }

    std::vector<std::string>& log;
    bool physicsDue = false;
    bool occludes = false;
    bool keepFov = false;
    std::optional<float> weaponOffset;
    CPostEffectManager* postEffects = nullptr;
};

// A post-effect manager that logs the frame's calls; every slot holds an effect of the base class, which the
// frame switches on and off.
class LoggingPostEffects : public CPostEffectManager {
public:
    explicit LoggingPostEffects(std::vector<std::string>& frameLog) : log(frameLog) {
        for (int32_t id = 0; id < kEffectCount; ++id) {
            SetEffect(id, std::make_unique<CPostEffect>());
        }
    }
    void EnableEffect(int32_t id) override {
        log.push_back("enable " + std::to_string(id));
        CPostEffectManager::EnableEffect(id);
    }
    void DisableEffect(int32_t id) override {
        log.push_back("disable " + std::to_string(id));
        CPostEffectManager::DisableEffect(id);
    }
    void PrepareColorGrading() override { log.emplace_back("grading"); }
    void BeginFrame() override { log.emplace_back("begin"); }
    void RunChain(int32_t untilId) override { log.push_back("chain " + std::to_string(untilId)); }

    std::vector<std::string>& log;
};

// A trail manager that logs which lists it draws.
class LoggingTrails : public CTrailManager {
public:
    explicit LoggingTrails(std::vector<std::string>& frameLog) : log(frameLog) {}
    void Render(int32_t list) override { log.push_back("trails " + std::to_string(list)); }

    std::vector<std::string>& log;
};

// The game scene manager on a null driver with an active camera at the origin looking down +z with a 90 degree
// field of view (a point (x, y, z) in front lands at -x / z, y / z). Render marks are records kept here.
class FrameScene {
public:
    FrameScene() {
        camera = new vantor::scene::CCameraSceneNode(2, {0, 0, 0}, {0, 0, 1});
        manager->getRootSceneNode()->addChild(camera);
        camera->setFovy(std::numbers::pi_v<float> / 2);
        camera->setAspect(1.0f);
        manager->setActiveCamera(camera);
    }
    ~FrameScene() {
        manager->setActiveCamera(nullptr);
        manager->getRootSceneNode()->removeAll();
    }
    FrameScene(const FrameScene&) = delete;
    FrameScene& operator=(const FrameScene&) = delete;

    // A node under the global root; with flags, it carries a render-mark record.
    vantor::Ptr<FrameTestNode> add(const char* name, int32_t pass, std::optional<uint32_t> flags = std::nullopt,
                                   const vantor::core::vector3df& position = {0, 0, 5}) {
        const vantor::Ptr<FrameTestNode> node(new FrameTestNode(name, &log, pass, position));
        mark(*node, flags);
        manager->GetGlobalRoot()->addChild(node);
        node->updateAbsolutePositionTree(false);
        return node;
    }
    void mark(vantor::scene::ISceneNode& node, std::optional<uint32_t> flags) {
        if (flags) {
            records.emplace_back().flags = *flags;
            node.setGameData(&records.back());
        }
    }

    std::vector<std::string> log;
    std::deque<TGameData> records;
    vantor::Ptr<FrameTestDriver> driver{new FrameTestDriver};
    vantor::Ptr<CVeskSceneManager> manager{new CVeskSceneManager(driver.get(), nullptr, new CVeskSceneGraphCuller)};
    vantor::Ptr<vantor::scene::CCameraSceneNode> camera;
};

} // namespace vesk::test
