#include "Render/CVeskSceneManager.h"

#include "Device/DeviceOptions.h"
#include "GameThread/GameThreadState.h"
#include "Render/CPostEffectManager.h"
#include "Render/CTrailManager.h"
#include "Render/FrustumCulling.h"
#include "Render/ISceneFrameHost.h"
#include "Render/RenderEntryOrders.h"
#include "Scene/TGameData.h"

#include "vantor/core/heapsort.h"
#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/scene/CShadowVolumeEffect.h"
#include "vantor/scene/ICameraSceneNode.h"
#include "vantor/video/CGlobalMaterialParameterManager.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRenderer.h"
#include "vantor/video/IRenderTarget.h"
#include "vantor/video/IVideoDriver.h"
#include "vantor/video/detail/driver/SRenderState.h"

#include <algorithm>
#include <cmath>
#include <optional>

using vantor::Ptr;
using vantor::core::vector3df;
using vantor::scene::ESNRP_AUTOMATIC;
using vantor::scene::ESNRP_CAMERA;
using vantor::scene::ESNRP_LIGHT;
using vantor::scene::ESNRP_RENDER_DATA;
using vantor::scene::ESNRP_SECOND_SOLID;
using vantor::scene::ESNRP_SHADOW;
using vantor::scene::ESNRP_SKY_BOX;
using vantor::scene::ESNRP_SOLID;
using vantor::scene::ESNRP_TRANSPARENT;
using vantor::scene::ICameraSceneNode;
using vantor::scene::ISceneNode;
using vantor::scene::SDefaultNodeEntry;
using vantor::scene::SViewFrustum;
using vantor::video::CMaterial;
using vantor::video::CMaterialRenderer;
using DriverState = vantor::video::detail::driver::SRenderState;

namespace {

vantor::core::matrix4 g_inverseViewProjection;
bool g_occlusionCulling = true;

constexpr uint32_t kColorWriteBits =
    DriverState::kRedMask | DriverState::kGreenMask | DriverState::kBlueMask | DriverState::kAlphaMask;
// The camera types whose field of view the foreground widens.
constexpr uint32_t kColladaCameraType = vantor::scene::makeTypeCode('d', 'a', 'e', 'c');

template <class Entry> void SortFromTwo(std::vector<Entry>& list) {
    if (list.size() >= 2) {
        vantor::core::heapsort(list);
    }
}

void SortDefaultFrom(std::size_t least, std::vector<SDefaultNodeEntry>& list) {
    if (list.size() >= least) {
        SortDefaultEntries(list);
    }
}

// Sets or clears bits of the driver's requested state word; the driver applies a change before its next draw.
void SetDriverStateBits(vantor::video::IVideoDriver& driver, uint32_t bits, bool on) {
    DriverState state = driver.getRequestedDriverState();
    state.flags = on ? state.flags | bits : state.flags & ~bits;
    driver.setRequestedDriverState(state);
}

// Solid entries whose boxes lie within one band of distance from the camera keep the material order (fewer state
// changes); a farther band draws after a nearer one, so that the depth test rejects the hidden pixels of the far
// geometry (a zone seen through a portal, say) before they are shaded.
constexpr float kDepthBandSize = 10.0f;

// The band of the entry's world box: its distance from the camera (0 inside) in band sizes.
uint16_t DepthBandOf(const SDefaultNodeEntry& entry, const vector3df& camera) {
    if (entry.node == nullptr) {
        return 0;
    }
    const vantor::core::aabbox3df& box = entry.node->getTransformedBoundingBox();
    const vector3df nearest(std::clamp(camera.X, box.MinEdge.X, box.MaxEdge.X),
                            std::clamp(camera.Y, box.MinEdge.Y, box.MaxEdge.Y),
                            std::clamp(camera.Z, box.MinEdge.Z, box.MaxEdge.Z));
    const float bands = nearest.getDistanceFrom(camera) / kDepthBandSize;
    return bands < 65535.0f ? static_cast<uint16_t>(bands) : uint16_t{65535};
}

void SetDepthRange(vantor::video::IVideoDriver& driver, float nearValue, float farValue) {
    DriverState state = driver.getRequestedDriverState();
    state.depthRangeNear = nearValue;
    state.depthRangeFar = farValue;
    driver.setRequestedDriverState(state);
}

} // namespace

