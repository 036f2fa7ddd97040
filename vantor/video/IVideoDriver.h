#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/core/CMatrix4.h"
#include "vantor/core/aabbox3d.h"
#include "vantor/core/dimension2d.h"
#include "vantor/core/rect.h"
#include "vantor/core/stringc.h"
#include "vantor/core/vector2d.h"
#include "vantor/core/vector3d.h"
#include "vantor/io/IAttributeExchangingObject.h"
#include "vantor/video/CDriverBinding.h"
#include "vantor/video/CImage.h"
#include "vantor/video/CLight.h"
#include "vantor/video/CLookupTableManager.h"
#include "vantor/video/CVertexStreams.h"
#include "vantor/video/E_ANTIALIASING_SETTING.h"
#include "vantor/video/E_BUFFER_TYPE.h"
#include "vantor/video/E_BUFFER_USAGE.h"
#include "vantor/video/E_DRIVER_FEATURE.h"
#include "vantor/video/E_PIXEL_FORMAT.h"
#include "vantor/video/E_PRIMITIVE_TYPE.h"
#include "vantor/video/E_TRANSFORMATION_STATE.h"
#include "vantor/video/IBuffer.h"
#include "vantor/video/IFramebuffer.h"
#include "vantor/video/IRenderBuffer.h"
#include "vantor/video/IRenderTarget.h"
#include "vantor/video/ITexture.h"
#include "vantor/video/SColor.h"
#include "vantor/video/SFrameStatistics.h"
#include "vantor/video/STextureDesc.h"
#include "vantor/video/detail/driver/SRenderState.h"
#include "vantor/video/detail/renderpass/SRenderState.h"

#include <bitset>
#include <cstdint>
#include <memory>
#include <vector>

namespace vantor {
class CDevice;
}
namespace vantor::scene {
class CAppendMeshBuffer;
class CMeshBuffer;
} // namespace vantor::scene

namespace vantor::irradiance {
class CIrradianceManager;
}
namespace vantor::core {
template <class T> class triangle3d;
}

namespace vantor::video {

class CBatchingPolicy;
class CGlobalMaterialParameterManager;
class CMaterial;
class CMaterialRendererManager;
class CMaterialVertexAttributeMap;
struct CPrimitiveStream;
class CTextureManager;
class CVertexAttributeMap;
class CVertexStreams;
class IShader;
class IShaderManager;

// Effect profiles a driver runs (getProfileMask): a bit of EDP_FIXED_FUNCTION_MASK selects the fixed-function
// profile, a bit of EDP_PROGRAMMABLE_MASK the OpenGL ES 2.0 profile, 0 the null profile.
enum E_DRIVER_PROFILE : uint32_t {
    EDP_FIXED_FUNCTION = 0x02,
    EDP_FIXED_FUNCTION_MASK = 0x07,
    EDP_PROGRAMMABLE = 0x08,
    EDP_PROGRAMMABLE_MASK = 0x18,
    // What the intermediate OpenGL ES 2.0 driver class answers before a final class narrows it.
    EDP_PROGRAMMABLE_FAMILY = 0xF8,
};

// Buffer bits of clearBuffers.
enum E_CLEAR_BUFFER : uint32_t {
    ECB_COLOR = 1,
    ECB_DEPTH = 2,
    ECB_STENCIL = 4,
};

// The engine's rendering device: every draw reaches the GPU through one driver, created by the engine device
// at start-up. The base keeps the frame cycle with per-screen statistics, the three transforms, the
// render-target stack, the screens and their orientation, the feature switches and the texture-description
// check; the concrete drivers supply the device operations. Everything runs on the render thread.
//
// Frame order: beginScene(screen), setTransform and draw calls, optionally beginScene2D ... endScene2D,
// endScene, swapBuffers(screen).
class IVideoDriver : public virtual io::IAttributeExchangingObject {
public:
    static constexpr int kScreenCount = 2;
    static constexpr int kCapabilityCount = 35;
    // Capability bit of texture kind t is kCapabilityTextureType + t.
    static constexpr int kCapabilityTextureType = 9;
    static constexpr int kCapabilityNonSquareTextures = 5;
    static constexpr int kCapabilityNonPowerOfTwoTextures = 6;
    static constexpr int kCapabilityTextureWarmUp = 31;
    static constexpr int kCapabilityBufferMapping = 32;

    // Which managers the driver made itself and so deletes (ownership flags).
    static constexpr uint32_t kOwnsMaterialRendererManager = 0x10;
    static constexpr uint32_t kOwnsTextureManager = 0x20;
    static constexpr uint32_t kOwnsLookupTableManager = 0x40;
    static constexpr uint32_t kOwnsGlobalParameterManager = 0x80;

    // Frame flags: the device layer submits a draw; pushRenderTarget binds a target; the current batch buffer
    // changed and must be handed to the batching object.
    static constexpr uint32_t kFrameSubmittingDraw = 0x2;
    static constexpr uint32_t kFrameBindingRenderTarget = 0x4;
    static constexpr uint32_t kFrameBatchBufferChanged = 0x8;

