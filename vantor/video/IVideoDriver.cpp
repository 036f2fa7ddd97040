/*
 * Holds the driver work that does not depend on a concrete graphics API: ownership of the
 * managers, the stack of render targets, the two screens, frame counters, texture checks and
 * requested render states. A frame runs from beginScene, which picks the screen's framebuffer and
 * zeroes the counters, to endScene, which books them under that screen. The bottom of the target
 * stack stands for the screen, and pushed targets lie above it. State setters record a request and
 * raise a changed flag. Teardown has two steps: releaseInternalObjects needs the concrete driver
 * still alive, and the destructor clears what remains.
 */
#include "vantor/video/IVideoDriver.h"

#include "vantor/video/processBuffers.h"

#include "bkf/App.h"
#include "vantor/CDevice.h"
#include "vantor/ILogSink.h"
#include "vantor/io/IAttributes.h"
#include "vantor/irradiance/CIrradianceManager.h"
#include "vantor/os/Printer.h"
#include "vantor/os/Timer.h"
#include "vantor/scene/CAppendMeshBuffer.h"
#include "vantor/task/CTaskFreeList.h"
#include "vantor/video/C2DDriver.h"
#include "vantor/video/CBatchingPolicy.h"
#include "vantor/video/CGlobalMaterialParameterManager.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRendererManager.h"
#include "vantor/video/CMaterialVertexAttributeMap.h"
#include "vantor/video/CTextureManager.h"
#include "vantor/video/IShader.h"
#include "vantor/video/IShaderManager.h"
#include "vantor/video/SPixelFormatDesc.h"
#include "vantor/video/processBuffers.h"

#include <cstring>
#include <sstream>
#include <utility>