CVeskSceneManager::CVeskSceneManager(vantor::video::IVideoDriver* driver, vantor::io::IFileSystem* fileSystem,
                                     vantor::scene::ICuller* culler)
    : CSceneManager(driver, fileSystem, culler), m_globalRoot(new CGlobalRootSceneNode(*this)) {
    m_globalRoot->setName("GlobalRoot");
    getRootSceneNode()->addChild(m_globalRoot);
}

CVeskSceneManager::~CVeskSceneManager() {
    m_currentFrusta = nullptr;
    m_globalRoot->remove();
}

const vantor::core::matrix4& CVeskSceneManager::GetInverseViewProjection() {
    return g_inverseViewProjection;
}

void CVeskSceneManager::SetOcclusionCullingEnabled(bool on) {
    g_occlusionCulling = on;
}

bool CVeskSceneManager::IsOcclusionCullingEnabled() {
    return g_occlusionCulling;
}

// --- Registration ------------------------------------------------------------------------------------

std::vector<SDefaultNodeEntry>* CVeskSceneManager::MarkedList(uint32_t flags, CMaterial* material, int32_t pass) {
    const bool foreground = (flags & TGameData::FOREGROUND) != 0;
    bool transparent = false;
    switch (pass) {
    case ESNRP_AUTOMATIC:
        transparent = material != nullptr &&
                      (material->getTechniqueFlags() & CMaterialRenderer::ETF_TRANSPARENT) != 0 &&
                      !isTransparentAsSolid();
        break;
    case ESNRP_SOLID:
        break;
    case ESNRP_TRANSPARENT:
        transparent = true;
        break;
    default:
        return nullptr;
    }
    if (transparent) {
        return foreground ? &m_foregroundTransparentList : &m_screenCopyTransparentList;
    }
    return foreground ? &m_foregroundList : &m_screenCopyList;
}

void CVeskSceneManager::RegisterSkyBehindSolids(ISceneNode* node) {
    if (node != nullptr) {
        m_skyBehindSolidsList.push_back({node, nullptr});
    }
}

bool CVeskSceneManager::RegisterNodeForRendering(ISceneNode* node, const void* /*ignored*/, CMaterial* material,
                                                 void* renderData, int32_t pass, const vector3df* extra, int32_t key) {
    const TGameData* data = node != nullptr ? GetNodeGameData(*node) : nullptr;
    if (data == nullptr) {
        return CSceneManager::registerNodeForRendering(node, nullptr, material, renderData, pass, extra, key);
    }
    const SDefaultNodeEntry entry{node, renderData, material,
                                  key == vantor::scene::kNodeRenderingLayer ? node->getRenderingLayer() : key};
    const uint32_t flags = data->flags;
    if ((flags & TGameData::SHADOW_PLANE) != 0) {
        m_shadowPlaneList.push_back(entry);
        return true;
    }
    if ((flags & TGameData::GROUND_LAYER) != 0) {
        m_groundLayerList.push_back(entry);
        return true;
    }
    if ((flags & (TGameData::FOREGROUND | TGameData::SCREEN_COPY)) != 0) {
        m_needsScreenCopy = m_needsScreenCopy || (flags & TGameData::SCREEN_COPY) != 0;
        m_postFirst = m_postFirst || (flags & TGameData::SCREEN_COPY_ORDER) != 0;
        const bool secondSolid = pass == ESNRP_AUTOMATIC && material != nullptr &&
                                 (material->getTechniqueFlags() & CMaterialRenderer::ETF_SECOND_SOLID) != 0;
        std::vector<SDefaultNodeEntry>* list = secondSolid ? nullptr : MarkedList(flags, material, pass);
        if (list != nullptr) {
            list->push_back(entry);
            return true;
        }
    }
    if ((flags & TGameData::MARKED_LIGHT) != 0 && pass == ESNRP_LIGHT) {
        // Larger lights count as nearer: half the squared diagonal of the local box comes off the distance.
        const vantor::core::aabbox3df& box = node->getBoundingBox();
        const double distance = getActiveCameraPosition().getDistanceFromSQ(node->getAbsolutePosition());
        const double extent = (box.MaxEdge - box.MinEdge).getLengthSQ();
        m_gameLightList.push_back({node, renderData, distance - 0.5 * extent});
        return true;
    }
    return CSceneManager::registerNodeForRendering(node, nullptr, material, renderData, pass, extra, key);
}

void CVeskSceneManager::CullAndRegister(ISceneNode* start) {
    cullAndRegister(start);
}

