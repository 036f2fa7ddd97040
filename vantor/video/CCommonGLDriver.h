#pragma once

#include "platform/gl/EAGLContext.h"
#include "vantor/ILogSink.h"
#include "vantor/os/Printer.h"
#include "vantor/video/CCommonGLDriverBase.h"
#include "vantor/video/CImage.h"
#include "vantor/video/CPrimitiveStream.h"
#include "vantor/video/CVertexStreams.h"
#include "vantor/video/SPixelFormatDesc.h"
#include "vantor/video/detail/GLExtensionNames.h"
#include "vantor/video/detail/SGLFormatDesc.h"
#include "vantor/video/detail/parseGLVersion.h"

#include <GLES2/gl2ext.h>

#include <algorithm>
#include <bitset>
#include <cstring>
#include <vector>

namespace vantor::video {

// What the OpenGL ES 2.0 and OpenGL ES 1.1 drivers share, as a template on the final driver class (whose
// initialisation steps it calls directly) and on the entry-point set it calls OpenGL through. It probes the
// context once (version, extensions, capability bits, the per-format OpenGL table), brackets 3D and 2D frames,
// and mirrors every render state it sets so that OpenGL hears only changes.
//
// Driver supplies: bool initialiseVersion(uint32_t version), int getLightLimit(), void postInitialise(), and for
// each pass of a draw uint32_t getCurrentPassCount(), void commitPassParameters(uint32_t pass, streams, map),
// void bindVertexAttributes(streams, map) and void endPass().
//
// Textures and buffers may also be uploaded and released on loader threads: a thread whose context shares
// objects with the render thread's binds directly, unbinds after its work, flushes and leaves a rebind
// request; a thread without a context queues the call to the render thread. Only the render thread reads or
// changes the driver's binding caches; what another thread would change there is queued to it.
template <class Driver, class FunctionPointerSet> class CCommonGLDriver : public CCommonGLDriverBase {
public:
    class CTexture;
    class CBuffer;
    class CFramebuffer;
    class CRenderBuffer;
    class CRenderTarget;

    // A vertex of the 2D quad's staging copy: position, colour, texture coordinates.
    struct S2DVertex {
        float position[3];
        SColor color;
        float uv[2];
    };
    static_assert(sizeof(S2DVertex) == 24);

    // The OpenGL texture target of each texture kind; 0 for the kinds OpenGL ES has none for.
    static constexpr GLenum kTextureTargets[kTextureTypes] = {
        0x0DE0 /* 1D */, GL_TEXTURE_2D, 0x806F /* 3D */, GL_TEXTURE_CUBE_MAP, 0x84F5 /* rectangle */, 0, 0, 0};

    // Probes the context and readies the driver for its first frame; false when the driver cannot run on the
    // context's version (nothing is logged then).
    bool genericDriverInit(const core::dimension2d<int>& screenSize);

    bool beginScene(int screen) override;
    // Flushes OpenGL, then ends the frame.
    bool endScene() override;
    // 2D drawing: batching on, identity view and world, a pixel projection of the current target.
    bool beginScene2D() override;
    bool endScene2D() override;
    // 2D rectangles in the current material: a quad of the textured scratch set, its texture coordinates from
    // the source rectangle in the pixels of the material's texture, clipped. Colours: top-left, bottom-left,
    // bottom-right, top-right (null: white).
    void draw2DRectangle(const core::rect<int>& destination, const core::rect<int>& source, const SColor* colors,
                         const core::rect<int>* clip) override {
        draw2DRectangleInCurrentMaterial(destination, source, colors, clip);
    }
    void draw2DRectangle(const core::rect<float>& destination, const core::rect<int>& source, const SColor* colors,
                         const core::rect<int>* clip) override {
        draw2DRectangleInCurrentMaterial(destination, source, colors, clip);
    }
    // The clip is not used.
    void draw2DRectangleByPoints(const core::vector2d<float> (&corners)[4], const core::rect<int>& source,
                                 const SColor* colors, const core::rect<int>* /*clip*/) override {
        draw2DRectangleByPointsInCurrentMaterial(corners, source, colors);
    }
    // The clip is not used.
    void draw2DQuadByPoints(const core::vector2d<float> (&corners)[4], const core::vector2d<float> (&uvs)[4],
                            const SColor* colors, const core::rect<int>* /*clip*/) override {
        draw2DQuadByPointsInCurrentMaterial(corners, uvs, colors);
    }
    using IVideoDriver::draw2DRectangle;
    uint32_t getMaximalPrimitiveCount() const override { return 0xFFFFFFFF; }
    int getDriverLimit() const override { return m_driverLimit; }
    // Clears the E_CLEAR_BUFFER buffers with the requested clear values.
    void clearBuffers(uint32_t buffers) override;
    // The viewport of the current target, in its pixels from the top left; an empty rectangle is ignored.
    void setViewportImpl(const core::rect<int>& viewport) override;

    // Textures: the description is checked against the device and adjusted to what it takes (format, layout);
    // false, with the reason logged, when it cannot take it. No OpenGL call is made until the first bind.
    bool updateTextureDescription(STextureDesc& out, const char* name, const STextureDesc& in) const;
    Ptr<ITexture> createTextureImpl(const char* name, const STextureDesc& description) override;
    bool recreateTextureImpl(const Ptr<ITexture>& texture, const STextureDesc& description) override;
    // Binds the texture (or none) of the kind on the unit for drawing, uploading what is dirty; false for a
    // unit the device does not have. Render thread only.
    bool setTexture(uint32_t unit, ITexture* texture, uint32_t type);

    // Render targets: a screen's framebuffer over the platform's framebuffer name (the bound one when the platform
    // reports none); render buffers in the format the device stores (null, with the reason logged, when it has
    // none); off-screen targets, with a texture as their first colour attachment or empty.
    Ptr<IFramebuffer> createFramebuffer(const core::dimension2d<int>& size, int nativeFramebuffer) override;
    Ptr<IRenderBuffer> createRenderBuffer(const core::dimension2d<int>& size, E_PIXEL_FORMAT format) override;
    Ptr<IRenderTarget> createRenderTarget(const Ptr<ITexture>& texture, uint32_t level,
                                          E_ANTIALIASING_SETTING antialiasing) override;
    Ptr<IRenderTarget> createMultipleRenderTarget(E_ANTIALIASING_SETTING antialiasing) override;
    // The current target's pixels as an EPF_R8G8B8A8 image, first row at the top (the screen read unturned);
    // null when the image gets no storage.
    Ptr<CImage> createScreenShot() override;
    uint8_t getColorAttachmentLimit() const override { return m_colorAttachments; }
    uint32_t getMaximumSamples() const override { return m_maxSamples; }
    std::size_t getRenderBufferCount() const { return m_renderBuffers.size(); }

    // Buffers: made without an OpenGL object; the first bind makes and fills it.
    Ptr<IBuffer> createBuffer(E_BUFFER_TYPE type, E_BUFFER_USAGE usage, uint32_t size, void* data,
                              bool ownsData) override;

    // Draws the primitives from the streams once per pass of the current technique.
    void drawImpl(const CVertexStreams* streams, const CPrimitiveStream& primitives, CDriverBinding** binding) override;
    // Draws again with the vertex state the previous drawImpl left bound.
    void redrawImpl(const CPrimitiveStream& primitives, CDriverBinding** binding) override;

    // What a draw or a clear does first: applies each requested state record that is marked changed.
    void applyRequestedRenderStates();
    // Issues the calls whose values differ between the requested and the applied record, then copies the
    // requested record over the applied one.
    void applyRenderState(const detail::driver::SRenderState& requested);
    void applyRenderState(const detail::renderpass::SRenderState& requested);
    // Re-issues the whole applied state (after OpenGL was changed behind the driver's back) and forgets the
    // cached texture bindings.
    void restoreRenderState();

    // The projection a driver loads: flipped for off-screen targets, turned for the screen's orientation.
    void adjustProjection(core::matrix4& projection) const;
    // An engine rectangle (top-left origin) as an OpenGL window rectangle (bottom-left origin); false for an
    // empty rectangle unless allowEmpty.
    bool getWindowRect(const core::rect<int>& rectangle, int& x, int& y, int& width, int& height, bool allowEmpty,
                       bool forceScreen) const;

    // Set while an off-screen target is bound: front faces and the projection's Y are inverted. A change
    // re-issues the applied front face under the new rule.
    void setRenderTargetFlip(bool flip) {
        if (flip != m_renderTargetFlip) {
            m_renderTargetFlip = flip;
            gl().frontFace(frontFaceOf(m_appliedPassState));
        }
    }
    bool getRenderTargetFlip() const { return m_renderTargetFlip; }

    uint32_t getGLVersion() const { return m_glVersion; }
    bool hasExtension(detail::E_GL_EXTENSION extension) const { return m_extensions.test(extension); }
    const std::bitset<512>& getExtensions() const { return m_extensions; }
    // The OpenGL description of a format; EPF_UNKNOWN and values outside the table have none.
    const detail::SGLFormatDesc& getFormatDesc(E_PIXEL_FORMAT format) const {
        static const detail::SGLFormatDesc unknown;
        return format < EPF_UNKNOWN ? m_formats[format] : unknown;
    }
    float getMaxAnisotropy() const { return m_maxAnisotropy; }
    uint32_t getMaxSamples() const { return m_maxSamples; }
    uint8_t getColorAttachmentCount() const { return m_colorAttachments; }
    bool isOldPowerVRMBXDriver() const { return m_oldPowerVRMBXDriver; }
    ITexture* getBoundTexture(uint32_t type, uint32_t unit) const { return m_bindings->textures[type][unit].texture; }
    // The buffer name bound to GL_ARRAY_BUFFER (0) or GL_ELEMENT_ARRAY_BUFFER (1).
    GLuint getBoundBuffer(uint32_t target) const { return m_bindings->buffers[target]; }
    uint32_t getActiveTextureUnit() const { return m_activeTextureUnit; }

protected:
    CCommonGLDriver(CBkfDevice* device)
        : CCommonGLDriverBase(device, FunctionPointerSet::kFixedFunction ? EGA_OPENGL_ES1 : EGA_OPENGL_ES2,
                              FunctionPointerSet::functions()) {}

    ~CCommonGLDriver() override;

    static detail::SGLFunctions& gl() { return FunctionPointerSet::functions(); }
    Driver& driver() { return static_cast<Driver&>(*this); }

    // The 2D projection of the target on top of the stack: pixels from its origin, y downwards, shifted by
    // three eighths of a pixel so that integer coordinates fall on pixel centres.
    void load2DProjection();
    // Render thread: makes the unit the active one, calling OpenGL only when it changes.
    void activateTextureUnit(uint32_t unit);
    // Render thread: binds the buffer name to the target (0 array, 1 element array) unless it is bound.
    void bindBufferName(uint32_t target, GLuint name, bool force = false);
    // Sets GL_UNPACK_ALIGNMENT; through the cache on the render thread, directly elsewhere.
    void setUnpackAlignment(uint32_t alignment);
    // Makes the stream's buffer the bound array buffer (uploading what is stale) and answers what OpenGL takes
    // as the start of the stream's data: an offset into that buffer, or client memory with no buffer bound.
    const uint8_t* bindVertexStreamBuffer(const SVertexStream& stream) {
        return bindVertexBuffer(stream.buffer.get(), stream.offset);
    }
    // The same for a buffer and an offset into it.
    const uint8_t* bindVertexBuffer(IBuffer* vertexBuffer, uint32_t offset);

    // Everything drawn since the last draw: the draw of primitives with the polygon mode; indices is what
    // OpenGL receives as the start of the index data (an offset into the bound index buffer, or client
    // memory when no index buffer is bound).
    void drawPrimitives(const CPrimitiveStream& primitives, uint32_t polygonMode, const uint8_t* indices);
    // The software fallbacks: polygons outlined or reduced to points, and quads split into triangles.
    void drawIndexedSoftPolygonMode(const CPrimitiveStream& primitives, uint32_t polygonMode, const uint8_t* indices);
    void drawUnindexedSoftPolygonMode(const CPrimitiveStream& primitives, uint32_t polygonMode);
    void drawUnindexedSoftQuads(const CPrimitiveStream& primitives);

    bool m_2DBatchingWasOn = false;
    S2DVertex m_2DQuad[4] = {};
    // Shared with the deletions other threads queue to the render thread.
    std::shared_ptr<SBindingCache> m_bindings = std::make_shared<SBindingCache>();
    uint32_t m_activeTextureUnit = 0;
    uint32_t m_unpackAlignment = 4;
    uint32_t m_enabledAttributeMask = 0;
    core::rect<int> m_viewport;
    int m_viewportOrientation = 0;
    int m_scissorOrientation = 0;
    int m_driverLimit = 10;
    core::matrix4 m_savedProjection;
    core::matrix4 m_savedWorld;
    core::matrix4 m_savedView;
    bool m_renderTargetFlip = false;
    uint8_t m_colorAttachments = 0;
    uint32_t m_glVersion = 0;
    float m_maxAnisotropy = 0.0f;
    uint32_t m_maxSamples = 0;
    detail::SGLFormatDesc m_formats[EPF_UNKNOWN];
    std::bitset<512> m_extensions;
    bool m_oldPowerVRMBXDriver = false;
    // The attribute map of a draw whose material has no per-pass maps: the stream index of each attribute.
    uint8_t m_sharedAttributeMap[30] = {};
    // Every render buffer the driver made, until it is destroyed.
    std::vector<CRenderBuffer*> m_renderBuffers;

private:
    void parseExtensions(const char* extensions);
    void setCapabilities(GLint textureUnits);
    void fillFormatTable();
    void applyRenderStateScissor(const detail::driver::SRenderState& requested);
    void applyRenderStateNonGrouped(const detail::driver::SRenderState& requested);
    void applyRenderStateNonGrouped(const detail::renderpass::SRenderState& requested);
    void applyRenderStateBlendImpl(const detail::renderpass::SRenderState& requested);
    void applyRenderStatePolygonOffset(const detail::renderpass::SRenderState& requested);
    void applyRenderStateStencilImpl(const detail::renderpass::SRenderState& requested);
    void issueBlendEquations(const detail::renderpass::SRenderState& state);
    void issueBlendFactors(const detail::renderpass::SRenderState& state);
    void issueScissor(const core::rect<int>& rectangle);
    GLenum frontFaceOf(const detail::renderpass::SRenderState& state) const;
    void setCapability(int bit, bool on = true) { m_capabilities.set(static_cast<std::size_t>(bit), on); }
};

} // namespace vantor::video

#include "vantor/video/CCommonGLDriverBuffer.h"
#include "vantor/video/CCommonGLDriverRenderTarget.h"
#include "vantor/video/CCommonGLDriverTexture.h"

#include "vantor/video/CCommonGLDriver.inl"
#include "vantor/video/CCommonGLDriverBuffers.inl"
#include "vantor/video/CCommonGLDriverDraw.inl"
#include "vantor/video/CCommonGLDriverRenderStates.inl"
#include "vantor/video/CCommonGLDriverRenderTargets.inl"
#include "vantor/video/CCommonGLDriverTextures.inl"