    // Slot 0: writes the global parameters, the requested render states and the three matrices.
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    // Slot 1: reads nothing.
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;
    // Slot 2.
    ~IVideoDriver() override;

    // Slot 4: starts a frame on the screen; false (changing nothing) for a negative screen and for a screen of
    // 1 or more without a display. Switching screens puts that screen's framebuffer at the bottom of the
    // render-target stack, making it on first use.
    virtual bool beginScene(int screen);
    // Slot 5: ends the frame and counts it in the current screen's statistics.
    virtual bool endScene();
    virtual bool beginScene2D() = 0;
    virtual bool endScene2D() = 0;
    virtual void draw3DLine(const core::vector3d<float>& start, const core::vector3d<float>& end, SColor startColor,
                            SColor endColor);
    // Lines: 3 floats per vertex position, two 16-bit indices per line, one colour per vertex.
    virtual void draw3DVertexPrimitiveList(const float* positions, const uint16_t* indices, const SColor* colors,
                                           uint32_t vertexCount, uint32_t lineCount);
    virtual void draw3DTriangle(const core::triangle3d<float>& triangle, SColor color, bool filled);
    virtual void draw3DBox(const core::aabbox3d<float>& box, SColor color);
    virtual void draw2DLine(const core::vector2d<int>& start, const core::vector2d<int>& end, SColor color);
    // Lines: 2 ints per vertex position, otherwise as the 3D list.
    virtual void draw2DVertexPrimitiveList(const int32_t* positions, const uint16_t* indices, const SColor* colors,
                                           uint32_t vertexCount, uint32_t lineCount);
    // Slot 14: colors and clip may be null.
    virtual void draw2DRectangle(const core::rect<int>& destination, const core::rect<int>& source,
                                 const SColor* colors, const core::rect<int>* clip) = 0;
    virtual void draw2DRectangle(const core::rect<float>& destination, const core::rect<int>& source,
                                 const SColor* colors, const core::rect<int>* clip);
    virtual void draw2DRectangleByPoints(const core::vector2d<float> (&corners)[4], const core::rect<int>& source,
                                         const SColor* colors, const core::rect<int>* clip);
    // A quad by four points with a texture coordinate of its own at each corner (0 to 1 of the current
    // texture), for pictures cut to other shapes than rectangles.
    virtual void draw2DQuadByPoints(const core::vector2d<float> (&corners)[4], const core::vector2d<float> (&uvs)[4],
                                    const SColor* colors, const core::rect<int>* clip);
    // 2D images and fills in the shared 2D materials of the device's 2D driver (nothing without one): the whole
    // texture at a position; a part of it at a position, tinted; a part stretched over a destination with corner
    // colours (null: white); a fill with four corner colours (a top-left, b bottom-left, c top-right,
    // d bottom-right) or one. Clips may be null.
    void draw2DImage(ITexture* texture, const core::vector2d<int>& position);
    void draw2DImagePart(ITexture* texture, const core::vector2d<int>& position, const core::rect<int>& source,
                         const core::rect<int>* clip, SColor color, bool alpha);
    void draw2DImageRect(ITexture* texture, const core::rect<int>& destination, const core::rect<int>& source,
                         const core::rect<int>* clip, const SColor* colors, bool alpha);
    void draw2DRectangle(const core::rect<int>& destination, SColor a, SColor b, SColor c, SColor d,
                         const core::rect<int>* clip);
    void draw2DRectangle(SColor color, const core::rect<int>& destination, const core::rect<int>* clip);
    // The 2D material of the texture made current (for sprites that draw their own geometry); null without a
    // 2D driver.
    Ptr<CMaterial> set2DTextureMaterial(ITexture* texture, bool alpha, bool premultiplied);
    // Slot 17.
    virtual void draw(const CVertexStreams* streams, const CPrimitiveStream& primitives, CDriverBinding** binding);
    // Draws a mesh buffer's primitives over its streams (nothing for an empty one); the binding a draw makes
    // does not outlive it. A batch driver also learns which buffer the draw came from.
    virtual void drawMeshBuffer(const scene::CMeshBuffer& buffer);
    // With EDF_TEXTURE_WARMUP on, a texture of kind 0 to 4 is drawn once (a point in built-in 17, "Force Commit
    // Texture", which leaves the framebuffer as it was) so that the device finishes its upload; batching is off
    // and the current material comes back afterwards. From another thread the draw is queued to the render
    // thread and, with flags bit 0 or 1, waited for.
    void warmUpTexture(ITexture* texture, uint32_t flags);
    // Slot 18: the E_DRIVER_PROFILE the driver runs.
    virtual uint32_t getProfileMask() const = 0;
    virtual uint32_t getMaximalPrimitiveCount() const { return 0xFFFFFFFF; }
    virtual void* getAuxiliaryInterface() const { return nullptr; }
    virtual int getDriverLimit() const = 0;
    // Slot 22: called by setTransform before the matrix is stored.
    virtual void onSetTransform(E_TRANSFORMATION_STATE kind, const core::matrix4& matrix, int flag) = 0;
    virtual void resetRenderStates() = 0;
    virtual Ptr<IBuffer> createBuffer(E_BUFFER_TYPE type, E_BUFFER_USAGE usage, uint32_t size, void* data,
                                      bool ownsData) = 0;
    virtual void setAuxiliarySize(const core::dimension2d<int>& size) { m_auxiliarySize = size; }
    // Slot 26: a screen's window framebuffer over a native framebuffer name; none in the base.
    virtual Ptr<IFramebuffer> createFramebuffer(const core::dimension2d<int>& size, int nativeFramebuffer);
    virtual Ptr<IRenderBuffer> createRenderBuffer(const core::dimension2d<int>& size, E_PIXEL_FORMAT format) = 0;
    virtual Ptr<IRenderTarget> createRenderTarget(const Ptr<ITexture>& texture, uint32_t level,
                                                  E_ANTIALIASING_SETTING antialiasing) = 0;
    virtual Ptr<IRenderTarget> createMultipleRenderTarget(E_ANTIALIASING_SETTING antialiasing) = 0;
    // Slot 30: binds the target on top of the stack (the previous top is not unbound).
    virtual void pushRenderTarget(const Ptr<IRenderTarget>& target);
    // Slot 31: the top entry. With two or more entries the top is unbound and removed and the new top bound;
    // the screen framebuffer at the bottom is returned but never removed. None on an empty stack.
    virtual Ptr<IRenderTarget> popRenderTarget();
    // Slot 32: the view's new size in device pixels.
    virtual void onResize(const core::dimension2d<int>& size);
    virtual Ptr<CImage> createScreenShot() = 0;
    virtual bool captureFramebufferImpl(const Ptr<ITexture>& texture, const core::vector2d<int>& position,
                                        const core::rect<int>& area, uint32_t level, uint32_t face, bool flag) = 0;
    // Slot 35: switching on takes only supported bits and answers those; switching off answers nothing useful.
    virtual uint32_t enableFeatures(uint32_t features, bool on);
    virtual bool swapBuffers(int screen) = 0;
    // E_CLEAR_BUFFER bits.
    virtual void clearBuffers(uint32_t buffers) = 0;
    // Slot 38: drops every cached resource that only its cache still holds.
    virtual void releaseResources();
    virtual void setViewportImpl(const core::rect<int>& viewport) = 0;
    // Slot 40: the number of user clip planes the device offers.
    virtual int getDriverStatus() const = 0;
    // Slot 41: sizes the draw site's binding (made with createDriverBinding when the slot is empty) for vertexCount
    // vertices of the mask with bufferCount buffers of the usage, and attaches its buffer to the streams; the
    // buffers keep client memory when the caller asks or the device cannot map buffers. Answers the binding's
    // result (4 done, 8 failed).
    virtual int updateDriverBinding(std::unique_ptr<CDriverBinding>* binding, uint32_t vertexCount,
                                    uint32_t attributeMask, CVertexStreams* streams, E_BUFFER_USAGE usage,
                                    uint32_t bufferCount, bool clientMemory);
    // Process buffers: temporary vertex storage for vertex processing. Kind 0 lends a buffer of the driver's
    // pool (or a heap-backed one) to the streams of the mask, kind 1 goes through the draw site's binding:
    // its own buffers (rotated, so a draw never writes the one the last draw reads), or the streams of its
    // stream source. Answers 4 done, 5 the source's streams were copied, 8 no buffer could be made, 9 (the
    // binding is too small or for another mask) or 16 (it has no buffer): size it with updateDriverBinding.
    virtual int allocateProcessBuffers(int kind, uint32_t firstVertex, uint32_t endVertex, uint32_t attributeMask,
                                       CVertexStreams* streams, std::unique_ptr<CDriverBinding>* binding);
    virtual void releaseProcessBuffers(int kind, CVertexStreams* streams, uint32_t attributeMask,
                                       std::unique_ptr<CDriverBinding>* binding);
    virtual void* getAuxiliaryProcessor() const { return nullptr; }
    virtual std::unique_ptr<CDriverBinding> createDriverBinding();
    virtual bool flushBatch();
    virtual void drawImpl(const CVertexStreams* streams, const CPrimitiveStream& primitives,
                          CDriverBinding** binding) = 0;
    virtual void redrawImpl(const CPrimitiveStream& primitives, CDriverBinding** binding) = 0;
    virtual Ptr<ITexture> createTextureImpl(const char* name, const STextureDesc& description) = 0;
    virtual bool recreateTextureImpl(const Ptr<ITexture>& texture, const STextureDesc& description) = 0;
    virtual void commitCurrentPass() = 0;
    virtual void onMaterialDeleted(CMaterial* material);