namespace vantor::video {

namespace {

// A power of two has a single bit set, so clearing its lowest set bit leaves nothing: 64 & 63 is
// 0, but 96 & 95 is 64. Zero needs its own test because it would pass the mask test too.
bool isPowerOfTwo(uint32_t value) {
    return value != 0 && (value & (value - 1)) == 0;
}

} // namespace

// The managers receive the driver while it is still being constructed, so their constructors can
// keep the pointer but cannot reach a derived driver's overrides through it.
IVideoDriver::IVideoDriver(CDevice* device, IShaderManager* shaderManager)
    : m_device(device), m_shaderManager(shaderManager),
      m_ownGlobalParameters(std::make_unique<CGlobalMaterialParameterManager>(this)),
      m_defaultLight(CLight::allocate()) {
    m_textureManager = std::make_unique<CTextureManager>(this);
    // The plain pointer is what the rest of the driver uses. It points at the own manager here and
    // at the parent's after shareParentResources, while m_ownGlobalParameters tells whether there
    // is something to release.
    m_globalParameters = m_ownGlobalParameters.get();
    m_ownershipFlags |= kOwnsGlobalParameterManager;
    m_materialRendererManager = std::make_unique<CMaterialRendererManager>(this);
    m_ownershipFlags |= kOwnsMaterialRendererManager;
}

// The derived driver is already gone here, so a virtual call would no longer reach it. Whatever
// needs the concrete driver has to go earlier, in releaseInternalObjects; the steps repeated here
// find their pointers already null if that ran.
IVideoDriver::~IVideoDriver() {
    releaseBatchingObjects();
    // Materials and renderers that outlive the manager no longer reach the driver.
    m_currentMaterial = nullptr;
    m_currentAttributeMap = nullptr;
    m_warmUp.reset();
    m_materialRendererManager.reset();
    // The manager does not release the lights, textures and matrices it holds by itself.
    if (m_ownGlobalParameters != nullptr) {
        m_ownGlobalParameters->releaseAllParameterValues();
    }
}

// The manager is made on the first request. There is no lock around the test and the creation, so
// two threads must not make the first call together.
irradiance::CIrradianceManager* IVideoDriver::getIrradianceManager() {
    if (m_irradianceManager == nullptr) {
        m_irradianceManager = std::make_unique<irradiance::CIrradianceManager>(m_device);
    }
    return m_irradianceManager.get();
}

// The former manager is destroyed here, which leaves pointers handed out by getIrradianceManager
// dangling. Passing null makes the next getIrradianceManager call create a new one.
void IVideoDriver::setIrradianceManager(std::unique_ptr<irradiance::CIrradianceManager> manager) {
    m_irradianceManager = std::move(manager);
}

// Makes this driver use the parent's global parameters in place of its own. The parent's manager
// is borrowed through a plain pointer, so it must live for as long as this driver uses it.
void IVideoDriver::shareParentResources(const IVideoDriver& parent) {
    // The own manager does not release what it holds (the own default light among it) by itself.
    if (m_ownGlobalParameters != nullptr) {
        m_ownGlobalParameters->releaseAllParameterValues();
        m_ownGlobalParameters.reset();
    }
    m_globalParameters = parent.m_globalParameters;
    m_ownershipFlags &= ~kOwnsGlobalParameterManager;
    m_defaultLight = parent.m_defaultLight;
    // The ids copied below name parameters inside the parent's manager, so they are meaningful
    // only together with the pointer taken above. They are a snapshot: an id that changes in the
    // parent later does not change here.
    m_deviceLightLimit = parent.m_deviceLightLimit;
    m_dynamicLightSlots = parent.m_dynamicLightSlots;
    m_firstDynamicLightId = parent.m_firstDynamicLightId;
    m_sceneAmbientId = parent.m_sceneAmbientId;
    m_firstFogId = parent.m_firstFogId;
    m_framebufferParameterCount = parent.m_framebufferParameterCount;
    m_firstFramebufferParameterId = parent.m_firstFramebufferParameterId;
}

// Must run before the concrete driver's destructor has finished. Afterwards the material renderer
// and texture managers are null, which is why releaseResources tests them before use.
void IVideoDriver::releaseInternalObjects() {
    // Targets may call back into the concrete driver when they go, so they go while it still exists.
    m_renderTargets.clear();
    for (Ptr<IFramebuffer>& framebuffer : m_screenFramebuffers) {
        framebuffer = nullptr;
    }
    // The collection's references to its tables go too; tables still used elsewhere stay with their users.
    m_lookupTables.reset();
    // The batching objects and buffers go before the renderers their materials use.
    releaseBatchingObjects();
    for (Ptr<scene::CAppendMeshBuffer>& buffer : m_batchBuffers) {
        buffer = nullptr;
    }
    m_batchBufferIndex = 0;
    // Renderers release their shaders while the concrete driver can still delete their programs.
    m_currentMaterial = nullptr;
    m_currentAttributeMap = nullptr;
    m_warmUp.reset();
    m_materialRendererManager.reset();
    // The textures release their device storage while the concrete driver can still delete it; those only the
    // manager holds go with it.
    if (m_textureManager != nullptr) {
        // Unbinding comes first so that a texture held merely by its binding is down to the
        // manager's reference when the manager goes.
        m_textureManager->unbindAllTextures();
        m_textureManager.reset();
    }
}

// Writes the requested states, which may differ from what the device has at this moment. The group
// for global parameters is written even when there is no manager, so the layout of the output
// stays the same.
void IVideoDriver::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const {
    if (out == nullptr) {
        return;
    }
    out->openGroup("Global parameters");
    if (m_globalParameters != nullptr) {
        m_globalParameters->serializeAttributes(out, options);
    }
    out->closeGroup();

    using State = detail::driver::SRenderState;
    const State& state = m_requestedDriverState;
    out->openGroup("Render states");
    out->addBool("RedMask", state.hasFlag(State::kRedMask));
    out->addBool("GreenMask", state.hasFlag(State::kGreenMask));
    out->addBool("BlueMask", state.hasFlag(State::kBlueMask));
    out->addBool("AlphaMask", state.hasFlag(State::kAlphaMask));
    out->addColor("ClearColor", state.clearColor);
    out->addFloat("DepthRangeNear", state.depthRangeNear);
    out->addFloat("DepthRangeFar", state.depthRangeFar);
    out->addFloat("ClearDepth", state.clearDepth);
    out->addBool("DitherEnable", state.hasFlag(State::kDitherEnable));
    out->addBool("ScissorEnable", state.hasFlag(State::kScissorEnable));
    out->addRect("Scissor", state.scissor);
    out->addInt("StencilMask", static_cast<int32_t>(state.getStencilMask()));
    out->addInt("ClearStencil", static_cast<int32_t>(state.getClearStencil()));
    out->closeGroup();

    out->openGroup("Matrices");
    out->addMatrix("Projection", m_transforms[ETS_PROJECTION]);
    out->addMatrix("View", m_transforms[ETS_VIEW]);
    std::ostringstream worldName;
    worldName << "World " << 0;
    out->addMatrix(worldName.str().c_str(), m_transforms[ETS_WORLD]);
    out->closeGroup();
}

// Reads nothing back: the values serializeAttributes writes are not restored by this version.
void IVideoDriver::deserializeAttributes(io::IAttributes* /*in*/, io::SAttributeReadWriteOptions* /*options*/) {}

// A screen that is not attached is refused before anything changes, so after false the scene flag,
// the counters and the current screen are as they were.
bool IVideoDriver::beginScene(int screen) {
    if (!hasScreen(screen)) {
        return false;
    }
    m_inScene = true;
    if (screen != m_currentScreen) {
        Ptr<IFramebuffer>& framebuffer = m_screenFramebuffers[screen];
        if (framebuffer == nullptr) {
            // Screen 1 gets the size given to attachScreen; the main screen passes a
            // default-constructed size along with its native framebuffer.
            const core::dimension2d<int> size = screen == 1 ? m_secondScreenSize : core::dimension2d<int>();
            framebuffer = createFramebuffer(size, bkf::GetFrameBufferAtScreenIndex(screen));
        }
        if (framebuffer != nullptr) {
            // Just the bottom entry is exchanged, since that is the screen's place in the stack;
            // targets pushed above it stay. The old framebuffer is unbound while the stack still
            // holds a reference to it.
            if (!m_renderTargets.empty()) {
                m_renderTargets.front()->unbind();
                m_renderTargets.front() = framebuffer;
            } else {
                m_renderTargets.push_back(framebuffer);
            }
            bkf::PrepareScreen(screen);
            framebuffer->bind();
        }
        m_currentScreen = screen;
    }
    // The idle process buffers take the usage the GPU process-buffer switch now asks for; buffers lent out are
    // moved when they come back.
    if (m_processBuffersStale) {
        // The usage is worked out from the enabled bits, not from the last request, so asking for
        // an unsupported switch marks the pool stale but still leads to client memory.
        const E_BUFFER_USAGE wanted =
            (m_enabledFeatures & EDF_GPU_PROCESS_BUFFERS) != 0 ? EBU_STREAM : EBU_CLIENT_MEMORY;
        for (const Ptr<IBuffer>& buffer : m_processBufferPool) {
            buffer->changeUsage(wanted);
        }
        m_processBuffersStale = false;
    }
    m_primitivesDrawn = 0;
    m_drawCalls3D = 0;
    m_drawCalls2D = 0;
    m_textureBinds = 0;
    return true;
}

bool IVideoDriver::endScene() {
    // Books the counters under the screen chosen by the last beginScene, so this has to run before
    // another beginScene zeroes them.
    m_statistics[m_currentScreen].update(os::Timer::getRealTime(), m_primitivesDrawn, m_drawCalls3D, m_drawCalls2D,
                                         m_textureBinds);
    m_inScene = false;
    return true;
}

// The base versions of the 2D draw calls draw nothing and count nothing.
void IVideoDriver::draw2DRectangle(const core::rect<float>& /*destination*/, const core::rect<int>& /*source*/,
                                   const SColor* /*colors*/, const core::rect<int>* /*clip*/) {}

void IVideoDriver::draw2DRectangleByPoints(const core::vector2d<float> (&/*corners*/)[4],
                                           const core::rect<int>& /*source*/, const SColor* /*colors*/,
                                           const core::rect<int>* /*clip*/) {}

void IVideoDriver::draw2DQuadByPoints(const core::vector2d<float> (&/*corners*/)[4],
                                      const core::vector2d<float> (&/*uvs*/)[4], const SColor* /*colors*/,
                                      const core::rect<int>* /*clip*/) {}

Ptr<IFramebuffer> IVideoDriver::createFramebuffer(const core::dimension2d<int>& /*size*/, int /*nativeFramebuffer*/) {
    return nullptr;
}

// The target goes on the stack before it is bound, so code that runs inside bind already gets it
// from getCurrentRenderTarget. The frame flag is up just for the length of that bind. The target
// below is not unbound.
void IVideoDriver::pushRenderTarget(const Ptr<IRenderTarget>& target) {
    if (target == nullptr) {
        return;
    }
    m_frameFlags |= kFrameBindingRenderTarget;
    m_renderTargets.push_back(target);
    target->bind();
    m_frameFlags &= ~kFrameBindingRenderTarget;
}

// The last entry is never removed: with one target on the stack it is returned and stays bound.
// With two or more, the top is unbound, taken off, and the one below is bound again.
Ptr<IRenderTarget> IVideoDriver::popRenderTarget() {
    if (m_renderTargets.empty()) {
        return nullptr;
    }
    // This copy holds a reference, so the target survives pop_back even if the stack was its last
    // owner.
    Ptr<IRenderTarget> top = m_renderTargets.back();
    if (m_renderTargets.size() >= 2) {
        top->unbind();
        m_renderTargets.pop_back();
        m_renderTargets.back()->bind();
    }
    return top;
}

void IVideoDriver::onResize(const core::dimension2d<int>& size) {
    IFramebuffer* framebuffer = m_screenFramebuffers[m_currentScreen].get();
    if (framebuffer == nullptr) {
        return;
    }
    framebuffer->resize(size, m_orientation);
    // The stored size also decides whether hasScreen reports the second screen, so it is read back
    // from the framebuffer and kept in step with it.
    if (m_currentScreen == 1) {
        m_secondScreenSize = framebuffer->getSize();
    }
}

// Switching on returns the part of the request that is supported: asking for bits 110 with 011
// supported enables and returns 010. Switching off is not filtered and returns 0.
uint32_t IVideoDriver::enableFeatures(uint32_t features, bool on) {
    if (on) {
        const uint32_t taken = features & m_supportedFeatures;
        m_enabledFeatures |= taken;
        if ((features & EDF_GPU_PROCESS_BUFFERS) != 0) {
            m_processBuffersStale = true;
        }
        return taken;
    }
    m_enabledFeatures &= ~features;
    // Meshes gathered while batching was on would otherwise wait in the batch, so it is flushed as
    // soon as the feature is off.
    if ((features & EDF_BATCHING) != 0) {
        flushBatch();
    }
    // The buffers are not moved here; the flag leaves that to the next beginScene.
    if ((features & EDF_GPU_PROCESS_BUFFERS) != 0) {
        m_processBuffersStale = true;
    }
    return 0;
}

// Trims the caches but keeps the managers themselves, unlike releaseInternalObjects, which
// destroys the renderer and texture managers.
void IVideoDriver::releaseResources() {
    // Each cache of the driver (2D driver, shader, material renderer, texture and lookup-table managers)
    // drops here what only it still holds, in that order, as it joins the driver.
    if (C2DDriver* driver2D = m_device != nullptr ? m_device->get2DDriver() : nullptr) {
        driver2D->releaseResources();
    }
    if (m_shaderManager != nullptr) {
        m_shaderManager->dropUnusedBatchInfos();
    }
    if (m_materialRendererManager != nullptr) {
        m_materialRendererManager->releaseUnusedInstances();
        m_materialRendererManager->removeAllMaterialRenderers(false);
    }
    // After the renderers: the shaders they held are now held by the shader manager alone.
    if (m_shaderManager != nullptr) {
        m_shaderManager->removeUnusedShaders();
    }
    if (m_textureManager != nullptr) {
        m_textureManager->removeAllTextures(false);
    }
    if (m_lookupTables != nullptr) {
        m_lookupTables->removeUnreferenced(false);
    }
    // The recycled task blocks (texture warm-up records among them) go back to the allocator.
    task::CTaskFreeList::releaseFreeBlocks();
}

// The binding is created on the first call and stays the caller's, to be passed in again for later
// updates. Null pointers give kBindingFailed.
int IVideoDriver::updateDriverBinding(std::unique_ptr<CDriverBinding>* binding, uint32_t vertexCount,
                                      uint32_t attributeMask, CVertexStreams* streams, E_BUFFER_USAGE usage,
                                      uint32_t bufferCount, bool clientMemory) {
    if (binding == nullptr || streams == nullptr) {
        return static_cast<int>(kBindingFailed);
    }
    if (*binding == nullptr) {
        *binding = createDriverBinding();
    }
    // A driver that cannot map buffers is made to use client memory whatever the caller asked for.
    return static_cast<int>(updateBinding(**binding, vertexCount, attributeMask, *streams, usage, bufferCount,
                                          clientMemory || !hasCapability(kCapabilityBufferMapping)));
}

std::unique_ptr<CDriverBinding> IVideoDriver::createDriverBinding() {
    return std::make_unique<CDriverBinding>(this);
}

// Forgetting the pointer keeps it from dangling, and keeps a new shader created at the same
// address from being taken for the current one.
void IVideoDriver::onShaderDeleted(IShader* shader) {
    if (m_currentShader == shader) {
        m_currentShader = nullptr;
    }
}

// Finds the id of the global parameter that feeds a shader parameter, or 0xFFFF when there is
// none. The semantic is tried first; the name counts only if no semantic matched.
uint16_t IVideoDriver::resolveGlobalParameter(const IShader* shader, uint16_t index, uint32_t stage,
                                              uint8_t materialLightCount) {
    if (shader == nullptr || index >= shader->getParameterCount(stage) || m_globalParameters == nullptr) {
        return 0xFFFF;
    }
    const SShaderParameterDef& parameter = shader->getParameters(stage)[index];
    const uint8_t semantic = parameter.semantic;
    const uint8_t subId = parameter.subId;
    // An unset first id must stay 0xFFFF; adding a step to it would wrap round to a small number
    // that looks like a real id.
    const auto offset = [](uint16_t first, uint32_t step) {
        return first != 0xFFFF ? static_cast<uint16_t>(first + step) : static_cast<uint16_t>(0xFFFF);
    };
    if (semantic >= ESPS_LIGHT && semantic <= ESPS_LIGHT_SPOTLIGHT_LOOKUPTABLE) {
        const auto light = static_cast<uint8_t>(subId - shader->getLowestLightIndex());
        // The material's own lights take the lowest indices and dynamic lights follow. With a
        // lowest index of 2 and 3 material lights, subId 6 is light 4 and so dynamic slot 1. A
        // slot beyond the table of bound ids falls back to the first dynamic id plus the slot.
        if (light >= materialLightCount) {
            const auto slot = static_cast<uint8_t>(light - materialLightCount);
            return slot < m_dynamicLightIds.size() ? m_dynamicLightIds[slot] : offset(m_firstDynamicLightId, slot);
        }
        os::Printer::logHint("binding dynamic light with ID value less than IDs of lights in material instance",
                             parameter.getName(), ELL_WARNING);
        return m_firstDynamicLightId;
    }
    if (semantic >= ESPS_FOG_COLOR && semantic <= ESPS_FOG_START_END) {
        // Fog parameters lie in runs of three ids per subId: ESPS_FOG_COLOR of subId 1 is the
        // first id plus 3.
        return offset(m_firstFogId, 3u * subId + (semantic - ESPS_FOG_COLOR));
    }
    if (semantic == ESPS_SCENE_AMBIENT_LIGHT) {
        return m_sceneAmbientId;
    }
    if (semantic == ESPS_FRAMEBUFFER_COLOR || semantic == ESPS_FRAMEBUFFER_DEPTH) {
        // Here the runs are two ids long, so ESPS_FRAMEBUFFER_COLOR of subId 2 is the first id
        // plus 4.
        return offset(m_firstFramebufferParameterId, 2u * subId + (semantic - ESPS_FRAMEBUFFER_COLOR));
    }
    const char* name = parameter.getName();
    if (name != nullptr && std::strncmp(name, "global_", 7) == 0) {
        // The seven characters of the prefix are cut off, so "global_wind" goes to the manager as
        // "wind".
        return m_globalParameters
            ->addParameter(name + 7, semantic, parameter.valueType, parameter.arraySize, parameter.subId)
            .id;
    }
    return 0xFFFF;
}

// The hook runs before the matrix is stored, so an override can still compare the new matrix with
// the old one in m_transforms. The kind is used as an index unchecked and must be a valid state.
void IVideoDriver::setTransform(E_TRANSFORMATION_STATE kind, const core::matrix4& matrix, int flag) {
    onSetTransform(kind, matrix, flag);
    m_transforms[kind] = matrix;
}

// This and the three getters below read what endScene last booked, not the counters of the frame
// in progress. A screen index out of range gives 0.
uint32_t IVideoDriver::getFPS(int screen) const {
    return screen >= 0 && screen < kScreenCount ? m_statistics[screen].framesPerSecond : 0;
}

uint32_t IVideoDriver::getDrawCallCount(int screen) const {
    return screen >= 0 && screen < kScreenCount ? m_statistics[screen].drawCalls3D : 0;
}

uint32_t IVideoDriver::get2DDrawCallCount(int screen) const {
    return screen >= 0 && screen < kScreenCount ? m_statistics[screen].drawCalls2D : 0;
}

uint32_t IVideoDriver::getTextureBindCount(int screen) const {
    return screen >= 0 && screen < kScreenCount ? m_statistics[screen].textureBinds : 0;
}

void IVideoDriver::setOrientation(int orientation) {
    if (orientation == m_orientation) {
        return;
    }
    m_orientation = orientation;
    // Only the current screen's framebuffer is told at once; onResize passes the stored
    // orientation on again when a framebuffer is resized.
    if (IFramebuffer* framebuffer = m_screenFramebuffers[m_currentScreen].get()) {
        framebuffer->setOrientation(orientation);
    }
}

// Turns the projection to match the screen's orientation. With more than one target on the stack
// drawing goes to a pushed target, not to the screen, so the matrix is left alone.
void IVideoDriver::applyScreenOrientation(core::matrix4& projection) const {
    if (m_renderTargets.size() > 1 || m_orientation == 0) {
        return;
    }
    float* m = projection.M;
    // The first two elements of each group of four produce x and y. Orientation 1 swaps them and
    // negates the first, so (x, y) becomes (-y, x); 2 gives (-x, -y); 3 gives (y, -x). The swap
    // has to come before the sign changes, or the wrong axis would be negated.
    if (m_orientation == 1 || m_orientation == 3) {
        for (int row = 0; row < 16; row += 4) {
            std::swap(m[row], m[row + 1]);
        }
    }
    if (m_orientation == 2 || m_orientation == 3) {
        for (int row = 0; row < 16; row += 4) {
            m[row + 1] = -m[row + 1];
        }
    }
    if (m_orientation == 1 || m_orientation == 2) {
        for (int row = 0; row < 16; row += 4) {
            m[row] = -m[row];
        }
    }
}

// Records the size and nothing more; the framebuffer is made by the first beginScene for the
// screen. A second attach is refused until detachScreen has cleared the size.
bool IVideoDriver::attachScreen(int screen, const core::dimension2d<int>& size) {
    if (screen != 1 || size.Width <= 0 || size.Height <= 0 || hasScreen(1)) {
        return false;
    }
    m_secondScreenSize = size;
    return true;
}

int IVideoDriver::detachScreen(int screen) {
    if (screen != 1) {
        return 0;
    }
    // The empty size is what makes hasScreen, and with it beginScene, refuse the screen from now
    // on.
    m_secondScreenSize = {};
    IFramebuffer* second = m_screenFramebuffers[1].get();
    if (second != nullptr && !m_renderTargets.empty() && m_renderTargets.front().get() == second) {
        m_renderTargets.front() = m_screenFramebuffers[0];
    }
    // The main screen is drawn to again: a resize must not give the detached screen a size.
    if (m_currentScreen == 1) {
        m_currentScreen = 0;
    }
    // Released last, because the stack comparison above works with a plain pointer to this
    // framebuffer. Attaching again then starts with a new framebuffer and cleared statistics.
    m_screenFramebuffers[1] = nullptr;
    m_statistics[1].reset();
    return 0;
}

bool IVideoDriver::hasScreen(int screen) const {
    if (screen == 0) {
        return true;
    }
    return screen == 1 && m_secondScreenSize.Width > 0 && m_secondScreenSize.Height > 0;
}

IRenderTarget* IVideoDriver::getCurrentRenderTarget() const {
    return m_renderTargets.empty() ? nullptr : m_renderTargets.back().get();
}

IFramebuffer* IVideoDriver::getScreenFramebuffer(int screen) const {
    return screen >= 0 && screen < kScreenCount ? m_screenFramebuffers[screen].get() : nullptr;
}

// Fills an empty stack with the current screen's framebuffer, which gives popRenderTarget its
// permanent bottom entry. A stack that already has entries is not changed. The screen must be a
// valid index, as it is not checked here.
void IVideoDriver::setScreenFramebuffer(int screen, const Ptr<IFramebuffer>& framebuffer) {
    m_screenFramebuffers[screen] = framebuffer;
    if (m_renderTargets.empty() && framebuffer != nullptr && screen == m_currentScreen) {
        m_renderTargets.push_back(framebuffer);
    }
}

bool IVideoDriver::checkTextureDescription(const char* name, const STextureDesc& description) const {
    const uint32_t type = description.type;
    const uint32_t width = description.width;
    const uint32_t height = description.height;
    const uint32_t depth = description.depth;
    // The capabilities for texture types are consecutive bits in the order of the types, so type 2
    // is tested at kCapabilityTextureType + 2.
    const int typeBit = kCapabilityTextureType + static_cast<int>(type);
    if (type >= ETT_COUNT || typeBit >= kCapabilityCount || !hasCapability(typeBit)) {
        os::Printer::logf(ELL_ERROR, "adding texture %s: %s type not supported", name, getTextureTypeName(type));
        return false;
    }
    if (width == 0 || height == 0 || depth == 0) {
        os::Printer::logf(ELL_ERROR, "adding texture %s: null dimension not supported (provided: %dx%dx%u)", name,
                          static_cast<int>(width), static_cast<int>(height), depth);
        return false;
    }
    // Cube maps must have square faces even where other textures need not. Without the capability
    // a 3D texture must be a full cube: 64x64x32 is refused.
    if (!hasCapability(kCapabilityNonSquareTextures) || type == ETT_CUBE_MAP) {
        if (width != height || (type == ETT_3D && depth != width)) {
            os::Printer::logf(ELL_ERROR,
                              "adding texture %s: non square dimension for %s type not supported (provided: %dx%dx%u)",
                              name, getTextureTypeName(type), static_cast<int>(width), static_cast<int>(height), depth);
            return false;
        }
    }
    // Rectangle textures are exempt from this rule. For the other types 100x64 is refused without
    // the capability, and depth counts for 3D textures alone.
    if (type != ETT_RECTANGLE && !hasCapability(kCapabilityNonPowerOfTwoTextures)) {
        if (!isPowerOfTwo(width) || !isPowerOfTwo(height) || (type == ETT_3D && !isPowerOfTwo(depth))) {
            os::Printer::logf(ELL_ERROR,
                              "adding texture %s: non power-of-two dimension not supported (provided: %dx%dx%u)", name,
                              static_cast<int>(width), static_cast<int>(height), depth);
            return false;
        }
    }
    // A format without a block size (unknown) can hold no texture: it is refused like a misfit block.
    const uint32_t format = description.format < EPF_UNKNOWN ? description.format : EPF_UNKNOWN;
    const SPixelFormatDesc& pixelFormat = PixelFormatDescs[format];
    const uint32_t blockWidth = pixelFormat.blockWidth;
    const uint32_t blockHeight = pixelFormat.blockHeight;
    const uint32_t blockDepth = pixelFormat.blockDepth;
    // The zero tests come first because the remainders would otherwise divide by zero. With 4x4x1
    // blocks a 130x64 texture is refused, since 130 % 4 is 2, and so is 2x2, although it is a
    // power of two.
    if (blockWidth == 0 || blockHeight == 0 || blockDepth == 0 || width % blockWidth != 0 ||
        height % blockHeight != 0 || depth % blockDepth != 0) {
        os::Printer::logf(
            ELL_ERROR,
            "adding texture %s: texture size is not a multiple of its pixel format's (%s) block size (%ux%ux%u)", name,
            getPixelFormatName(description.format), blockWidth, blockHeight, blockDepth);
        return false;
    }
    return true;
}

// The concrete driver's createTextureImpl sees only descriptions that passed the check; a refused
// one gives null after the reason has been logged.
Ptr<ITexture> IVideoDriver::createTexture(const char* name, const STextureDesc& description) {
    if (!checkTextureDescription(name, description)) {
        return nullptr;
    }
    return createTextureImpl(name, description);
}

bool IVideoDriver::recreateTexture(const Ptr<ITexture>& texture, const STextureDesc& description) {
    // A null texture is tolerated just for the name in the log; with a valid description it is
    // still passed on to recreateTextureImpl.
    if (!checkTextureDescription(texture != nullptr ? texture->getName().c_str() : "", description)) {
        return false;
    }
    return recreateTextureImpl(texture, description);
}

// The flag rises only on a real change and is not lowered here, so repeating a request costs a
// comparison and cannot hide an earlier change.
void IVideoDriver::setRequestedDriverState(const detail::driver::SRenderState& state) {
    if (!(state == m_requestedDriverState)) {
        m_requestedDriverState = state;
        m_driverStateChanged = true;
    }
}

void IVideoDriver::setRequestedPassState(const detail::renderpass::SRenderState& state) {
    if (!(state == m_requestedPassState)) {
        m_requestedPassState = state;
        m_passStateChanged = true;
    }
}

void IVideoDriver::setRequestedColorBlendByte(uint8_t value) {
    if (value != getRequestedColorBlendByte()) {
        // The colour byte is the lowest of the first word: 0x12345678 with value 0xAB becomes
        // 0x123456AB, and the other fields packed there are kept.
        m_requestedPassState.words[0] = (m_requestedPassState.words[0] & ~0xFFu) | value;
        m_passStateChanged = true;
    }
}

void IVideoDriver::setRequestedAlphaBlendByte(uint8_t value) {
    if (value != getRequestedAlphaBlendByte()) {
        // The alpha byte sits in bits 8 to 15, so 0x12345678 with value 0xAB becomes 0x1234AB78.
        m_requestedPassState.words[0] = (m_requestedPassState.words[0] & ~0xFF00u) | (uint32_t{value} << 8);
        m_passStateChanged = true;
    }
}

// The clear colour belongs to the driver state, not the pass state, so it raises the driver flag.
void IVideoDriver::setClearColor(SColor color) {
    if (color != m_requestedDriverState.clearColor) {
        m_requestedDriverState.clearColor = color;
        m_driverStateChanged = true;
    }
}

} // namespace vantor::video