// --- Culling -----------------------------------------------------------------------------------------

// Culling types: 0 never culled; 1 the box overlaps the box of one current frustum; 2 and 3 the box lies
// within one current frustum's box and planes (the last frustum first), type 2 then asking the occluders; 5 the
// camera-style test against one current frustum (the first first); 7 the camera-style test against the camera,
// whatever the current frusta. An empty frustum array culls types 1, 2, 3 and 5. Without current frusta, types
// 1, 2, 3 and 5 test the camera (type 2 with the occluders); without a camera they keep everything. Other
// types are never culled.
bool CVeskSceneManager::IsBoxCulled(const vantor::core::aabbox3df& box, uint32_t cullingType) const {
    const std::vector<SViewFrustum>* frusta = m_currentFrusta;
    const ICameraSceneNode* camera = getActiveCamera().get();
    const auto outsideCamera = [camera, &box] {
        return camera != nullptr && !IsBoxInFrustum(camera->getViewFrustum(), box);
    };
    const auto occluded = [&box] {
        ISceneFrameHost* host = GetSceneFrameHost();
        return g_occlusionCulling && host != nullptr && host->IsBoxOccluded(box);
    };
    switch (cullingType) {
    case 1:
        if (frusta != nullptr) {
            for (const SViewFrustum& frustum : *frusta) {
                if (BoxesOverlap(box, frustum.boundingBox)) {
                    return false;
                }
            }
            return true;
        }
        return outsideCamera();
    case 2:
    case 3:
        if (frusta != nullptr) {
            for (auto frustum = frusta->rbegin(); frustum != frusta->rend(); ++frustum) {
                if (IsBoxInFrustumPlanes(*frustum, box)) {
                    return cullingType == 2 && occluded();
                }
            }
            return true;
        }
        if (camera == nullptr) {
            return false;
        }
        if (!IsBoxInFrustum(camera->getViewFrustum(), box)) {
            return true;
        }
        return cullingType == 2 && occluded();
    case 5:
        if (frusta != nullptr) {
            for (const SViewFrustum& frustum : *frusta) {
                if (IsBoxInFrustum(frustum, box)) {
                    return false;
                }
            }
            return true;
        }
        return outsideCamera();
    case 7:
        return outsideCamera();
    default:
        return false;
    }
}

bool CVeskSceneManager::IsNodeCulled(ISceneNode& node) const {
    return IsBoxCulled(node.getTransformedBoundingBox(), node.getAutomaticCulling(nullptr));
}

// --- The frame ---------------------------------------------------------------------------------------

void CVeskSceneManager::SetupCamera() {
    CSceneManager::setupActiveCamera();
    const Ptr<ICameraSceneNode> camera = getActiveCamera();
    if (!camera) {
        return;
    }
    m_globalRoot->SetFrustum(camera->getViewFrustum());
    if (ISceneFrameHost* host = GetSceneFrameHost()) {
        host->UpdateCameraZone(camera->getViewFrustum());
        host->SetViewCamera(camera.get());
    }
    vantor::video::IVideoDriver* driver = getVideoDriver();
    vantor::video::CGlobalMaterialParameterManager* globals =
        driver != nullptr ? driver->getGlobalMaterialParameterManager() : nullptr;
    const uint16_t id = globals != nullptr ? globals->getParameterID("WCameraDir") : 0xFFFF;
    if (id == vantor::video::CGlobalMaterialParameterManager::kNoId) {
        return;
    }
    // The camera's z axis in world space, pushed toward +x and +y as the shaders expect; not normalised.
    const vantor::core::matrix4& m = camera->getAbsoluteTransformation();
    vector3df direction(m[8], m[9], m[10]);
    if (direction.Y > 0.0f) {
        direction.Y += 1.0f;
    }
    if (direction.X < 0.0f) {
        direction.X += 1.0f;
    }
    globals->setParameterVector3(id, 0, direction);
}

void CVeskSceneManager::StartPostEffects() {
    m_framePostEffects = nullptr;
    ISceneFrameHost* host = GetSceneFrameHost();
    if (host == nullptr) {
        return;
    }
    if (host->IsPhysicsStepDue()) {
        host->StartPhysicsStep();
    }
    const DeviceOptions* options = DeviceOptions::GetInstance();
    CPostEffectManager* postEffects = host->GetPostEffectManager();
    if ((options != nullptr && !options->runTimeSwitch) || postEffects == nullptr) {
        return;
    }
    postEffects->PrepareColorGrading();
    if (m_needsScreenCopy) {
        const int32_t enabledBefore = postEffects->CountEnabled();
        postEffects->EnableEffect(0);
        if (enabledBefore == 0) {
            postEffects->EnableEffect(1);
        }
    }
    postEffects->BeginFrame();
    m_framePostEffects = postEffects;
}