    // What the scene's drawing asks of a driver. The material (null: none) is current for the next draws, the
    // map naming the streams its passes read; the driver keeps a reference on both.
    virtual void setMaterial(CMaterial* material, CMaterialVertexAttributeMap* attributeMap);
    CMaterial* getCurrentMaterial() const { return m_currentMaterial; }
    CMaterialVertexAttributeMap* getCurrentAttributeMap() const { return m_currentAttributeMap; }
    // The technique of the current material in use; 255 without a current material.
    uint8_t getCurrentTechnique() const { return m_currentTechnique; }
    // The material and technique whose pass was last sent to the device.
    CMaterial* getLastCommittedMaterial() const { return m_lastCommittedMaterial; }
    uint8_t getLastCommittedTechnique() const { return m_lastCommittedTechnique; }
    // The commit step of setMaterial: makes (material, technique) current and sends what changed.
    void setMaterialImpl(CMaterial* material, uint8_t technique, CMaterialVertexAttributeMap* attributeMap);
    // After a commit: clears the technique's changed bit and refreshes the material's batching hash when stale.
    void updateMaterialBatchHash(CMaterial* material, uint8_t technique);

    // Batching (EDF_BATCHING): setMaterial makes a batching material current that stands in for every material
    // that may join its batch, and draw appends small triangle draws to the current batch buffer, drawn in one
    // call by flushBatch. Makes the batching object of the technique's shader and its batching material the
    // ones in use and hands them the current batch buffer; without a material both are released.
    void beginBatchMaterial(CMaterial* material, uint8_t technique);
    // Releases the batching object and material and destroys the copy of the batched source material. The
    // shader manager calls it before it drops its cached batching objects.
    void releaseBatchingObjects();
    const Ptr<CBatchingPolicy>& getBatchInfo() const { return m_batchInfo; }
    // The batching policy this driver batches the shader's draws with: the one its shader manager keeps for the
    // shader. A policy holds one batch material, which every batch of the shader draws with while it is open,
    // so drivers that batch for another (batch drivers) keep policies of their own.
    virtual Ptr<CBatchingPolicy> getBatchingPolicy(IShader& shader);
    const Ptr<CMaterial>& getBatchMaterial() const { return m_batchMaterial; }
    // The copy of the source material whose draws the open batch takes, and the source it was made from (not
    // counted; only compared); null while there is none.
    CMaterial* getBatchSourceCopy() const { return m_batchSourceCopy; }
    const CMaterial* getBatchSource() const { return m_batchSource; }
    uint8_t getBatchSourceTechnique() const { return m_batchSourceTechnique; }
    // The most vertices a draw may have to be batched.
    uint32_t getBatchVertexLimit() const { return m_batchVertexLimit; }
    // The semantics the batching hash skips ("Bone Matrices" and "Weight Mask").
    static constexpr uint64_t kDefaultBatchSkipMask = 0x22000;
    // First ids of the driver's global parameter groups; 0xFFFF before registration.
    uint16_t getFirstDynamicLightId() const { return m_firstDynamicLightId; }
    // The global parameter of a dynamic-light slot; 0xFFFF beyond the slots.
    uint16_t getDynamicLightParameterId(uint16_t slot) const {
        return slot < m_dynamicLightIds.size() ? m_dynamicLightIds[slot] : 0xFFFF;
    }
    uint16_t getSceneAmbientLightId() const { return m_sceneAmbientId; }
    uint16_t getFirstFogId() const { return m_firstFogId; }
    uint16_t getFirstFramebufferParameterId() const { return m_firstFramebufferParameterId; }
    uint16_t getFramebufferParameterCount() const { return m_framebufferParameterCount; }
    // The size of drawn points.
    float getPointSize() const { return m_pointSize; }
    void setPointSize(float size) { m_pointSize = size; }

    // The number of primitives count indices (or vertices) of the type make.
    static uint32_t getPrimitiveCount(uint32_t type, uint32_t count) { return video::getPrimitiveCount(type, count); }
    // Clips a 2D rectangle to the clip rectangle, moving the texture coordinates (u0, v0, u1, v1) and the
    // corner colours (upper left, lower left, lower right, upper right; may be null) with its sides; false when
    // nothing of it lies inside.
    static bool clipRectangle(core::rect<int>& destination, float (&texture)[4], const core::rect<int>& clip,
                              SColor* colors);
    static bool clipRectangle(core::rect<float>& destination, float (&texture)[4], const core::rect<int>& clip,
                              SColor* colors);
    // The number of dynamic lights the driver uses at once; the scene cuts its light list to it.
    virtual uint32_t getMaximalDynamicLightAmount() const { return m_dynamicLightSlots; }
    // Switches writes to the four colour channels on or off (stencil shadow volumes draw without them).
    virtual void setColorWrites(bool /*on*/) {}
    // A quad over the whole target in the current material, its corners in the four colours (lower left,
    // upper left, lower right, upper right); the three transforms are left as they were.
    virtual void drawFullScreenQuad(const SColor (&colors)[4]);

    // Slot 53: forgets the shader when it is the current one.
    virtual void onShaderDeleted(IShader* shader);