void CVeskSceneManager::DrawAll(ISceneNode* start, bool skipCulling) {
    m_lightList.clear();
    m_gameLightList.clear();
    m_needsScreenCopy = false;
    m_postFirst = false;
    vantor::video::IVideoDriver* driver = getVideoDriver();
    beginDraw(driver);
    if (!skipCulling) {
        SetupCamera();
        CullAndRegister(start);
    }
    m_needsScreenCopy = m_needsScreenCopy || m_forceScreenCopy;
    StartPostEffects();
    RenderLists(driver, false);
    if (m_forceScreenCopy && m_warmUpDraw != nullptr && *m_warmUpDraw) {
        (*m_warmUpDraw)();
    }

    if (driver != nullptr) {
        vantor::core::matrix4 viewProjection;
        vantor::core::matrix4::setProduct(viewProjection, driver->getTransform(vantor::video::ETS_PROJECTION),
                                          driver->getTransform(vantor::video::ETS_VIEW));
        if (!viewProjection.getInverse(g_inverseViewProjection)) {
            g_inverseViewProjection = vantor::core::matrix4();
        }
    }
    setCurrentPass(kNoPass);
    ISceneFrameHost* host = GetSceneFrameHost();
    if (host != nullptr) {
        host->DrawQueuedLines();
    }

    // By default the foreground is post-processed with the world and the screen-copy objects are drawn over an
    // image that holds the world after the first pass; with PostFirst both come after it, foreground last.
    CPostEffectManager* postEffects = m_framePostEffects;
    if (postEffects == nullptr) {
        RenderScreenCopyLists(false);
        RenderForegroundLists();
    } else if (m_postFirst) {
        postEffects->RunChain(0);
        RenderScreenCopyLists(m_needsScreenCopy);
        RenderForegroundLists();
    } else {
        RenderForegroundLists();
        postEffects->RunChain(0);
        RenderScreenCopyLists(m_needsScreenCopy);
    }
    if (postEffects != nullptr) {
        postEffects->RunChain(CPostEffectManager::kWholeChain);
        postEffects->DisableEffect(0);
        postEffects->DisableEffect(1);
    }
    m_framePostEffects = nullptr;
    setCurrentPass(kNoPass);
}

void CVeskSceneManager::WarmUpPostEffects(const std::function<void()>& drawInTarget) {
    m_forceScreenCopy = true;
    m_warmUpDraw = &drawInTarget;
    DrawAll(nullptr, false);
    m_warmUpDraw = nullptr;
    m_forceScreenCopy = false;
    const DeviceOptions* options = DeviceOptions::GetInstance();
    ISceneFrameHost* host = GetSceneFrameHost();
    CPostEffectManager* postEffects = host != nullptr ? host->GetPostEffectManager() : nullptr;
    if (postEffects != nullptr && (options == nullptr || options->runTimeSwitch)) {
        postEffects->RunEachEffectOnce();
    }
}