    // The global parameter that feeds a shader parameter no material supplies (its dynamic lights, scene
    // ambient light, fog and frame-buffer samplers, and "global_" names registered on demand); 0xFFFF when
    // none does. The material's own lights take the first materialLightCount light indices.
    virtual uint16_t resolveGlobalParameter(const IShader* shader, uint16_t index, uint32_t stage,
                                            uint8_t materialLightCount);
    // The registry that builds and keeps the driver's material renderers.
    CMaterialRendererManager* getMaterialRendererManager() const { return m_materialRendererManager.get(); }

    // The frame's dynamic lights, filled by the light scene nodes while the light pass draws. A light takes the
    // next slot while fewer lights than the driver's slots are bound, and the answer is the new count; beyond
    // that the light is ignored. Clearing empties every slot.
    uint16_t addDynamicLight(const Ptr<CLight>& light);
    void clearDynamicLights();
    uint16_t getDynamicLightCount() const { return m_boundDynamicLights; }
    uint16_t getDynamicLightSlotCount() const { return m_dynamicLightSlots; }
    // The lights the device offers (GL_MAX_LIGHTS on OpenGL ES 1.1).
    uint16_t getDeviceLightLimit() const { return m_deviceLightLimit; }
    // The light of a bound slot; an empty light beyond the bound count.
    const Ptr<CLight>& getDynamicLight(uint16_t index) const;

    // Calls onSetTransform, then stores the matrix.
    void setTransform(E_TRANSFORMATION_STATE kind, const core::matrix4& matrix, int flag = 0);
    const core::matrix4& getTransform(E_TRANSFORMATION_STATE kind) const { return m_transforms[kind]; }

    // Statistics of the screen's last frame and sample; 0 for a screen that does not exist.
    uint32_t getFPS(int screen) const;
    uint32_t getDrawCallCount(int screen) const;
    uint32_t get2DDrawCallCount(int screen) const;
    uint32_t getTextureBindCount(int screen) const;
    const SFrameStatistics& getFrameStatistics(int screen) const { return m_statistics[screen]; }

    // Turns the screen framebuffer to orientation 0 to 3.
    void setOrientation(int orientation);
    int getOrientation() const { return m_orientation; }
    // Rotates a projection matrix (16 floats in memory order) for the orientation, only while drawing to the
    // screen (at most one render target on the stack).
    void applyScreenOrientation(core::matrix4& projection) const;

    // The external display (screen 1) comes with a non-empty size, once; anything else answers false.
    bool attachScreen(int screen, const core::dimension2d<int>& size);
    // Screen 1 goes: its size, framebuffer and statistics are dropped and screen 0 takes the stack's bottom.
    // Always 0.
    int detachScreen(int screen);
    // True for screen 0 and for an attached screen 1.
    bool hasScreen(int screen) const;
    int getCurrentScreen() const { return m_currentScreen; }
    bool isInScene() const { return m_inScene; }

    // The top of the render-target stack; null only before the screen framebuffer exists.
    IRenderTarget* getCurrentRenderTarget() const;
    std::size_t getRenderTargetCount() const { return m_renderTargets.size(); }
    // The screen's window framebuffer; null before its first use.
    IFramebuffer* getScreenFramebuffer(int screen) const;

    // Whether the driver can create such a texture; every refusal is logged at error level.
    bool checkTextureDescription(const char* name, const STextureDesc& description) const;
    // None, or false, when the description fails the check.
    Ptr<ITexture> createTexture(const char* name, const STextureDesc& description);
    bool recreateTexture(const Ptr<ITexture>& texture, const STextureDesc& description);

    uint32_t getFeatures() const { return m_enabledFeatures; }
    uint32_t getSupportedFeatures() const { return m_supportedFeatures; }
    bool hasCapability(int bit) const { return m_capabilities.test(static_cast<std::size_t>(bit)); }
    int getTextureUnitCount() const { return m_textureUnits; }
    uint32_t getFrameFlags() const { return m_frameFlags; }
    CDevice* getDevice() const { return m_device; }
    // The pre-computed lighting of the scene: made on first use, with the driver's device as its owner, and
    // kept until the driver goes. The level loader fills it; drawing samples it.
    irradiance::CIrradianceManager* getIrradianceManager();
    // Installs another manager (the game's own), which the driver owns from then on; the previous one goes.
    void setIrradianceManager(std::unique_ptr<irradiance::CIrradianceManager> manager);
    IShaderManager* getShaderManager() const { return m_shaderManager; }
    // The global shader parameters (made by the driver unless it was given a manager to share).
    CGlobalMaterialParameterManager* getGlobalMaterialParameterManager() const { return m_globalParameters; }
    // Fills the dynamic-light slots no light occupies.
    const Ptr<CLight>& getDefaultLight() const { return m_defaultLight; }
    IShader* getCurrentShader() const { return m_currentShader; }
    const core::dimension2d<int>& getAuxiliarySize() const { return m_auxiliarySize; }

    // The clear colour of the requested driver state; a change marks that state changed.
    void setClearColor(SColor color);
    SColor getClearColor() const { return m_requestedDriverState.clearColor; }
    const detail::driver::SRenderState& getRequestedDriverState() const { return m_requestedDriverState; }
    bool isDriverStateChanged() const { return m_driverStateChanged; }
    // The requested states: a record that differs from the current request replaces it and is marked changed,
    // so that the next draw or clear applies it.
    void setRequestedDriverState(const detail::driver::SRenderState& state);
    void setRequestedPassState(const detail::renderpass::SRenderState& state);
    const detail::renderpass::SRenderState& getRequestedPassState() const { return m_requestedPassState; }
    bool isPassStateChanged() const { return m_passStateChanged; }
    // Marks the requested pass state to be applied (or not) by the next draw.
    void setPassStateChanged(bool changed) { m_passStateChanged = changed; }
    // The two blend-function bytes of the requested pass state: colour factors (source in the low nibble,
    // destination in the high one), then alpha factors. A byte that differs marks the pass state changed.
    uint8_t getRequestedColorBlendByte() const { return static_cast<uint8_t>(m_requestedPassState.words[0]); }
    uint8_t getRequestedAlphaBlendByte() const { return static_cast<uint8_t>(m_requestedPassState.words[0] >> 8); }
    void setRequestedColorBlendByte(uint8_t value);
    void setRequestedAlphaBlendByte(uint8_t value);
    // The states last applied to the device.
    const detail::driver::SRenderState& getAppliedDriverState() const { return m_appliedDriverState; }
    const detail::renderpass::SRenderState& getAppliedPassState() const { return m_appliedPassState; }
    // The largest texture the device takes.
    const core::dimension2d<uint32_t>& getMaxTextureSize() const { return m_maxTextureSize; }
    uint8_t getStencilBits() const { return m_stencilBits; }
    // 1 inside beginScene2D ... endScene2D, 2 after endScene2D, initialisation or a 3D draw.
    int getSceneMode() const { return m_sceneMode; }

    // The device's version, vendor and renderer texts (GL_VERSION, GL_VENDOR, GL_RENDERER).
    const char* getVersionText() const { return m_versionText.c_str(); }
    const char* getVendorText() const { return m_vendorText.c_str(); }
    const char* getRendererName() const { return m_rendererText.c_str(); }

    // Set from the device profile when its "Shaders level" is above 1; the mesh loader reads it when it sets
    // up skinned meshes (software skinning then leaves tangents and binormals alone).
    void setShaderLevelFlag(bool set) { m_shaderLevelFlag = set; }
    bool getShaderLevelFlag() const { return m_shaderLevelFlag; }

    // The shared lookup-table textures (light attenuation tables); null once the driver has released its
    // internal objects.
    CLookupTableManager* getLookupTableManager() const { return m_lookupTables.get(); }
    // The registry of the driver's textures by name; null once the driver has released its internal objects.
    CTextureManager* getTextureManager() const { return m_textureManager.get(); }

    // Where allocateProcessBuffer takes the memory: a block of the thread's process-buffer heap (HEAP), or a
    // pooled device buffer, with a heap block as its client copy (STREAM_CLIENT) or none (STREAM).
    enum EProcessBufferPolicy { EPBP_HEAP, EPBP_STREAM_CLIENT, EPBP_STREAM };
    // Lays the streams of the mask out one after another in the buffer (a stride of their summed sizes) with
    // count vertices of room; null, changing nothing, for a count or mask of 0.
    static Ptr<IBuffer> allocateProcessBuffer(uint32_t count, uint32_t attributeMask, CVertexStreams& streams,
                                              const Ptr<IBuffer>& buffer, EProcessBufferPolicy policy,
                                              uint32_t& stride);
    // Takes the buffer back from the streams of the mask, returns a heap block it borrowed and empties it.
    static Ptr<IBuffer> releaseProcessBuffer(uint32_t attributeMask, CVertexStreams& streams);
    // Gives the streams of the mask consecutive offsets; answers the stride.
    static uint32_t layoutProcessStreams(CVertexStreams& streams, uint32_t attributeMask);
    std::size_t getProcessBufferPoolSize() const { return m_processBufferPool.size(); }
    const std::vector<Ptr<IBuffer>>& getProcessBufferPool() const { return m_processBufferPool; }