void CVeskSceneManager::RenderLists(vantor::video::IVideoDriver* driver, bool keepLists) {
    const bool clear = !keepLists && m_clearListsAfterRender;
    renderList(ESNRP_CAMERA, m_cameraList, true);
    if (driver != nullptr) {
        driver->clearDynamicLights();
        if (vantor::video::CGlobalMaterialParameterManager* globals = driver->getGlobalMaterialParameterManager()) {
            globals->setParameterColorf(driver->getSceneAmbientLightId(), 0, getAmbientLight());
        }
    }

    // The nearest lights of the lowest layers become the driver's dynamic lights.
    SortFromTwo(m_gameLightList);
    const std::size_t lightLimit = driver != nullptr ? driver->getMaximalDynamicLightAmount() : 0;
    if (m_gameLightList.size() > lightLimit) {
        m_gameLightList.resize(lightLimit);
    }
    renderList(ESNRP_LIGHT, m_gameLightList, clear);
    renderList(ESNRP_SKY_BOX, m_skyBoxList, clear);
    DrawGroundLayers();

    // Batches compile in one order wherever the camera stands; a drawn frame puts nearer solids first.
    if (!isCompilingBatches()) {
        const vector3df camera = getActiveCameraPosition();
        for (SDefaultNodeEntry& entry : m_solidList) {
            entry.depthBand = DepthBandOf(entry, camera);
        }
    }
    SortDefaultFrom(2, m_solidList);
    renderListLocal(ESNRP_SOLID, m_solidList, clear);
    // Entries whose material asks for the second solid list come after the solid ones.
    SortDefaultFrom(2, m_secondSolidList);
    renderListLocal(ESNRP_SECOND_SOLID, m_secondSolidList, clear);
    renderList(ESNRP_SKY_BOX, m_skyBehindSolidsList, clear);
    if (driver != nullptr) {
        DrawShadows(driver);
    }
    SortFromTwo(m_renderDataList);
    renderList(ESNRP_RENDER_DATA, m_renderDataList, clear);
    if (m_transparentList.size() >= 2) {
        SortTransparentEntries(m_transparentList);
    }
    renderList(ESNRP_TRANSPARENT, m_transparentList, clear);
    if (clear) {
        // Render-target views are not drawn by this frame; their entries do not outlive it either.
        m_renderTargetList.clear();
    }
    if (!keepLists) {
        clearDeletionList();
    }
}

void CVeskSceneManager::DrawGroundLayers() {
    // Two ground layers keep their registration order; from three on they are sorted.
    const bool hadGroundLayers = !m_groundLayerList.empty();
    SortDefaultFrom(3, m_groundLayerList);
    renderListLocal(ESNRP_SOLID, m_groundLayerList, true);
    if (!hadGroundLayers) {
        // Shadow planes lie on the ground layers: without them there is nothing to draw them on.
        m_shadowPlaneList.clear();
        return;
    }
    SortDefaultFrom(3, m_shadowPlaneList);
    renderListLocal(ESNRP_SOLID, m_shadowPlaneList, true);
    // Trails are never compiled into a batch with the ground they lie on.
    CTrailManager* trails = CTrailManager::Get();
    if (trails != nullptr && !isCompilingBatches()) {
        trails->Render(0);
    }
}

void CVeskSceneManager::DrawShadows(vantor::video::IVideoDriver* driver) {
    if (m_shadowList.empty()) {
        return;
    }
    // The volumes count into the stencil buffer only; the quad then darkens what they mark.
    SetDriverStateBits(*driver, kColorWriteBits, false);
    SortFromTwo(m_shadowList);
    renderList(ESNRP_SHADOW, m_shadowList, m_clearListsAfterRender);
    SetDriverStateBits(*driver, kColorWriteBits, true);
    using vantor::scene::CShadowVolumeEffect;
    const Ptr<CMaterial>& material = CShadowVolumeEffect::getMaterial();
    const uint8_t technique = CShadowVolumeEffect::getTechnique(CShadowVolumeEffect::ET_DRAW_SHADOW_ZONE);
    if (!material || technique == CMaterialRenderer::kNoTechnique) {
        return; // no shadow effect: the volumes drew nothing either
    }
    material->setTechnique(technique);
    driver->setMaterial(material.get(), nullptr);
    driver->drawFullScreenQuad(getShadowColors());
}

void CVeskSceneManager::RedrawCamera() {
    const Ptr<ICameraSceneNode> camera = getActiveCamera();
    if (camera) {
        camera->getRenderDelegate()->onRegisterSceneNodeInternal(nullptr);
    }
    renderList(ESNRP_CAMERA, m_cameraList, m_clearListsAfterRender);
}