    // The scratch sets: coloured 16-byte vertices, split positions and colours, textured 24-byte vertices.
    enum E_SCRATCH_STREAMS { ESS_COLORED = 0, ESS_SPLIT = 1, ESS_TEXTURED = 2 };
    CVertexStreams* getScratchStreams(E_SCRATCH_STREAMS kind) const { return m_scratchStreams[kind].get(); }
    // Buffer 0 (A) and 1 (B) hold vertices, buffer 2 16-bit indices.
    IBuffer* getScratchBuffer(int index) const { return m_scratchBuffers[index].get(); }
    // The two batch buffers small draws are gathered into; the current one fills while the other is drawn.
    static constexpr uint32_t kBatchBufferCount = 2;
    scene::CAppendMeshBuffer* getBatchBuffer(uint32_t index) const { return m_batchBuffers[index].get(); }
    scene::CAppendMeshBuffer* getCurrentBatchBuffer() const { return m_batchBuffers[m_batchBufferIndex].get(); }
    uint32_t getBatchBufferIndex() const { return m_batchBufferIndex; }

protected:
    // The device is not counted; the shader manager is the concrete driver's.
    IVideoDriver(CDevice* device, IShaderManager* shaderManager);

    // Process buffers of kind 1 for a binding with a stream source: the binding lets its own buffers go and the
    // streams of the mask become the source's, moved to the draw's first vertex. Answers 5, or 8 when the source
    // has nothing or lacks a stream the mask names.
    static int copySourceStreams(CDriverBinding& binding, uint32_t firstVertex, uint32_t attributeMask,
                                 CVertexStreams& streams);

    // The first step of every final driver's destructor: releases the screen framebuffers and what the
    // driver made for drawing, while the concrete driver can still delete its device objects.
    void releaseInternalObjects();
    // For a driver that works on behalf of another (a batch driver): it uses the parent's global parameters
    // and default light, owning neither, and takes the ids of the parent's driver parameters.
    void shareParentResources(const IVideoDriver& parent);
    // Puts a screen framebuffer at the bottom of an empty stack; the concrete driver's initialisation
    // calls it for screen 0.
    void setScreenFramebuffer(int screen, const Ptr<IFramebuffer>& framebuffer);
    // What the global parameters of the driver are registered for: the device's light limit, the dynamic-light
    // slots, the stencil buffer's bits and the framebuffer parameter pairs. The parameters themselves join the
    // global parameter manager.
    void registerGlobalParameters(uint16_t deviceLightLimit, uint16_t dynamicLightSlots, uint8_t stencilBits,
                                  uint16_t framebufferParameters);
    // Makes the scratch buffers and stream sets of the immediate draws, the process-buffer pool and the batch
    // buffers (of the device's batch-buffer sizes); the final driver's initialisation calls it.
    void createScratchObjects();
    // The 2D rectangle operations of the OpenGL ES drivers: a quad of the textured scratch set in the current
    // material, its texture coordinates from the source rectangle in the pixels of the current material's
    // first texture (none without one), clipped; the float form and the points form insert half a texel for
    // a linearly minified texture.
    void draw2DRectangleInCurrentMaterial(const core::rect<int>& destination, const core::rect<int>& source,
                                          const SColor* colors, const core::rect<int>* clip);
    void draw2DRectangleInCurrentMaterial(const core::rect<float>& destination, const core::rect<int>& source,
                                          const SColor* colors, const core::rect<int>* clip);
    void draw2DRectangleByPointsInCurrentMaterial(const core::vector2d<float> (&corners)[4],
                                                  const core::rect<int>& source, const SColor* colors);
    void draw2DQuadByPointsInCurrentMaterial(const core::vector2d<float> (&corners)[4],
                                             const core::vector2d<float> (&uvs)[4], const SColor* colors);
    // The batch path of draw: appends a small triangle draw to the current batch buffer, or draws at once what
    // cannot be batched (flushing the open batch first unless EDF_BATCH_KEEP_OPEN is on).
    void appendToBatch(const CVertexStreams* streams, const CPrimitiveStream& primitives, CDriverBinding** binding);
    // The batch path of setMaterial.
    void setBatchingMaterial(CMaterial* material, uint8_t technique, CMaterialVertexAttributeMap* attributeMap);
    // Hands the current batch buffer to the batching object when it changed since the last hand-over.
    void handOverChangedBatchBuffer();
    // Destroys the copy of the batched source material.
    void destroyBatchSourceCopy();
    // Counters of the current frame, read by endScene.
    void countPrimitives(uint32_t count) { m_primitivesDrawn += count; }
    void countDrawCall3D() { ++m_drawCalls3D; }
    void countDrawCall2D() { ++m_drawCalls2D; }
    void countTextureBind() { ++m_textureBinds; }

    detail::renderpass::SRenderState m_requestedPassState;
    detail::driver::SRenderState m_requestedDriverState;
    core::stringc m_versionText;
    core::stringc m_vendorText;
    core::stringc m_rendererText;