void CVeskSceneManager::RenderForegroundLists() {
    const Ptr<ICameraSceneNode> camera = getActiveCamera();
    vantor::video::IVideoDriver* driver = getVideoDriver();
    bool fovChanged = false;
    float previousFov = 0.0f;
    if ((!m_foregroundList.empty() || !m_foregroundTransparentList.empty()) && camera) {
        ISceneFrameHost* host = GetSceneFrameHost();
        const std::optional<float> offset =
            host != nullptr ? host->GetForegroundFovOffset(kForegroundFovOffset) : kForegroundFovOffset;
        const uint32_t type = camera->getType();
        if (offset && (type == kColladaCameraType || type == vantor::scene::ESNT_CAMERA)) {
            previousFov = camera->getFovy();
            camera->setFovy(previousFov + *offset);
            fovChanged = true;
        }
        // The driver takes the foreground's projection.
        RedrawCamera();
    }
    // The foreground is drawn in front of everything: its depths land in [0, 0.001].
    float previousNear = 0.0f;
    float previousFar = 1.0f;
    if (driver != nullptr) {
        previousNear = driver->getRequestedDriverState().depthRangeNear;
        previousFar = driver->getRequestedDriverState().depthRangeFar;
        SetDepthRange(*driver, 0.0f, kForegroundDepthFar);
    }
    SortDefaultFrom(2, m_foregroundList);
    renderListLocal(ESNRP_SOLID, m_foregroundList, m_clearListsAfterRender);
    SortDefaultFrom(2, m_foregroundTransparentList);
    renderList(ESNRP_SOLID, m_foregroundTransparentList, m_clearListsAfterRender);
    if (driver != nullptr) {
        SetDepthRange(*driver, previousNear, previousFar);
    }
    // The driver keeps the foreground's projection until the camera is drawn again.
    if (fovChanged) {
        camera->setFovy(previousFov);
    }
    m_cameraList.clear();
    m_foregroundList.clear();
    m_foregroundTransparentList.clear();
}

void CVeskSceneManager::RenderScreenCopyLists(bool screenCopyOn) {
    if (screenCopyOn && (!m_screenCopyList.empty() || !m_screenCopyTransparentList.empty()) && getActiveCamera()) {
        // Back to the normal projection after a foreground pass.
        RedrawCamera();
        SortDefaultFrom(2, m_screenCopyList);
        renderListLocal(ESNRP_SOLID, m_screenCopyList, m_clearListsAfterRender);
        SortDefaultFrom(2, m_screenCopyTransparentList);
        renderList(ESNRP_SOLID, m_screenCopyTransparentList, m_clearListsAfterRender);
    }
    m_cameraList.clear();
    m_screenCopyList.clear();
    m_screenCopyTransparentList.clear();
}

void CVeskSceneManager::DrawSubtree(ISceneNode* node) {
    m_needsScreenCopy = false;
    m_postFirst = false;
    // Only the subtree's own lights light it: last frame's may be gone by now.
    m_lightList.clear();
    // A zone in the subtree puts its frusta in place while it registers; they are not the frame's.
    const std::vector<SViewFrustum>* frusta = m_currentFrusta;
    CSceneManager::setupActiveCamera();
    CullAndRegister(node);
    vantor::video::IVideoDriver* driver = getCurrentVideoDriver();
    RenderLists(driver != nullptr ? driver : getVideoDriver(), false);
    setCurrentPass(kNoPass);
    m_currentFrusta = frusta;
}

void CVeskSceneManager::Clear() {
    m_currentFrusta = nullptr;
    m_globalRoot->removeAll();
    CSceneManager::clear();
    getRootSceneNode()->addChild(m_globalRoot);
    m_clearListsAfterRender = true;
    // Entries left by a subtree draw name nodes that are gone now.
    for (std::vector<SDefaultNodeEntry>* list :
         {&m_screenCopyList, &m_screenCopyTransparentList, &m_foregroundList, &m_foregroundTransparentList,
          &m_groundLayerList, &m_shadowPlaneList, &m_solidList, &m_secondSolidList}) {
        list->clear();
    }
    m_gameLightList.clear();
    m_lightList.clear();
    m_cameraList.clear();
    m_skyBoxList.clear();
    m_skyBehindSolidsList.clear();
    m_shadowList.clear();
    m_renderDataList.clear();
    m_renderTargetList.clear();
    m_transparentList.clear();
    if (ISceneFrameHost* host = GetSceneFrameHost()) {
        host->ResetOccluderSelection();
    }
}

void CVeskSceneManager::ClearLightLists() {
    m_cameraList.clear();
}

// --- Globals -----------------------------------------------------------------------------------------

CVeskSceneManager* GetVeskSceneManager() {
    return dynamic_cast<CVeskSceneManager*>(GetSceneManager());
}

vantor::scene::ISceneNode* GetGlobalRootNode() {
    CVeskSceneManager* manager = GetVeskSceneManager();
    return manager != nullptr ? manager->GetGlobalRoot() : nullptr;
}

void AddToSceneRoot(const Ptr<ISceneNode>& node) {
    if (!node) {
        return;
    }
    CVeskSceneManager* manager = GetVeskSceneManager();
    if (manager != nullptr) {
        manager->GetRootNode()->addChild(node);
    } else {
        node->remove();
    }
}