    // Dynamic lights and global parameter ids the driver registers; 0xFFFF while not registered.
    uint16_t m_firstDynamicLightId = 0xFFFF;
    uint16_t m_boundDynamicLights = 0;
    uint16_t m_dynamicLightSlots = 0;
    uint16_t m_deviceLightLimit = 0;
    std::vector<Ptr<CLight>> m_dynamicLights;
    // The global parameter of each dynamic-light slot.
    std::vector<uint16_t> m_dynamicLightIds;

    core::dimension2d<int> m_auxiliarySize;
    // Texture units usable per pass; the OpenGL ES drivers lower it to the device limit.
    int m_textureUnits = 8;
    bool m_inScene = false;
    // The process-buffer usage must be refreshed at the next beginScene.
    bool m_processBuffersStale = false;
    SFrameStatistics m_statistics[kScreenCount];
    uint32_t m_primitivesDrawn = 0;
    uint32_t m_drawCalls3D = 0;
    uint32_t m_drawCalls2D = 0;
    uint32_t m_textureBinds = 0;
    uint32_t m_enabledFeatures = EDF_MIPMAPS;
    uint32_t m_supportedFeatures = 0xFFFFFFFF;
    // What the device supports; bit 9 + t: texture kind t can be created.
    std::bitset<kCapabilityCount> m_capabilities{1u << (kCapabilityTextureType + ETT_2D)};
    // 1 inside beginScene2D ... endScene2D, 2 after endScene2D or a 3D draw.
    int m_sceneMode = 0;

    std::vector<Ptr<IRenderTarget>> m_renderTargets;
    Ptr<IFramebuffer> m_screenFramebuffers[kScreenCount];
    // Size of screen 1; zero while no second screen is attached.
    core::dimension2d<int> m_secondScreenSize;
    int m_currentScreen = 0;

    CDevice* m_device;
    IShaderManager* m_shaderManager;
    CGlobalMaterialParameterManager* m_globalParameters = nullptr;
    std::unique_ptr<CGlobalMaterialParameterManager> m_ownGlobalParameters;
    Ptr<CLight> m_defaultLight;
    std::unique_ptr<irradiance::CIrradianceManager> m_irradianceManager;
    IShader* m_currentShader = nullptr;

    core::matrix4 m_transforms[ETS_COUNT];
    // The material binding; none of these pointers is counted (the material tells the driver when it goes).
    CMaterial* m_currentMaterial = nullptr;
    CMaterialVertexAttributeMap* m_currentAttributeMap = nullptr;
    // The attribute map of the current technique's first pass (the batching object's own while a batch draws).
    const CVertexAttributeMap* m_currentPassAttributeEntry = nullptr;
    CMaterial* m_lastCommittedMaterial = nullptr;
    uint8_t m_currentTechnique = 255;
    uint8_t m_lastCommittedTechnique = 255;
    float m_pointSize = 1.0f;
    Ptr<IBuffer> m_scratchBuffers[3];
    Ptr<CVertexStreams> m_scratchStreams[3];
    // Idle process buffers, lent to stream sets and taken back.
    std::vector<Ptr<IBuffer>> m_processBufferPool;
    Ptr<scene::CAppendMeshBuffer> m_batchBuffers[kBatchBufferCount];
    uint32_t m_batchBufferIndex = 0;
    // Batching: the batching object and material in use; a copy of the batched source material (a block of
    // the process-buffer heap) with the source it copies and its technique.
    Ptr<CBatchingPolicy> m_batchInfo;
    Ptr<CMaterial> m_batchMaterial;
    CMaterial* m_batchSourceCopy = nullptr;
    const CMaterial* m_batchSource = nullptr;
    uint8_t m_batchSourceTechnique = 255;
    detail::driver::SRenderState m_appliedDriverState;
    detail::renderpass::SRenderState m_appliedPassState;
    bool m_driverStateChanged = false;
    bool m_passStateChanged = false;
    core::dimension2d<uint32_t> m_maxTextureSize;

    uint16_t m_framebufferParameterCount = 8;
    uint16_t m_firstFramebufferParameterId = 0xFFFF;
    uint16_t m_sceneAmbientId = 0xFFFF;
    uint16_t m_firstFogId = 0xFFFF;
    uint8_t m_stencilBits = 0;
    uint32_t m_batchVertexLimit = 64;
    uint32_t m_ownershipFlags = kOwnsLookupTableManager | kOwnsTextureManager;
    uint32_t m_frameFlags = 0;
    int m_orientation = 0;
    bool m_shaderLevelFlag = false;
    std::unique_ptr<CLookupTableManager> m_lookupTables = std::make_unique<CLookupTableManager>(this);
    std::unique_ptr<CTextureManager> m_textureManager;
    // Destroyed before the members above: renderers detach from the driver first.
    std::unique_ptr<CMaterialRendererManager> m_materialRendererManager;
    // Texture warm-up's point and attribute map, made by the first warm-up.
    struct SWarmUpObjects;
    std::shared_ptr<SWarmUpObjects> m_warmUp;
};

} // namespace vantor::video
